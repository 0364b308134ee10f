/*
 * Serves blurred pictures from three places in turn: the map in memory, the disk cache, and a
 * fresh blur that then fills both. One key, made from picture name and style, serves as map key
 * and as file name, so the name is checked before anything is looked up. Lookups run on the main
 * queue, which is why the map has no lock; only the file write leaves it. The version check runs
 * in the constructor, before the first lookup.
 */
#include "ui/common/BlurImageManager.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Singleton.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKitSingletons.h"
#include "store/NSURL+file_structure.h"
#include "store/Vault.h"
#include "ui/common/UIImage+HUDImageEffects.h"

namespace fs = std::filesystem;
namespace file_structure = kestrin::file_structure;
using platform::UIImage;

namespace {

// JPEG of quality 0.7.
constexpr int kCacheCompression = 1;

// The name becomes part of a file name, so separators and ".." are refused to keep the file inside
// the cache folder. The length counts bytes: 200 plus the longest suffix, "-extraLight", gives
// 211, below the 255 that common file systems allow.
bool acceptableName(const std::string& name) {
    if (name.empty() || name.size() > BlurImageManager::kMaxImageNameLength) return false;
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) return false;
    // Unsigned, because with a signed char the bytes of non-ASCII UTF-8 letters would be negative,
    // count as below 0x20 and be refused.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

std::shared_ptr<BlurImageManager> BlurImageManager::sharedInstance() {
    // Made afresh with the toolkit's shared instances (a new launch, a test).
    static platform::Singleton<BlurImageManager> shared(&platform::UIKitSingletons::group());
    return shared.get();
}

BlurImageManager::BlurImageManager() {
    // Only the map is emptied; the files stay, so the next request for a picture can be met from
    // disk without blurring again.
    memoryWarning_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        platform::UIApplicationDidReceiveMemoryWarningNotification, nullptr,
        [this](const platform::NSNotification&) { cacheImage_.clear(); });
    checkVersion();
}

void BlurImageManager::checkVersion() {
    const platform::Value& bundled = platform::NSBundle::mainBundle().objectForInfoDictionaryKey(kBlurVersionKey);
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    const platform::Value stored = defaults->objectForKey(kBlurVersionKey);
    // Two missing values do not count as a match: without a bundled version the cache is deleted
    // each time a manager is made.
    if (!bundled.isNull() && !stored.isNull() && bundled == stored) return;
    if (auto folder = file_structure::URLForBlurImageMgr(); folder && fs::exists(*folder))
        file_structure::removeFile(*folder);
    // The version is stored only after the deletion; if the process ends in between, the old value
    // remains and the next start deletes again.
    if (bundled.isNull())
        defaults->removeObjectForKey(kBlurVersionKey);
    else
        defaults->setObject(bundled, kBlurVersionKey);
    defaults->synchronize();
}

std::shared_ptr<UIImage> BlurImageManager::imageNamed(const std::string& name, int blurStyle) {
    return sharedInstance()->imageNamedForBlurStyle(name, blurStyle);
}

std::optional<std::string> BlurImageManager::descForBlurStyle(int blurStyle) {
    switch (blurStyle) {
    case 0: return "extraLight";
    case 1: return "light";
    case 2: return "dark";
    default: return std::nullopt;
    }
}

std::optional<std::string> BlurImageManager::keyForImageName(const std::string& name, int blurStyle) {
    const auto style = descForBlurStyle(blurStyle);
    // "beach" with style 2 gives "beach-dark"; a style outside 0 to 2 stops here, before any cache
    // is touched.
    if (!style || !acceptableName(name)) return std::nullopt;
    return name + "-" + *style;
}

std::optional<fs::path> BlurImageManager::cacheFileForKey(const std::string& key) {
    auto folder = file_structure::URLForBlurImageMgr();
    if (!folder) return std::nullopt;
    return *folder / key;
}

std::shared_ptr<UIImage> BlurImageManager::imageNamedForBlurStyle(const std::string& name, int blurStyle) {
    platform::assertMainQueue();
    const auto key = keyForImageName(name, blurStyle);
    if (!key) return nullptr;
    if (auto it = cacheImage_.find(*key); it != cacheImage_.end()) return it->second;
    if (auto stored = readFromDisk(*key)) {
        cacheImage_[*key] = stored;
        return stored;
    }
    // Neither a missing picture nor a failed blur is remembered, so the next call tries again.
    auto picture = UIImage::imageNamed(name);
    if (!picture) return nullptr;
    // The cast is within range because keyForImageName returned no key for styles other than 0 to
    // 2.
    auto blurred = HUDImageEffects::applyBlurStyle(picture, HUDImageEffects::BlurStyle(blurStyle));
    if (!blurred) return nullptr;
    // The map is filled before the write is queued, so a repeated request need not wait for the
    // file.
    cacheImage_[*key] = blurred;
    writeToDisk(*key, blurred);
    return blurred;
}

std::shared_ptr<UIImage> BlurImageManager::readFromDisk(const std::string& key) {
    const auto file = cacheFileForKey(key);
    if (!file || !fs::is_regular_file(*file)) return nullptr;
    // The cache is written clear: no key opens it.
    auto image = file_structure::imageEncryptedWithDeviceID(*file, std::nullopt, *kestrin::Vault::app()->dataKeys());
    if (image && image->cgImage()) return image;
    // A damaged copy is never shown: it goes, and the picture is blurred again.
    file_structure::removeFile(*file);
    return nullptr;
}

void BlurImageManager::writeToDisk(const std::string& key, const std::shared_ptr<UIImage>& image) {
    const auto file = cacheFileForKey(key);
    if (!file) return;
    // checkVersion may have removed the whole folder, so it is made again before the write is
    // queued.
    file_structure::createDirIfNecessary(file->parent_path());
    // A failed write is ignored: the picture is blurred again next launch.
    platform::DispatchQueue::global(platform::DispatchPriority::Low)
        ->async([path = *file, image, keys = kestrin::Vault::app()->dataKeys()] {
            (void)file_structure::saveImage(path, image, kCacheCompression, std::nullopt, *keys);
        });
}
