#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class UIImage;
class NotificationObserver;
}  // namespace platform

// Blurred copies of the app's named background pictures, per blur style
// (0 "extraLight", 1 "light", 2 "dark"), kept in memory for the process
// (emptied on each memory warning) and on disk, one JPEG per picture and
// style named by its key in "blurCacheMgr" of the cache folder, until the
// build's "ZM_BlurVersion" changes. Picture names come from callers and from
// stored data: a name that is empty, longer than kMaxImageNameLength bytes or
// holds "/", ".." or a control character is refused (no picture, no file).
// Main thread only; only the disk write of a new picture runs on the
// low-priority queue.
class BlurImageManager {
public:
    inline static constexpr const char* kBlurVersionKey = "ZM_BlurVersion";
    inline static constexpr const char* kCacheFolderName = "blurCacheMgr";
    inline static constexpr size_t kMaxImageNameLength = 200;

    // The one manager, made on first use: it compares the Info value of
    // "ZM_BlurVersion" with the one kept in the user defaults and, when they
    // differ (or either is missing), deletes the disk cache and keeps the new
    // value.
    static std::shared_ptr<BlurImageManager> sharedInstance();
    // The named picture of the app blurred in the style: from memory, else
    // from the disk cache, else blurred now (and written to disk in the
    // background). Null for a refused name, a style other than 0 to 2, or a
    // name the app has no picture for. A cached file that no longer decodes
    // is deleted and the picture blurred again.
    static std::shared_ptr<platform::UIImage> imageNamed(const std::string& name, int blurStyle);
    // "extraLight", "light" or "dark"; nullopt for other styles.
    static std::optional<std::string> descForBlurStyle(int blurStyle);
    // "<name>-<style name>"; nullopt for a refused name or an unknown style.
    static std::optional<std::string> keyForImageName(const std::string& name, int blurStyle);

    BlurImageManager();
    BlurImageManager(const BlurImageManager&) = delete;
    BlurImageManager& operator=(const BlurImageManager&) = delete;

    std::shared_ptr<platform::UIImage> imageNamedForBlurStyle(const std::string& name, int blurStyle);
    // The pictures kept in memory, by key.
    const std::map<std::string, std::shared_ptr<platform::UIImage>>& cacheImage() const { return cacheImage_; }
    // The file of a key in the disk cache; nullopt without a cache folder.
    static std::optional<std::filesystem::path> cacheFileForKey(const std::string& key);

private:
    void checkVersion();
    std::shared_ptr<platform::UIImage> readFromDisk(const std::string& key);
    void writeToDisk(const std::string& key, const std::shared_ptr<platform::UIImage>& image);

    std::map<std::string, std::shared_ptr<platform::UIImage>> cacheImage_;
    std::shared_ptr<platform::NotificationObserver> memoryWarning_;
};
