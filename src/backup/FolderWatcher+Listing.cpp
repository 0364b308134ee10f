/*
 * Lists what a folder offers for import and groups it by document type. urlFilesAtPath does the
 * one directory read; the type list and the per-type list both build on its result, so they agree
 * on which hidden, linked or plain-folder entries are left out. Nothing is cached, so two calls
 * can differ if the folder changes between them. The FolderWatcher variants only supply the
 * watcher's path, and the icon lookup at the end touches no disk.
 */
#include "backup/FolderWatcher+Listing.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "items/NSString+UTI.h"
#include "platform/foundation/FolderWatcher.h"
#include "platform/foundation/NSFileManager.h"
#include "store/ErrorManagement.h"

namespace fs = std::filesystem;

namespace kestrin::Listing {

namespace {

// Packages of the office suites; "key" and "keynote" name the same kind.
bool isDocumentPackage(const fs::path& path) {
    static const std::set<std::string> extensions = {".pages", ".numbers", ".key", ".keynote"};
    std::string ext = path.extension().string();
    // The unsigned char parameter keeps bytes above 127 in a UTF-8 name from reaching tolower as
    // negative values, which would be undefined behaviour.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return extensions.count(ext) > 0;
}

// A "keynote" package is the kind of a "key" package.
DocumentType typeOf(const fs::path& entry) {
    fs::path name = entry.filename();
    std::string ext = name.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    // Rewriting the extension before the lookup makes both spellings yield one type:
    // "Talk.KEYNOTE" is looked up as "Talk.key". Only this local name changes; callers keep the
    // real path.
    if (ext == ".keynote") name.replace_extension(".key");
    return UTI::documentType(name.string());
}

}  // namespace

std::optional<std::vector<fs::path>> urlFilesAtPath(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        ErrorManagement::displayCriticalError(platform::NSFileManager::posixError(ec.value(), folder), "urlFiles");
        return std::nullopt;
    }
    std::vector<fs::path> result;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        std::error_code statError;
        // Tested first because is_regular_file and is_directory follow links and would accept a
        // link to a file elsewhere.
        if (entry.is_symlink(statError)) continue;  // never followed out of the folder
        // An entry whose status cannot be read makes these tests false, so it is skipped and the
        // listing goes on.
        if (entry.is_regular_file(statError) || (entry.is_directory(statError) && isDocumentPackage(entry.path())))
            result.push_back(entry.path());
    }
    return result;
}

std::optional<std::vector<fs::path>> urlFiles(const platform::FolderWatcher& watcher) {
    return urlFilesAtPath(watcher.path());
}

std::vector<DocumentType> documentTypesAtPath(const fs::path& folder) {
    std::vector<DocumentType> types;
    // An unreadable folder counts as empty here; urlFilesAtPath has already shown the error.
    for (const auto& entry : urlFilesAtPath(folder).value_or(std::vector<fs::path>{})) {
        const DocumentType type = typeOf(entry);
        if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
    }
    std::sort(types.begin(), types.end(),
              [](const DocumentType& a, const DocumentType& b) { return a.orderKey() < b.orderKey(); });
    return types;
}

std::vector<DocumentType> documentTypes(const platform::FolderWatcher& watcher) {
    return documentTypesAtPath(watcher.path());
}

std::vector<fs::path> urlFileOfDocumentTypeAtPath(const fs::path& folder, const DocumentType& type) {
    std::vector<fs::path> result;
    for (const auto& entry : urlFilesAtPath(folder).value_or(std::vector<fs::path>{}))
        if (typeOf(entry) == type) result.push_back(entry);
    // Directory order is unspecified, hence the sort. It compares bytes, so "B.pdf" comes before
    // "a.pdf".
    std::sort(result.begin(), result.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    return result;
}

std::vector<fs::path> urlFileOfDocumentType(const platform::FolderWatcher& watcher, const DocumentType& type) {
    return urlFileOfDocumentTypeAtPath(watcher.path(), type);
}

// Expects the extension without its dot, unlike the package set above: "DOCX" is lowered and
// matches, while ".docx" falls through to the other icon.
std::string thumbnailIconForPathExtension(const std::string& extension) {
    std::string ext = extension;
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    static const std::vector<std::pair<std::set<std::string>, const char*>> icons = {
        {{"docx", "doc", "docm", "dotx", "dot"}, "doctypeIcon_MSWord.png"},
        {{"xlsx", "xls", "xlsm", "xltx", "xlt"}, "doctypeIcon_MSExcel.png"},
        {{"pptx", "ppt", "pptm", "potx", "pot", "pps", "ppsx"}, "doctypeIcon_MSPowerpoint.png"},
        {{"pages"}, "doctypeIcon_Pages.png"},
        {{"numbers"}, "doctypeIcon_Numbers.png"},
        {{"key", "keynote"}, "doctypeIcon_Keynote.png"},
        {{"txt", "text", "rtf", "csv", "html", "htm", "xml", "json", "md", "log", "c", "h", "cpp", "py", "sh"},
         "doctypeIcon_txt.png"},
    };
    for (const auto& [extensions, icon] : icons)
        if (extensions.count(ext)) return icon;
    return "doctypeIcon_other.png";
}

}  // namespace kestrin::Listing
