#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/dropbox/DropboxEntry.h"
#include "sync/icloud-dropbox/VqFileInfo.h"

namespace platform {
class DropboxFileSystem;
}

namespace kestrin {

// A file or folder of the app folder, as the client told it once at creation.
class DbxFileInfo : public VqFileInfo {
public:
    static constexpr const char* kDownloadedNotification = "DropboxFileDownloaded";
    static constexpr const char* kDownloadingErrorNotification = "DropboxFileErrorDownloading";

    explicit DbxFileInfo(platform::DropboxEntry entry) : entry_(std::move(entry)) {}
    // The information of a path, or null (logged) when the client cannot give it.
    static std::shared_ptr<DbxFileInfo> make(platform::DropboxFileSystem& fileSystem, const platform::DropboxPath& path);

    const platform::DropboxEntry& dropboxFileInfo() const { return entry_; }
    const platform::DropboxPath& dropboxPath() const { return entry_.path; }
    std::optional<std::string> path() const override;
    bool isDirectory() const override { return entry_.isFolder; }
    std::optional<platform::Date> lastModified() const override { return entry_.modifiedTime; }
    int64_t size() const override { return entry_.size; }
    // "DropboxFileDownloaded" / "DropboxFileErrorDownloading" with this object.
    void postDownloadedNotification() const override;
    void postDownloadingErrorNotification() const override;

    // The store-relative path of an app-folder path (which may come in any
    // case) with the case of the store's tree: lower case, then the folder
    // names and the identifiers after "c_", "i_" (and of key records) in
    // their own case. nullopt for none.
    static std::optional<std::string> formatPath(const std::optional<std::string>& path);
    // Where an app-folder path lies in a store's directory; nullopt when its
    // restored form is not a plain path below the directory.
    static std::optional<std::filesystem::path> localURL(const std::filesystem::path& directory,
                                                         const std::string& dropboxPath);

    // The store-relative path ("/..." ) of a local file, nullopt unless it
    // lies below the directory.
    static std::optional<std::string> relativePath(const std::filesystem::path& directory,
                                                   const std::filesystem::path& file);
    // Paths never mirrored: the store's database (an extension containing
    // "sqlite"), anything ending with ".nosync", and conflicted copies that
    // the service made (left alone on both sides).
    static bool isLeftOut(const std::string& path);
    static bool isConflictedCopy(const std::string& path);

private:
    platform::DropboxEntry entry_;
};

}  // namespace kestrin
