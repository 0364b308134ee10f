#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ZMExtensions/HTTPCacheRules.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace platform {
class UIImage;
}

namespace zm {

// Where an image came from.
enum class WebImageCacheType { None = 0, Disk, Memory };

// The pictures fetched from the web, kept in memory (decoded) and on disk (as
// received) with the server's cache rules, by address. The disk copy lives in
// the device's caches folder, one data file and one property list per address,
// each written atomically. Thread-safe.
class WebImageCache {
public:
    // The largest picture decoded, in pixels: the pictures are list
    // thumbnails, and a small file can declare a size that takes hundreds of
    // megabytes once decoded, so the size is read from the header first.
    static constexpr size_t kMaxPixelCount = size_t(2048) * 2048;
    // The decoded pixels kept in memory at most (4 bytes a pixel), besides
    // the number of addresses; the oldest by name order go first.
    static constexpr size_t kMemoryByteLimit = size_t(64) * 1024 * 1024;

    // The picture of the bytes, decoded only when its header declares at most
    // kMaxPixelCount pixels; null otherwise, with `tooLarge` set when the
    // size was the reason.
    static std::shared_ptr<platform::UIImage> decodeThumbnail(const platform::Bytes& data, bool* tooLarge = nullptr);

    // A kept picture: the bytes, the image and the rules it came with.
    struct Entry {
        platform::Bytes data;
        std::shared_ptr<platform::UIImage> image;
        HTTPCacheRules rules;
    };

    // Caches under `folder` (the device's "Library/Caches/ZMImageCache" when empty).
    explicit WebImageCache(std::filesystem::path folder = {});

    // True when memory or disk holds a picture for the address.
    bool contains(const std::string& url) const;
    // The picture kept in memory, or none.
    std::optional<Entry> memoryEntry(const std::string& url) const;
    // The picture kept on disk (decoded and put in memory), or none; a copy
    // that does not read back as an image is removed.
    std::optional<Entry> diskEntry(const std::string& url);
    // Keeps the picture in memory and on disk; "no-store" keeps it nowhere.
    void store(const std::string& url, const Entry& entry);
    // New rules after the server answered "not modified".
    void updateRules(const std::string& url, const HTTPCacheRules& rules);
    // Forgets the memory copies (disk copies stay).
    void clearMemory();
    // Forgets everything, memory and disk.
    void clearAll();

    std::filesystem::path folder() const;
    // The bytes of the decoded pixels kept in memory.
    size_t memoryBytes() const;

private:
    std::filesystem::path fileStem(const std::string& url) const;
    bool writeMetadata(const std::string& url, const HTTPCacheRules& rules) const;
    // Keeps the entry in memory within both limits (the lock held).
    void keepInMemory(const std::string& url, const Entry& entry) KESTRIN_REQUIRES(mutex_);

    std::filesystem::path folder_;
    mutable platform::Mutex mutex_;
    std::map<std::string, Entry> memory_ KESTRIN_GUARDED_BY(mutex_);
    size_t memoryBytes_ KESTRIN_GUARDED_BY(mutex_) = 0;
};

}  // namespace zm
