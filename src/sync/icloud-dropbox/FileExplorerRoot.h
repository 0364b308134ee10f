#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sync/icloud-dropbox/PropertyListRows.h"

namespace platform {
class UbiquitySyncAgent;
}

namespace kestrin {

// The folder tree a file explorer may look into, and every file operation it
// offers, each kept inside that root: a path is taken only when it resolves
// (links followed) to the root or below it, so nothing outside is listed,
// read, removed or created. Inside the cloud document container the
// listing also shows the files the device knows but holds no copy of, and
// files can be downloaded and evicted through the container's sync agent.
// Failures come back as a text for the user, never thrown. Main thread.
class FileExplorerRoot {
public:
    static constexpr const char* kOutsideRootMessage = "This item is outside the explored folder.";
    static constexpr const char* kNotInCloudMessage = "This item is not in iCloud.";
    static constexpr const char* kNotAFileMessage = "Only a file can be exported.";
    static constexpr const char* kBadFolderNameMessage = "This folder name cannot be used.";
    static constexpr const char* kListingErrorContext = "urlFiles";

    // `agent`: the cloud container's sync agent; none outside the container.
    FileExplorerRoot(std::filesystem::path root, std::shared_ptr<platform::UbiquitySyncAgent> agent);

    // The root, resolved.
    const std::filesystem::path& root() const { return root_; }
    // The path resolved, when it is the root or lies below it.
    std::optional<std::filesystem::path> resolvedInside(const std::filesystem::path& path) const;

    // The items directly inside the folder, hidden ones skipped, by name;
    // nullopt (shown as the critical error "urlFiles") when the folder lies
    // outside the root or cannot be listed.
    std::optional<std::vector<std::filesystem::path>> urlFiles(const std::filesystem::path& folder) const;
    // A folder inside the root (a link to one inside counts).
    bool isFolder(const std::filesystem::path& path) const;
    static bool isPropertyList(const std::filesystem::path& path);

    // "<size> - <date>/n <status>" as the explorer's rows show it.
    std::string detailText(const std::filesystem::path& path) const;
    // The item's cloud attributes, each as " - Key:value"; empty outside the container.
    std::string iCloudStatus(const std::filesystem::path& path) const;

    // The rows of a property-list file inside the root; nullopt for a file
    // outside it or one that is no dictionary property list.
    std::optional<std::vector<PropertyListRows::Row>> propertyListRows(const std::filesystem::path& file) const;
    // The same file's property list as XML text.
    std::optional<std::string> propertyListText(const std::filesystem::path& file) const;

    // Each answers whether it did its work; on NO `failure` holds the reason.
    // Removes the item (a link itself, never what it points to); never the root.
    bool removeItem(const std::filesystem::path& path, std::string* failure = nullptr) const;
    // Makes the folder `name` (one plain name) inside `folder`, owner-only;
    // an existing folder of that name is kept as it is.
    bool createFolder(const std::filesystem::path& folder, const std::string& name,
                      std::string* failure = nullptr) const;
    // Asks for the latest version of a container file; it arrives in the background.
    bool startDownloading(const std::filesystem::path& path, std::string* failure = nullptr) const;
    // Drops the device's copy of a container file that the service holds.
    // An item outside the container is left alone: NO with no failure text.
    bool evict(const std::filesystem::path& path, std::string* failure = nullptr) const;
    // Copies the file into the file-sharing Documents folder, replacing one of that name.
    bool exportToFileSharing(const std::filesystem::path& path, std::string* failure = nullptr) const;

private:
    // The entry itself (its parent resolved, its own name kept) when it lies below the root.
    std::optional<std::filesystem::path> entryInside(const std::filesystem::path& path) const;
    bool inContainer(const std::filesystem::path& resolved) const;
    std::optional<std::string> containerRelativePath(const std::filesystem::path& resolved) const;

    std::filesystem::path root_;
    std::shared_ptr<platform::UbiquitySyncAgent> agent_;
};

}  // namespace kestrin
