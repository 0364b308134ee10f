/*
 * Sorts file paths into document kinds by name alone, through a built-in table; no file is opened
 * and no system service is asked. The path's extension is cut off, lowercased and looked up to
 * give a type identifier, whose conformance chain is then compared with the list of a document
 * kind. The table and the lists are function-local statics, filled once on first use and then only
 * read, while callers outside get copies. documentType() adds two checks on the name itself:
 * backup extensions before the lookup and scan file names after it.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <map>
#include <string_view>
#include <vector>

#include "items/DocumentType.h"
#include "items/NSString+UTI.h"

namespace kestrin::UTI {

namespace {

// The preferred identifier of each extension the system knows, with the
// identifiers it conforms to (itself first). Only the branches that matter to
// the document lists are kept.
struct TypeEntry {
    // Both members hold views, so they must point to text that lives as long as the table; here
    // that is string literals.
    std::string_view identifier;
    // The chain is written out in full, because lookups do not climb from a parent to its own
    // parents: markdown has to name both public.plain-text and public.text.
    std::vector<std::string_view> conformsTo;
};

const std::map<std::string, TypeEntry>& typesByExtension() {
    static const std::map<std::string, TypeEntry> table = [] {
        std::map<std::string, TypeEntry> t;
        auto add = [&t](std::initializer_list<const char*> extensions, std::string_view identifier,
                        std::vector<std::string_view> parents) {
            // Puts the type itself at the head of its chain, so lists that name a concrete format
            // and lists that name a parent are matched by the same search: {"public.movie"} for
            // mp4 becomes {"public.mpeg-4", "public.movie"}.
            parents.insert(parents.begin(), identifier);
            // Keys must be lowercase and without a dot, as UTI() looks them up in that form; an
            // extension added twice keeps the later entry.
            for (const char* extension : extensions) t[extension] = TypeEntry{identifier, parents};
        };
        // Pictures.
        add({"jpg", "jpeg", "jpe"}, "public.jpeg", {"public.image"});
        add({"jp2", "jpf", "jpx", "j2k"}, "public.jpeg-2000", {"public.image"});
        add({"tif", "tiff"}, "public.tiff", {"public.image"});
        add({"pict", "pct", "pic"}, "com.apple.pict", {"public.image"});
        add({"png"}, "public.png", {"public.image"});
        add({"xbm"}, "public.xbitmap-image", {"public.image"});
        add({"qtif", "qti"}, "com.apple.quicktime-image", {"public.image"});
        add({"icns"}, "com.apple.icns", {"public.image"});
        add({"gif"}, "com.compuserve.gif", {"public.image"});
        add({"bmp", "dib"}, "com.microsoft.bmp", {"public.image"});
        add({"ico"}, "com.microsoft.ico", {"public.image"});
        add({"tga"}, "com.truevision.tga-image", {"public.image"});
        // This type and the two after it are known but in no document list: the picture list names
        // concrete formats and lacks public.image, so {"public.heic", "public.image"} finds no
        // match there.
        add({"heic"}, "public.heic", {"public.image"});
        add({"webp"}, "org.webmproject.webp", {"public.image"});
        add({"svg"}, "public.svg-image", {"public.image"});
        // Documents.
        add({"docx"}, "org.openxmlformats.wordprocessingml.document", {"public.composite-content"});
        add({"doc"}, "com.microsoft.word.doc", {"public.composite-content"});
        add({"xlsx"}, "org.openxmlformats.spreadsheetml.sheet", {"public.spreadsheet"});
        add({"xls"}, "com.microsoft.excel.xls", {"public.spreadsheet"});
        add({"pptx"}, "org.openxmlformats.presentationml.presentation", {"public.presentation"});
        add({"ppt"}, "com.microsoft.powerpoint.ppt", {"public.presentation"});
        add({"pages"}, "com.apple.iwork.pages.sffpages", {"com.apple.iwork.pages.pages", "com.apple.iwork.pages"});
        add({"numbers"}, "com.apple.iwork.numbers.sffnumbers",
            {"com.apple.iwork.numbers.numbers", "com.apple.iwork.numbers"});
        add({"key"}, "com.apple.iwork.keynote.sffkey", {"com.apple.iwork.keynote.key", "com.apple.iwork.keynote"});
        add({"txt", "text"}, "public.plain-text", {"public.text"});
        add({"md", "markdown"}, "net.daringfireball.markdown", {"public.plain-text", "public.text"});
        add({"csv"}, "public.comma-separated-values-text", {"public.delimited-values-text", "public.text"});
        add({"tsv"}, "public.tab-separated-values-text", {"public.delimited-values-text", "public.text"});
        add({"rtf"}, "public.rtf", {"public.text"});
        add({"html", "htm"}, "public.html", {"public.text"});
        add({"xml"}, "public.xml", {"public.text"});
        add({"json"}, "public.json", {"public.text"});
        add({"vcf"}, "public.vcard", {"public.text"});
        add({"ics"}, "com.apple.ical.ics", {"public.text"});
        // PDF.
        add({"pdf"}, "com.adobe.pdf", {"public.composite-content"});
        // Movies.
        add({"mov", "qt"}, "com.apple.quicktime-movie", {"public.movie"});
        add({"mp4"}, "public.mpeg-4", {"public.movie"});
        add({"m4v"}, "com.apple.m4v-video", {"public.movie"});
        add({"avi"}, "public.avi", {"public.movie"});
        add({"3gp", "3gpp"}, "public.3gpp", {"public.movie"});
        add({"mpg", "mpeg"}, "public.mpeg", {"public.movie"});
        // Sound and archives: known, but in no document list.
        add({"mp3"}, "public.mp3", {"public.audio"});
        add({"m4a"}, "com.apple.m4a-audio", {"public.audio"});
        add({"wav"}, "com.microsoft.waveform-audio", {"public.audio"});
        add({"zip"}, "public.zip-archive", {"public.archive"});
        // The app's own backup and sharing files.
        add({"vqbk"}, "com.tarsell.kestrin.backup.vqbk", {});
        // Without parents these match by their own identifier alone, so a new backup type must
        // also be added to backupList() and to the extension array in documentType().
        add({"vqbu"}, "com.tarsell.kestrin.backup.vqbu", {});
        add({"vqbx"}, "com.tarsell.kestrin.backup.vqbx", {});
        add({"vqbz"}, "com.tarsell.kestrin.backup.vqbz", {});
        add({"vqbd"}, "com.tarsell.kestrin.backup.vqbd", {});
        return t;
    }();
    return table;
}

// Concrete formats only: a picture type added to the table is not accepted as a picture until its
// identifier stands here too.
const std::vector<std::string_view>& pictureList() {
    static const std::vector<std::string_view> list = {"public.jpeg",
                                                       "public.jpeg-2000",
                                                       "public.tiff",
                                                       "com.apple.pict",
                                                       "public.png",
                                                       "public.xbitmap-image",
                                                       "com.apple.quicktime-image",
                                                       "com.apple.icns",
                                                       "com.compuserve.gif",
                                                       "com.microsoft.bmp",
                                                       "com.microsoft.ico",
                                                       "com.truevision.tga-image"};
    return list;
}

const std::vector<std::string_view>& pdfList() {
    static const std::vector<std::string_view> list = {"com.adobe.pdf"};
    return list;
}

const std::vector<std::string_view>& movieList() {
    // One parent is enough for all movies, since each movie entry in the table has public.movie in
    // its chain.
    static const std::vector<std::string_view> list = {"public.movie"};
    return list;
}

const std::vector<std::string_view>& documentList() {
    // Mixes concrete office and iWork identifiers with the parent public.text, which takes in
    // plain text, markdown, csv, html, json, vcf and the like.
    static const std::vector<std::string_view> list = {"org.openxmlformats.wordprocessingml.document",
                                                       "com.microsoft.word.doc",
                                                       "org.openxmlformats.spreadsheetml.sheet",
                                                       "com.microsoft.excel.xls",
                                                       "org.openxmlformats.presentationml.presentation",
                                                       "com.microsoft.powerpoint.ppt",
                                                       "com.apple.iwork.pages",
                                                       "com.apple.iwork.pages.pages",
                                                       "com.apple.iwork.pages.sffpages",
                                                       "com.apple.iwork.numbers",
                                                       "com.apple.iwork.numbers.numbers",
                                                       "com.apple.iwork.numbers.sffnumbers",
                                                       "com.apple.iwork.keynote.key",
                                                       "com.apple.iwork.keynote.keynote",
                                                       "com.apple.iwork.keynote.sffkey",
                                                       "public.text"};
    return list;
}

const std::vector<std::string_view>& backupList() {
    static const std::vector<std::string_view> list = {
        "com.tarsell.kestrin.backup.vqbk", "com.tarsell.kestrin.backup.vqbu", "com.tarsell.kestrin.backup.vqbx",
        "com.tarsell.kestrin.backup.vqbz", "com.tarsell.kestrin.backup.vqbd"};
    return list;
}

const std::vector<std::string_view>& listForDocType(int docType) {
    // The empty list stands for a number without a list; callers test for it with empty(), so a
    // real list must not be empty.
    static const std::vector<std::string_view> none;
    switch (docType) {
        case DocumentType::kImage:
            return pictureList();
        case DocumentType::kPDF:
            return pdfList();
        case DocumentType::kVideo:
            return movieList();
        case DocumentType::kOther:
            return documentList();
        // Both kinds share one list, so conformance alone cannot tell a backup from a sharing
        // file.
        case DocumentType::kBackup:
        case DocumentType::kSharing:
            return backupList();
        default:
            return none;
    }
}

std::vector<std::string> copyOf(const std::vector<std::string_view>& list) {
    return std::vector<std::string>(list.begin(), list.end());
}

// The identifiers the identifier conforms to, itself first; an unknown one
// conforms to itself only.
std::vector<std::string_view> conformanceChain(const std::string& uti) {
    // A linear search, as the table is keyed by extension and not by identifier. The first hit
    // will do: extensions that share an identifier, such as jpe, jpeg and jpg, were given the same
    // chain by one add().
    for (const auto& [extension, entry] : typesByExtension())
        if (entry.identifier == uti) return entry.conformsTo;
    // The view points into the caller's string, so the result must not outlive it. A parent passed
    // directly ends here: "public.text" yields {"public.text"}, which is in the document list,
    // whereas "public.image" is in none.
    return {uti};
}

bool conformsToOneOf(const std::string& uti, const std::vector<std::string>& list) {
    for (auto identifier : conformanceChain(uti))
        if (std::find(list.begin(), list.end(), identifier) != list.end()) return true;
    return false;
}

std::string lowercase(std::string text) {
    // Works byte by byte; the unsigned char parameter matters, because std::tolower is undefined
    // for negative values other than EOF, and bytes above 127 are negative where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The extension without its dot, as std::filesystem reads it ("a.tar.gz" -> "gz").
std::string extensionOf(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    // A name ending in a dot has the extension ".", which becomes empty here; a name such as
    // ".pdf" has none to begin with. Both count as having no extension.
    if (!extension.empty()) extension.erase(0, 1);
    return extension;
}

}  // namespace

std::optional<std::string> UTI(const std::string& path) {
    const std::string extension = extensionOf(path);
    if (extension.empty()) return std::nullopt;
    const auto& table = typesByExtension();
    auto it = table.find(lowercase(extension));
    if (it == table.end()) return std::nullopt;
    return std::string(it->second.identifier);
}

bool utiConformToDocType(const std::string& uti, int docType) {
    const auto& list = listForDocType(docType);
    if (list.empty()) return false;
    return conformsToOneOf(uti, copyOf(list));
}

std::vector<std::string> imageUTI() { return copyOf(pictureList()); }
std::vector<std::string> videoUTI() { return copyOf(movieList()); }
std::vector<std::string> PDFUTI() { return copyOf(pdfList()); }
std::vector<std::string> otherUTI() { return copyOf(documentList()); }
std::vector<std::string> backupUTI() { return copyOf(backupList()); }

std::vector<std::string> listOfSupportedUTIWithBackup(bool withBackup) {
    std::vector<std::string> list = PDFUTI();
    auto append = [&list](const std::vector<std::string>& more) { list.insert(list.end(), more.begin(), more.end()); };
    append(otherUTI());
    if (withBackup) append(backupUTI());
    append(imageUTI());
    append(videoUTI());
    return list;
}

std::vector<std::string> listOfSupportedUTI() { return listOfSupportedUTIWithBackup(true); }

std::optional<std::vector<std::string>> listOfUTIForDocType(int docType) {
    const auto& list = listForDocType(docType);
    if (list.empty()) return std::nullopt;
    return copyOf(list);
}

bool isFileSupported(const std::string& path) {
    const auto uti = UTI(path);
    // Being known is not enough: mp3 has an identifier, but neither public.mp3 nor public.audio is
    // in the combined list, so the answer is false.
    return uti && conformsToOneOf(*uti, listOfSupportedUTI());
}

DocumentType documentType(const std::string& path) {
    const std::string extension = extensionOf(path);
    if (extension.empty()) return DocumentType::documentOfType(DocumentType::kNotSupported);
    static const std::array<std::string_view, 5> backupExtensions = {"vqbk", "vqbu", "vqbx", "vqbz", "vqbd"};
    // Compared before any lowercasing: "a.VQBK" is not caught here, gets its identifier from
    // UTI(), meets none of the four list tests below and ends as not supported.
    if (std::find(backupExtensions.begin(), backupExtensions.end(), extension) != backupExtensions.end())
        return DocumentType::documentOfType(DocumentType::kBackup);
    const auto uti = UTI(path);
    if (!uti) return DocumentType::documentOfType(DocumentType::kNotSupported);
    if (utiConformToDocType(*uti, DocumentType::kImage)) {
        // The scan names are compared whole and with case, and only once the type is known to be a
        // picture: "Scan.jpg" is public.jpeg but stays an ordinary image.
        const std::string name = std::filesystem::path(path).filename().string();
        if (name == "scan.jpg" || name == "scan.png") return DocumentType::documentOfType(DocumentType::kScanImage);
        if (name == "scanDoubleFace.jpg") return DocumentType::documentOfType(DocumentType::kScanDoubleImage);
        return DocumentType::documentOfType(DocumentType::kImage);
    }
    // No entry of the table conforms to two of the lists tested here, so the order of the tests
    // does not affect the outcome; a new type whose chain reaches two lists would make it count.
    if (utiConformToDocType(*uti, DocumentType::kOther)) return DocumentType::documentOfType(DocumentType::kOther);
    if (utiConformToDocType(*uti, DocumentType::kPDF)) return DocumentType::documentOfType(DocumentType::kPDF);
    if (utiConformToDocType(*uti, DocumentType::kVideo)) return DocumentType::documentOfType(DocumentType::kVideo);
    return DocumentType::documentOfType(DocumentType::kNotSupported);
}

}  // namespace kestrin::UTI
