#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "platform/foundation/Value.h"

namespace platform {

class PHAsset;

using PHImageRequestID = int32_t;
inline constexpr PHImageRequestID PHInvalidImageRequestID = 0;
inline constexpr const char* PHImageFileURLKey = "PHImageFileURLKey";
inline constexpr const char* PHImageCancelledKey = "PHImageCancelledKey";
inline constexpr const char* PHImageErrorKey = "PHImageErrorKey";

struct PHImageRequestOptions {
    int version = 0;  // 0: the current version
    bool networkAccessAllowed = false;
};

// Requests for the photo library's files. Each request reads its asset's
// file on a worker thread in chunks, checking between chunks whether it was
// cancelled; a cancelled request answers nothing but PHImageCancelledKey.
//
// - Image data: the whole picture (at most kMaxImageBytes, else an error),
//   delivered on the main queue with the file under PHImageFileURLKey.
// - Video: the file of a video asset (the platform's URL-based asset),
//   delivered on a worker thread; its reader streams it.
// - Data chunks: any asset's bytes, at most kChunkBytes at a time, to a
//   handler on a worker thread, then the end (with an error or none), so
//   that a large video never sits in memory whole.
class PHImageManager {
public:
    static constexpr std::size_t kMaxImageBytes = 64u << 20;
    static constexpr std::size_t kChunkBytes = 1u << 20;

    using ImageDataHandler = std::function<void(std::optional<Bytes> data, const Value& info)>;
    using VideoHandler = std::function<void(std::optional<std::filesystem::path> url, const Value& info)>;
    using ChunkHandler = std::function<bool(const uint8_t* bytes, std::size_t size)>;
    using EndHandler = std::function<void(bool complete, const Value& info)>;

    static std::shared_ptr<PHImageManager> defaultManager();

    PHImageRequestID requestImageDataForAsset(const std::shared_ptr<PHAsset>& asset,
                                              const PHImageRequestOptions& options, ImageDataHandler handler);
    PHImageRequestID requestAVAssetForVideo(const std::shared_ptr<PHAsset>& asset,
                                            const PHImageRequestOptions& options, VideoHandler handler);
    // The chunk handler answers false to stop (as a cancel does).
    PHImageRequestID requestDataForAsset(const std::shared_ptr<PHAsset>& asset, ChunkHandler chunk,
                                         EndHandler end);
    void cancelImageRequest(PHImageRequestID request);

private:
    std::shared_ptr<std::atomic<bool>> newRequest(PHImageRequestID* id);
    void finish(PHImageRequestID id);

    Mutex mutex_;
    PHImageRequestID next_ KESTRIN_GUARDED_BY(mutex_) = 1;
    std::map<PHImageRequestID, std::shared_ptr<std::atomic<bool>>> cancelled_ KESTRIN_GUARDED_BY(mutex_);
};

}  // namespace platform
