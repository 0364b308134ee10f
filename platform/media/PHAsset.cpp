/*
 * Reads the simulated photo library straight from its folders. fetchAssets lists a single folder
 * without descending, builds an asset from each visible regular file and sorts the result; albums
 * gives the sub-folder names that can be passed to it. Nothing is cached, so each call goes back
 * to the disk, and a folder that cannot be opened gives an empty list.
 */
#include "platform/media/PHAsset.h"

#include <algorithm>
#include <chrono>

#include "platform/media/PhotoLibrary.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string lowercase(std::string text) {
    // tolower is undefined for negative values, hence the unsigned char parameter.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

Date modificationDate(const fs::path& file) {
    std::error_code ec;
    const auto time = fs::last_write_time(file, ec);
    // A file whose time cannot be read is dated 1970 instead of being dropped.
    if (ec) return Date::fromTimeIntervalSince1970(0);
    // The file clock may count from another epoch, so the time is converted before its seconds are
    // taken as Unix time.
    const auto system = std::chrono::file_clock::to_sys(time);
    return Date::fromTimeIntervalSince1970(
        std::chrono::duration<double>(system.time_since_epoch()).count());
}

// Limits an album to one path component: "a/b" and ".." are refused before the name is joined to
// the library folder.
bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

PHAssetMediaType PHAsset::mediaTypeForFile(const fs::path& file) {
    // The extension keeps its dot, so "A.JPG" is compared as ".jpg".
    const auto ext = lowercase(file.extension().string());
    for (const char* image : {".jpg", ".jpeg", ".png", ".gif", ".heic", ".tif", ".tiff", ".bmp"})
        if (ext == image) return PHAssetMediaType::Image;
    for (const char* video : {".mov", ".mp4", ".m4v", ".avi", ".3gp"})
        if (ext == video) return PHAssetMediaType::Video;
    for (const char* audio : {".m4a", ".mp3", ".wav", ".aac"})
        if (ext == audio) return PHAssetMediaType::Audio;
    return PHAssetMediaType::Unknown;
}

std::vector<std::shared_ptr<PHAsset>> PHAsset::fetchAssets(const std::string& album) {
    std::vector<std::shared_ptr<PHAsset>> assets;
    if (!album.empty() && !isPlainName(album)) return assets;
    const auto folder = album.empty() ? PhotoLibrary::folder() : PhotoLibrary::folder() / album;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code statError;
        const std::string name = it->path().filename();
        if (name.starts_with(".") || !it->is_regular_file(statError)) continue;
        // "a.jpg" at the top and "Trip/a.jpg" in an album stay distinct.
        const auto identifier = album.empty() ? name : album + "/" + name;
        assets.push_back(std::make_shared<PHAsset>(identifier, it->path(), mediaTypeForFile(it->path()),
                                                   modificationDate(it->path())));
    }
    std::sort(assets.begin(), assets.end(), [](const auto& a, const auto& b) {
        if (a->creationDate().timeIntervalSince1970() != b->creationDate().timeIntervalSince1970())
            return a->creationDate().timeIntervalSince1970() < b->creationDate().timeIntervalSince1970();
        // Directory order is unspecified, so equal dates need this second key for a repeatable
        // result.
        return a->localIdentifier() < b->localIdentifier();
    });
    return assets;
}

std::vector<std::string> PHAsset::albums() {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(PhotoLibrary::folder(), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code statError;
        const std::string name = it->path().filename();
        if (!name.starts_with(".") && it->is_directory(statError)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace platform
