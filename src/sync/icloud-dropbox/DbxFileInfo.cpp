/*
 * Wraps one app-folder entry and translates between the app folder's paths and the store's.
 * formatPath is the centre of it: path() and localURL() both go through it, because app-folder
 * paths may come in any case while the store's tree has fixed case. relativePath goes the other
 * way, from a local file to a "/..." path, and isLeftOut tells callers which paths to skip. The
 * entry is a snapshot taken at creation, so nothing here asks the client again.
 */
#include "sync/icloud-dropbox/DbxFileInfo.h"

#include <regex>

#include "platform/dropbox/DropboxFileSystem.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"

namespace kestrin {

namespace {

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Changes ASCII letters only; digits, hyphens and the bytes of multi-byte characters stay as they
// are.
std::string upper(std::string text) {
    for (auto& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

std::shared_ptr<DbxFileInfo> DbxFileInfo::make(platform::DropboxFileSystem& fileSystem,
                                               const platform::DropboxPath& path) {
    platform::Error error;
    auto entry = fileSystem.fileInfoForPath(path, &error);
    if (!entry) {
        DDLogError("Error while opening {} in DbxFileInfo : {}", path.stringValue(), error.localizedDescription());
        return nullptr;
    }
    return std::make_shared<DbxFileInfo>(*entry);
}

std::optional<std::string> DbxFileInfo::path() const {
    if (entry_.path.isRoot()) return std::string("/");
    return formatPath(entry_.path.stringValue());
}

void DbxFileInfo::postDownloadedNotification() const {
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kDownloadedNotification, this);
}

void DbxFileInfo::postDownloadingErrorNotification() const {
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kDownloadingErrorNotification, this);
}

std::optional<std::string> DbxFileInfo::formatPath(const std::optional<std::string>& path) {
    if (!path) return std::nullopt;
    std::string s = platform::DropboxPath::lowercase(*path);
    if (s.find("contextkeys") != std::string::npos) {
        replaceAll(s, "contextkeys", "contextKeys");
        // "/contextKeys/" has 13 characters, so a shorter path than 14 names no record. Without
        // this check the folder itself would come out as "/CONTEXTKEYS".
        if (s.size() < 14) return s;
        const auto slash = s.rfind('/');
        const auto name = s.substr(slash + 1);
        // Only the part before the last dot is raised: "/contextkeys/ab-1.plist" becomes
        // "/contextKeys/AB-1.plist".
        const auto dot = name.rfind('.');
        // A key record named without an extension keeps no trailing dot.
        const auto rebuilt = dot == std::string::npos ? upper(name) : upper(name.substr(0, dot)) + name.substr(dot);
        return s.substr(0, slash + 1) + rebuilt;
    }
    if (s.find("synchinfo") != std::string::npos) {
        replaceAll(s, "synchinfo", "synchInfo");
        return s;
    }
    replaceAll(s, "rootuserdocument", "RootUserDocument");
    replaceAll(s, "categoryicon", "categoryIcon");
    // A component that starts with one character and an underscore: in "/c_ab-1/i_9f.txt" the
    // matches are "/c_ab-1" and "/i_9f", which gives "/c_AB-1/i_9F.txt". The match stops at the
    // dot, so the extension stays in lower case.
    static const std::regex identifier(R"(\/._[a-z0-9\-]*)");
    std::string out;
    std::size_t last = 0;
    for (auto it = std::sregex_iterator(s.begin(), s.end(), identifier); it != std::sregex_iterator(); ++it) {
        const auto at = static_cast<std::size_t>(it->position());
        const auto length = static_cast<std::size_t>(it->length());
        out += s.substr(last, at - last);
        // The first three characters (slash, letter, underscore) keep their case. The pattern
        // needs all three, so length - 3 cannot go below zero.
        out += s.substr(at, 3) + upper(s.substr(at + 3, length - 3));
        last = at + length;
    }
    return out + s.substr(last);
}

std::optional<std::filesystem::path> DbxFileInfo::localURL(const std::filesystem::path& directory,
                                                           const std::string& dropboxPath) {
    auto formatted = formatPath(dropboxPath);
    if (!formatted) return std::nullopt;
    // Outside input: ".." or empty components never reach the file system.
    auto checked = platform::DropboxPath::fromString(*formatted);
    if (!checked) return std::nullopt;
    if (checked->isRoot()) return directory;
    // The leading slash is dropped because appending an absolute path would replace the directory
    // instead of extending it.
    return directory / formatted->substr(1);
}

std::optional<std::string> DbxFileInfo::relativePath(const std::filesystem::path& directory,
                                                     const std::filesystem::path& file) {
    // Works on the text of the paths alone, so it also answers for a file that is already deleted.
    // Symbolic links are not resolved.
    const auto relative = file.lexically_normal().lexically_relative(directory.lexically_normal());
    if (relative.empty()) return std::nullopt;
    if (relative == ".") return std::string("/");
    const auto text = "/" + relative.generic_string();
    // A file outside the directory gives a text such as "/../x", which is refused here.
    if (!platform::DropboxPath::fromString(text)) return std::nullopt;
    return text;
}

bool DbxFileInfo::isConflictedCopy(const std::string& path) {
    return path.find("conflicted copy") != std::string::npos;
}

bool DbxFileInfo::isLeftOut(const std::string& path) {
    const auto name = std::filesystem::path(path).filename().string();
    const auto dot = name.rfind('.');
    // The search starts at the last dot: "a.sqlite-wal" is left out, "a.sqlite.txt" is not, nor is
    // a name whose only dot is its first character.
    if (dot != std::string::npos && dot > 0 && name.find("sqlite", dot) != std::string::npos) return true;
    const std::string nosync = ".nosync";
    if (path.size() >= nosync.size() && path.compare(path.size() - nosync.size(), nosync.size(), nosync) == 0)
        return true;
    return isConflictedCopy(path);
}

}  // namespace kestrin
