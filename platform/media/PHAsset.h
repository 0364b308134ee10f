#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"

namespace platform {

enum class PHAssetMediaType { Unknown = 0, Image = 1, Video = 2, Audio = 3 };

// A picture or video of the simulated photo library: a file of
// "Media/PhotoLibrary" in the device folder (its sub-folders are albums).
// The identifier is the file's path inside the library, the date its
// modification time, the media type follows from the extension.
class PHAsset {
public:
    PHAsset(std::string localIdentifier, std::filesystem::path file, PHAssetMediaType mediaType, Date creationDate)
        : localIdentifier_(std::move(localIdentifier)), file_(std::move(file)), mediaType_(mediaType),
          creationDate_(creationDate) {}

    // The assets of the library's top folder, or of one album (a sub-folder
    // name; names with a path separator or ".." find nothing), oldest first
    // and by name at the same date. Files starting with a dot are left out.
    static std::vector<std::shared_ptr<PHAsset>> fetchAssets(const std::string& album = {});
    // The albums: the library's sub-folders, by name.
    static std::vector<std::string> albums();
    static PHAssetMediaType mediaTypeForFile(const std::filesystem::path& file);

    const std::string& localIdentifier() const { return localIdentifier_; }
    const std::filesystem::path& file() const { return file_; }
    PHAssetMediaType mediaType() const { return mediaType_; }
    const Date& creationDate() const { return creationDate_; }

private:
    std::string localIdentifier_;
    std::filesystem::path file_;
    PHAssetMediaType mediaType_;
    Date creationDate_;
};

}  // namespace platform
