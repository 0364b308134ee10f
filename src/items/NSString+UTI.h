#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kestrin {
class DocumentType;
}

// The document type of a file path, from its name: the type identifier the
// system prefers for the path's extension (matched without regard to case),
// and that identifier's conformance to the lists of pictures, documents,
// PDFs, movies and backups. Stateless; any thread.
namespace kestrin::UTI {

// The preferred type identifier of the path's extension ("public.jpeg" for
// "a.JPG"); nullopt for no extension or one the system does not know.
std::optional<std::string> UTI(const std::string& path);

// Whether the identifier conforms to one identifier of the list of the
// document-type number: 2 pictures, 5 PDF, 6 movies, 7 documents, 8 and 9
// backups; NO for any other number.
bool utiConformToDocType(const std::string& uti, int docType);

// The lists of identifiers the vault accepts as documents, each a new list in
// its fixed order: pictures (12), movies, PDF, office, iWork and text (16), and
// the app's backup files (5).
std::vector<std::string> imageUTI();
std::vector<std::string> videoUTI();
std::vector<std::string> PDFUTI();
std::vector<std::string> otherUTI();
std::vector<std::string> backupUTI();

// PDF, then office, iWork and text, then the backups when asked, then pictures,
// then movies: 30 identifiers without the backups, 35 with them. The document
// picker of the new-item menu offers the list without backups.
std::vector<std::string> listOfSupportedUTIWithBackup(bool withBackup);
// The list with the backups.
std::vector<std::string> listOfSupportedUTI();

// The list of a document-type number: 2 pictures, 5 PDF, 6 movies, 7 office,
// iWork and text, 8 and 9 backups; nullopt for every other number.
std::optional<std::vector<std::string>> listOfUTIForDocType(int docType);

// Whether the path's type conforms to one identifier of listOfSupportedUTI();
// NO without an extension or for one the system does not know.
bool isFileSupported(const std::string& path);

// The document type of the path: 10 without an extension; 8 for exactly
// "vqbk", "vqbu", "vqbx", "vqbz" or "vqbd" (case matters); else by the
// extension's identifier: a picture is 3 when the file is named "scan.jpg" or
// "scan.png", 4 when named "scanDoubleFace.jpg", else 2; then a document 7, a
// PDF 5, a movie 6; anything else 10. 9 never comes from a path.
DocumentType documentType(const std::string& path);

}  // namespace kestrin::UTI
