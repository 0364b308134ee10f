/*
 * Answers a file explorer's questions about one folder tree and carries out its changes there.
 * Paths enter through two gates: resolvedInside follows links to their end and serves listing,
 * reading, downloading and exporting, while entryInside resolves just the parent and serves what
 * concerns the entry itself, such as its removal or its row text. Where the cloud matters, the
 * path that passed is matched against the agent's container, whose known files complete what the
 * disk shows. The object holds only the resolved root and the agent, so each call looks at the
 * disk afresh.
 */
#include "sync/icloud-dropbox/FileExplorerRoot.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/log/DDLog.h"
#include "platform/ubiquity/UbiquitySyncAgent.h"
#include "store/ErrorManagement.h"
#include "store/NSURL+file_information.h"
#include "sync/icloud-dropbox/UbiquityContainerItemAccess.h"

namespace fs = std::filesystem;

namespace kestrin {

namespace {

// weakly_canonical follows the links of the part that exists and tidies the rest, so a path with
// no file yet can be judged too. A failure gives an empty path, which below() refuses.
fs::path resolved(const fs::path& path) {
    std::error_code code;
    auto out = fs::weakly_canonical(fs::absolute(path, code), code);
    return code ? fs::path() : out;
}

// Whether `path` is `root` or lies below it (both resolved).
bool below(const fs::path& root, const fs::path& path, bool rootItself) {
    if (root.empty() || path.empty()) return false;
    const auto relative = path.lexically_relative(root);
    if (relative.empty()) return false;
    if (relative == ".") return rootItself;
    // Whole names are compared, not leading characters. With the root /a/b, the path /a/b/c gives
    // "c" and is inside, /a/bc gives "../bc" and is outside, and a child named "..x" is inside
    // because its first name is not exactly "..".
    const auto first = relative.begin()->string();
    return first != "..";
}

void setFailure(std::string* failure, const std::string& text) {
    if (failure) *failure = text;
}

bool isHidden(const fs::path& path) {
    const auto name = path.filename().string();
    return !name.empty() && name.front() == '.';
}

}  // namespace

FileExplorerRoot::FileExplorerRoot(fs::path root, std::shared_ptr<platform::UbiquitySyncAgent> agent)
    : root_(resolved(root)), agent_(std::move(agent)) {}

std::optional<fs::path> FileExplorerRoot::resolvedInside(const fs::path& path) const {
    // root_ was resolved in the constructor, so both sides are compared in the same form. Compared
    // unresolved, a link inside the root could lead out of it unnoticed.
    auto out = resolved(path);
    if (!below(root_, out, true)) return std::nullopt;
    return out;
}

// The last name stays unresolved so that a link stands for itself: with /r as the root and /r/link
// pointing to /etc, this answers /r/link where resolvedInside answers none. A path ending in a
// slash has no last name and is refused.
std::optional<fs::path> FileExplorerRoot::entryInside(const fs::path& path) const {
    const auto name = path.filename();
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    auto parent = resolvedInside(path.parent_path());
    if (!parent) return std::nullopt;
    return *parent / name;
}

// True only with an agent, so callers may use agent_ afterwards without testing it. The path must
// be resolved already, because the container's URL is resolved before the comparison.
bool FileExplorerRoot::inContainer(const fs::path& path) const {
    return agent_ && below(resolved(agent_->containerURL()), path, true);
}

std::optional<std::string> FileExplorerRoot::containerRelativePath(const fs::path& path) const {
    if (!agent_) return std::nullopt;
    const auto container = resolved(agent_->containerURL());
    // The container folder itself yields none, since no relative path could name it as a file.
    if (!below(container, path, false)) return std::nullopt;
    return path.lexically_relative(container).generic_string();
}

std::optional<std::vector<fs::path>> FileExplorerRoot::urlFiles(const fs::path& folder) const {
    auto inside = resolvedInside(folder);
    std::error_code code;
    if (!inside || !fs::is_directory(*inside, code)) {
        ErrorManagement::displayCriticalError(
            platform::Error::withDescription("NSCocoaErrorDomain", 260, kOutsideRootMessage), kListingErrorContext);
        return std::nullopt;
    }
    // The set sorts the items by path and merges one found both on disk and among the agent's
    // known files.
    std::set<fs::path> items;
    for (fs::directory_iterator it(*inside, code), end; !code && it != end; it.increment(code)) {
        if (!isHidden(it->path())) items.insert(it->path());
    }
    // A listing that breaks off halfway counts as failed, so a partial list is not passed off as
    // the whole folder.
    if (code) {
        ErrorManagement::displayCriticalError(platform::Error::withDescription("NSPOSIXErrorDomain", code.value(),
                                                                               code.message()),
                                              kListingErrorContext);
        return std::nullopt;
    }
    // The container's files that this device knows without a copy.
    if (auto relativeFolder = inContainer(*inside) ? std::optional<std::string>(
                                                         inside->lexically_relative(resolved(agent_->containerURL()))
                                                             .generic_string())
                                                   : std::nullopt) {
        // The closing slash keeps neighbours out: for the folder "A" the prefix is "A/", which
        // "AB/x" does not match. The container's top folder gives ".", turned into an empty prefix
        // that matches every known file.
        const std::string prefix = *relativeFolder == "." ? "" : *relativeFolder + "/";
        if (auto known = agent_->knownFiles()) {
            for (const auto& [relative, file] : *known) {
                if (relative.compare(0, prefix.size(), prefix) != 0) continue;
                const auto rest = relative.substr(prefix.size());
                if (rest.empty() || file.entry.version == 0) continue;
                const auto slash = rest.find('/');
                // Only the first name below the folder is listed. In "A", the known file
                // "A/b/c.txt" leaves "b/c.txt" and adds the folder A/b, while "A/d.txt" has no
                // slash, so `slash` is npos and the whole "d.txt" is taken.
                const auto child = *inside / rest.substr(0, slash);
                if (!isHidden(child)) items.insert(child);
            }
        }
    }
    return std::vector<fs::path>(items.begin(), items.end());
}

// Asks the disk alone: a folder that urlFiles shows only because of the agent's known files
// answers false.
bool FileExplorerRoot::isFolder(const fs::path& path) const {
    auto inside = resolvedInside(path);
    std::error_code code;
    return inside && fs::is_directory(*inside, code);
}

// The case counts, so "x.PLIST" is not accepted. Neither is a file named just ".plist", which has
// no extension under std::filesystem's rules.
bool FileExplorerRoot::isPropertyList(const fs::path& path) { return path.extension() == ".plist"; }

std::string FileExplorerRoot::detailText(const fs::path& path) const {
    const auto inside = entryInside(path);
    // A link out of the root tells nothing of what it points to.
    if (!inside || !resolvedInside(*inside)) return "";
    std::string size = file_information::localizedSize(*inside).value_or("");
    std::string date = file_information::localizedModificationDate(*inside).value_or("");
    if (size.empty() || date.empty()) {
        // A container file without a copy here: what the service holds.
        const auto relative = containerRelativePath(*inside);
        const auto known = agent_ && relative ? agent_->knownFiles() : nullptr;
        // Without known files `found` is an empty iterator of the matching type; it must not be
        // compared, which is why `known` is tested first below.
        const auto found = known ? known->find(*relative) : decltype(known->end()){};
        if (known && found != known->end()) {
            // Only the size is taken from the service; a missing date stays blank in the text.
            if (size.empty()) size = file_information::formatSize(found->second.entry.size);
        }
    }
    return size + " - " + date + "/n " + iCloudStatus(*inside);
}

std::string FileExplorerRoot::iCloudStatus(const fs::path& path) const {
    // A path that came out of entryInside passes it again unchanged, so detailText can hand over
    // its own result.
    const auto inside = entryInside(path);
    if (!inside || !inContainer(*inside)) return "";
    std::string text = " - " + file_information::descriptionForKey("NSURLUbiquitousItemIsUbiquitousKey",
                                                                    platform::Value(true));
    const auto values = UbiquityContainerItemAccess::resourceValues(*agent_, *inside);
    // Without values the text still says that the item belongs to the cloud.
    if (!values) return text;
    for (const auto& [key, value] : *values) text += " - " + file_information::descriptionForKey(key, value);
    return text;
}

std::optional<std::vector<PropertyListRows::Row>> FileExplorerRoot::propertyListRows(const fs::path& file) const {
    const auto inside = resolvedInside(file);
    // The extension is read from the name the caller gave, the content from the file it resolves
    // to. A link "a.plist" to "b.dat" inside the root is therefore tried, and a link "a" to
    // "b.plist" is not.
    if (!inside || !isPropertyList(file)) return std::nullopt;
    return PropertyListRows::rowsOfFile(*inside);
}

std::optional<std::string> FileExplorerRoot::propertyListText(const fs::path& file) const {
    const auto inside = resolvedInside(file);
    if (!inside || !isPropertyList(file)) return std::nullopt;
    return PropertyListRows::xmlTextOfFile(*inside);
}

bool FileExplorerRoot::removeItem(const fs::path& path, std::string* failure) const {
    const auto inside = entryInside(path);
    if (!inside || !below(root_, *inside, false)) {
        setFailure(failure, kOutsideRootMessage);
        return false;
    }
    std::error_code code;
    // Takes a folder with all its content. An item that is already gone raises no error, so
    // removing it again succeeds.
    fs::remove_all(*inside, code);
    if (code) {
        DDLogError("RemoveFileError : {}", code.message());
        setFailure(failure, code.message());
        return false;
    }
    return true;
}

bool FileExplorerRoot::createFolder(const fs::path& folder, const std::string& name, std::string* failure) const {
    const fs::path child(name);
    // The name is joined to the folder after the folder was checked, so "../x" or "/x" would lead
    // out of the root. It must therefore be equal to its own last part.
    if (name.empty() || name == "." || name == ".." || child.filename() != child || name.find('/') != std::string::npos) {
        setFailure(failure, kBadFolderNameMessage);
        return false;
    }
    const auto inside = resolvedInside(folder);
    std::error_code code;
    if (!inside || !fs::is_directory(*inside, code)) {
        setFailure(failure, kOutsideRootMessage);
        return false;
    }
    const auto target = *inside / child;
    // symlink_status does not follow links, so a link to a folder is not accepted as the folder
    // asked for.
    if (fs::is_directory(fs::symlink_status(target, code))) return true;
    // create_directory answers false without a code when the name already resolves to a folder, as
    // through a link. The name message then serves as the reason.
    if (!fs::create_directory(target, code) || code) {
        setFailure(failure, code ? code.message() : std::string(kBadFolderNameMessage));
        return false;
    }
    // Replaces the mode that the process's umask left, so group and others get no access.
    fs::permissions(target, fs::perms::owner_all, fs::perm_options::replace, code);
    return true;
}

bool FileExplorerRoot::startDownloading(const fs::path& path, std::string* failure) const {
    const auto inside = resolvedInside(path);
    if (!inside) {
        setFailure(failure, kOutsideRootMessage);
        return false;
    }
    // Outside the container there is no newer version to ask for, so the request counts as done.
    if (!inContainer(*inside)) return true;
    platform::Error error;
    if (agent_->startDownloadingUbiquitousItemAtURL(*inside, &error)) return true;
    ErrorManagement::silentCriticalError(error, "downloadFileIfNotAvailable");
    setFailure(failure, error.localizedDescription());
    return false;
}

bool FileExplorerRoot::evict(const fs::path& path, std::string* failure) const {
    const auto inside = resolvedInside(path);
    if (!inside) {
        setFailure(failure, kOutsideRootMessage);
        return false;
    }
    std::error_code code;
    // A folder, or a file with no copy on disk, gets the same NO without a text as an item outside
    // the container.
    if (!inContainer(*inside) || !fs::is_regular_file(*inside, code)) return false;
    platform::Error error;
    if (agent_->evictUbiquitousItemAtURL(*inside, &error)) return true;
    setFailure(failure, error.localizedDescription());
    return false;
}

bool FileExplorerRoot::exportToFileSharing(const fs::path& path, std::string* failure) const {
    const auto inside = resolvedInside(path);
    std::error_code code;
    if (!inside) {
        setFailure(failure, kOutsideRootMessage);
        return false;
    }
    // Tested on the resolved path, so a link to a file inside the root is exported as that file,
    // while a folder is refused.
    if (!fs::is_regular_file(*inside, code)) {
        setFailure(failure, kNotAFileMessage);
        return false;
    }
    if (file_information::exportToiTunesSharing(*inside)) return true;
    setFailure(failure, "The file could not be copied into the Documents folder.");
    return false;
}

}  // namespace kestrin
