/*
 * Keeps pictures by address in two layers: a map in memory, bounded by count and pixel bytes, and
 * a pair of files on disk, the raw data and a property list with the address and its cache rules.
 * store() fills both layers; diskEntry() decodes from disk and puts the result back in memory.
 * mutex_ guards the map and its byte count, while file work and decoding run outside it.
 */
#include "ZMExtensions/WebImageCache.h"

#include <cstdio>

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"

namespace zm {

namespace {

inline constexpr const char* kCacheFolderName = "ZMImageCache";
// Memory copies kept at most; the oldest address goes first (by name order,
// which is cheap and good enough for a picture cache).
constexpr size_t kMemoryLimit = 200;

// A file name for an address: 64-bit FNV-1a in hexadecimal. The property list
// holds the address, so a collision reads as a miss, never as a wrong picture.
std::string hashName(const std::string& url) {
    uint64_t h = 1469598103934665603ULL;
    for (const unsigned char c : url) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(h));
    return buffer;
}

platform::Value rulesValue(const std::string& url, const HTTPCacheRules& rules) {
    platform::Value v;
    v.set("url", url);
    v.set("noCache", rules.noCache);
    // Absent rules are left out of the list; diskEntry() then reads them back as unset or empty.
    if (rules.freshUntil) v.set("freshUntil", *rules.freshUntil);
    if (!rules.etag.empty()) v.set("etag", rules.etag);
    if (!rules.lastModified.empty()) v.set("lastModified", rules.lastModified);
    return v;
}

// The bytes a decoded picture holds in memory.
size_t pixelBytes(const std::shared_ptr<platform::UIImage>& image) {
    auto pixels = image ? image->cgImage() : nullptr;
    // Counts whole rows, padding included: 100 rows of 400 bytes are 40000. A missing picture
    // counts 0.
    return pixels ? pixels->height() * pixels->bytesPerRow() : 0;
}

}  // namespace

std::shared_ptr<platform::UIImage> WebImageCache::decodeThumbnail(const platform::Bytes& data, bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    // The header is read first, so the size is known before memory goes into the pixels. An
    // unreadable header leaves tooLarge false, which tells it apart from a refused size.
    const auto header = platform::ImageDecoder::readHeader(data);
    if (!header) return nullptr;
    // Dividing instead of multiplying keeps the test from overflowing. If the limit were 100 and
    // the height 30, 100 / 30 is 3, so width 3 passes (90 pixels) and 4 is refused (120). The zero
    // checks come first, as they guard the division.
    if (header->width == 0 || header->height == 0 || header->width > kMaxPixelCount / header->height) {
        if (tooLarge) *tooLarge = true;
        return nullptr;
    }
    return platform::UIImage::imageWithData(data);
}

WebImageCache::WebImageCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path WebImageCache::folder() const {
    return folder_.empty() ? platform::DeviceFolder::caches() / kCacheFolderName : folder_;
}

std::filesystem::path WebImageCache::fileStem(const std::string& url) const { return folder() / hashName(url); }

bool WebImageCache::contains(const std::string& url) const {
    {
        platform::MutexLock lock(mutex_);
        if (memory_.count(url)) return true;
    }
    auto stem = fileStem(url);
    const auto meta = platform::PropertyList::readFile(stem.replace_extension(".plist"));
    // The bytes are not decoded here, so true does not promise that diskEntry() can read the
    // picture.
    return meta && (*meta)["url"].stringOr() == url &&
           platform::NSFileManager::fileExistsAtPath(fileStem(url).replace_extension(".data"));
}

std::optional<WebImageCache::Entry> WebImageCache::memoryEntry(const std::string& url) const {
    platform::MutexLock lock(mutex_);
    const auto it = memory_.find(url);
    if (it == memory_.end()) return std::nullopt;
    return it->second;
}

std::optional<WebImageCache::Entry> WebImageCache::diskEntry(const std::string& url) {
    auto stem = fileStem(url);
    const auto metaPath = std::filesystem::path(stem).replace_extension(".plist");
    const auto dataPath = std::filesystem::path(stem).replace_extension(".data");
    const auto meta = platform::PropertyList::readFile(metaPath);
    if (!meta || (*meta)["url"].stringOr() != url) return std::nullopt;
    auto data = platform::NSFileManager::contentsAtPath(dataPath);
    if (!data) return std::nullopt;
    Entry entry;
    entry.image = decodeThumbnail(*data);
    if (!entry.image) {
        DDLogWarn("A cached picture did not read back; it is dropped");
        // Both files go, so the next lookup is a plain miss instead of another failed decode.
        platform::NSFileManager::removeItemAtPath(dataPath);
        platform::NSFileManager::removeItemAtPath(metaPath);
        return std::nullopt;
    }
    entry.data = std::move(*data);
    entry.rules.noCache = (*meta)["noCache"].boolOr();
    if (const auto fresh = (*meta)["freshUntil"].real()) entry.rules.freshUntil = *fresh;
    entry.rules.etag = (*meta)["etag"].stringOr();
    entry.rules.lastModified = (*meta)["lastModified"].stringOr();
    // Taken after reading and decoding, so other threads are not held up by them; keepInMemory()
    // needs it held.
    platform::MutexLock lock(mutex_);
    keepInMemory(url, entry);
    return entry;
}

void WebImageCache::keepInMemory(const std::string& url, const Entry& entry) {
    mutex_.assertHeld();
    // The old copy's bytes come off first, so a replaced picture is not counted twice and
    // memoryBytes_ stays the sum over the map.
    if (auto it = memory_.find(url); it != memory_.end()) {
        memoryBytes_ -= pixelBytes(it->second.image);
        memory_.erase(it);
    }
    const size_t bytes = pixelBytes(entry.image);
    // Tested before the loop, which would otherwise empty the map for a picture that cannot fit.
    if (bytes > kMemoryByteLimit) return;  // kept on disk only
    // Room is made before the insert: at 200 entries one goes, leaving 199, and the new one makes
    // 200 again.
    while (!memory_.empty() && (memory_.size() >= kMemoryLimit || memoryBytes_ + bytes > kMemoryByteLimit)) {
        memoryBytes_ -= pixelBytes(memory_.begin()->second.image);
        memory_.erase(memory_.begin());
    }
    memory_[url] = entry;
    memoryBytes_ += bytes;
}

size_t WebImageCache::memoryBytes() const {
    platform::MutexLock lock(mutex_);
    return memoryBytes_;
}

bool WebImageCache::writeMetadata(const std::string& url, const HTTPCacheRules& rules) const {
    auto metaPath = fileStem(url).replace_extension(".plist");
    platform::Error error;
    if (!platform::PropertyList::writeFile(rulesValue(url, rules), metaPath, platform::PropertyList::Format::Binary,
                                           &error)) {
        DDLogWarn("A picture's cache rules were not written: {}", error.localizedDescription());
        return false;
    }
    return true;
}

void WebImageCache::store(const std::string& url, const Entry& entry) {
    if (entry.rules.noStore) return;
    {
        // Memory comes first, so a picture that fits there can be served even when the disk steps
        // below fail.
        platform::MutexLock lock(mutex_);
        keepInMemory(url, entry);
    }
    platform::Error error;
    if (!platform::NSFileManager::createDirectoryAtPath(folder(), &error)) {
        DDLogWarn("The picture cache folder could not be made: {}", error.localizedDescription());
        return;
    }
    // The data first: a property list names a picture only once its bytes are in place.
    if (!platform::NSFileManager::writeAtomically(fileStem(url).replace_extension(".data"), entry.data)) {
        DDLogWarn("A picture was not written to the cache");
        return;
    }
    writeMetadata(url, entry.rules);
}

void WebImageCache::updateRules(const std::string& url, const HTTPCacheRules& rules) {
    {
        platform::MutexLock lock(mutex_);
        if (auto it = memory_.find(url); it != memory_.end()) it->second.rules = rules;
    }
    // Written without looking for the picture's data; a list alone still reads as a miss, because
    // contains() and diskEntry() also need the data file.
    writeMetadata(url, rules);
}

void WebImageCache::clearMemory() {
    platform::MutexLock lock(mutex_);
    memory_.clear();
    memoryBytes_ = 0;
}

void WebImageCache::clearAll() {
    clearMemory();
    std::error_code ec;
    // The error_code form reports a failure without throwing, and the code is not passed on.
    // store() makes the folder again when needed.
    std::filesystem::remove_all(folder(), ec);
}

}  // namespace zm
