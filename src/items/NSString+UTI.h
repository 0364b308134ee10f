#pragma once

#include <optional>
#include <string>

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

// The document type of the path: 10 without an extension; 8 for exactly
// "vqbk", "vqbu", "vqbx", "vqbz" or "vqbd" (case matters); else by the
// extension's identifier: a picture is 3 when the file is named "scan.jpg" or
// "scan.png", 4 when named "scanDoubleFace.jpg", else 2; then a document 7, a
// PDF 5, a movie 6; anything else 10. 9 never comes from a path.
DocumentType documentType(const std::string& path);

}  // namespace kestrin::UTI
