/*
 * Answers requests for an asset's file on worker threads. A request registers a cancel flag under
 * a new id, looks up the file on the calling thread and queues a task; the task reads or checks
 * the file, drops the id and reports through the handler. Callers and workers share the map of
 * flags, which is touched under the mutex only. The flags themselves are atomic, so a running read
 * polls its own without the lock.
 */
#include "platform/media/PHImageManager.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/MutexLock.h"
#include "platform/media/PHAsset.h"

namespace platform {
namespace {

Value cancelledInfo() {
    Value info;
    info.set(PHImageCancelledKey, true);
    return info;
}

Value errorInfo(const std::string& text) {
    Value info;
    info.set(PHImageErrorKey, text);
    return info;
}

// Reads the file in chunks; false (with the reason) when it cannot be read
// whole, was cancelled, or the consumer stopped.
bool streamFile(const std::filesystem::path& file, const std::atomic<bool>& cancelled,
                const PHImageManager::ChunkHandler& chunk, Value* info) {
    std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!in) {
        *info = errorInfo("The asset's file cannot be read.");
        return false;
    }
    // A file smaller than a chunk is read into a buffer of its own size (one
    // byte more, to see its end in one read): a photo does not cost every
    // reader thread a chunk of memory.
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // The extra byte also keeps the buffer from being empty: a 0-byte file gets 1 byte, and a
    // 10-byte file gets 11, so its first read of 10 ends the loop. With an empty buffer a read of
    // 0 would never count as short and the loop would not end.
    std::vector<uint8_t> buffer(ec ? PHImageManager::kChunkBytes
                                   : std::size_t(std::min<std::uintmax_t>(size + 1, PHImageManager::kChunkBytes)));
    for (;;) {
        if (cancelled) {
            *info = cancelledInfo();
            return false;
        }
        const auto n = std::fread(buffer.data(), 1, buffer.size(), in.get());
        // Zero bytes are not passed on, so an empty file succeeds without a call to the consumer.
        // A stop that coincides with a cancel is reported as the cancel.
        if (n > 0 && !chunk(buffer.data(), n)) {
            *info = cancelled ? cancelledInfo() : errorInfo("The request was stopped.");
            return false;
        }
        // A short read means the end of the file or a read error; ferror tells them apart after
        // the loop.
        if (n < buffer.size()) break;
    }
    if (std::ferror(in.get())) {
        *info = errorInfo("The asset's file cannot be read.");
        return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<PHImageManager> PHImageManager::defaultManager() {
    static auto manager = std::make_shared<PHImageManager>();
    return manager;
}

// The map and the worker's task both own the flag, so the task can still read it after finish()
// has erased the id. Ids count up from 1, which keeps 0 free for PHInvalidImageRequestID.
std::shared_ptr<std::atomic<bool>> PHImageManager::newRequest(PHImageRequestID* id) {
    MutexLock lock(mutex_);
    *id = next_++;
    auto flag = std::make_shared<std::atomic<bool>>(false);
    cancelled_[*id] = flag;
    return flag;
}

void PHImageManager::finish(PHImageRequestID id) {
    MutexLock lock(mutex_);
    cancelled_.erase(id);
}

// An id that is unknown or already finished is ignored. Setting the flag does not interrupt a
// read; the worker sees it at its next check.
void PHImageManager::cancelImageRequest(PHImageRequestID request) {
    MutexLock lock(mutex_);
    auto it = cancelled_.find(request);
    if (it != cancelled_.end()) *it->second = true;
}

PHImageRequestID PHImageManager::requestImageDataForAsset(const std::shared_ptr<PHAsset>& asset,
                                                          const PHImageRequestOptions&, ImageDataHandler handler) {
    PHImageRequestID id = PHInvalidImageRequestID;
    auto cancelled = newRequest(&id);
    std::optional<std::filesystem::path> file;
    if (asset && asset->mediaType() == PHAssetMediaType::Image) file = asset->file();
    // The task holds a bare this, so a manager must outlive the requests it has queued.
    DispatchQueue::global(DispatchPriority::Default)->async([this, id, cancelled, file, handler] {
        Value info;
        auto data = std::make_shared<Bytes>();
        bool complete = false;
        if (!file) {
            info = errorInfo("The asset is not a picture.");
        } else {
            complete = streamFile(*file, *cancelled,
                                  [&](const uint8_t* bytes, std::size_t size) {
                                      // Checked before the append, so the data never grows past
                                      // the limit. The false makes streamFile fail, and no partial
                                      // picture is delivered.
                                      if (data->size() + size > kMaxImageBytes) return false;
                                      data->insert(data->end(), bytes, bytes + size);
                                      return true;
                                  },
                                  &info);
            if (complete) info.set(PHImageFileURLKey, file->string());
        }
        finish(id);
        DispatchQueue::main()->async([handler, data, complete, info, cancelled] {
            if (!handler) return;
            // Catches a cancel that came after streamFile's last check but before finish(); the
            // bytes already read are dropped.
            if (*cancelled) return handler(std::nullopt, cancelledInfo());
            handler(complete ? std::optional<Bytes>(std::move(*data)) : std::nullopt, info);
        });
    });
    return id;
}

PHImageRequestID PHImageManager::requestAVAssetForVideo(const std::shared_ptr<PHAsset>& asset,
                                                        const PHImageRequestOptions&, VideoHandler handler) {
    PHImageRequestID id = PHInvalidImageRequestID;
    auto cancelled = newRequest(&id);
    std::optional<std::filesystem::path> file;
    if (asset && asset->mediaType() == PHAssetMediaType::Video) file = asset->file();
    DispatchQueue::global(DispatchPriority::Default)->async([this, id, cancelled, file, handler] {
        // From here a cancel no longer finds the id; one that came earlier is still seen in the
        // flag below.
        finish(id);
        if (!handler) return;
        if (*cancelled) return handler(std::nullopt, cancelledInfo());
        std::error_code ec;
        if (!file || !std::filesystem::is_regular_file(*file, ec))
            return handler(std::nullopt, errorInfo("The asset is not a video."));
        handler(*file, Value());
    });
    return id;
}

PHImageRequestID PHImageManager::requestDataForAsset(const std::shared_ptr<PHAsset>& asset, ChunkHandler chunk,
                                                     EndHandler end) {
    PHImageRequestID id = PHInvalidImageRequestID;
    auto cancelled = newRequest(&id);
    std::optional<std::filesystem::path> file;
    if (asset) file = asset->file();
    DispatchQueue::global(DispatchPriority::Default)->async([this, id, cancelled, file, chunk, end] {
        Value info;
        bool complete = false;
        if (!file || !chunk) info = errorInfo("Nothing to read.");
        else complete = streamFile(*file, *cancelled, chunk, &info);
        finish(id);
        // Runs on the same worker after streamFile has returned, so no chunk call can follow or
        // overlap the end.
        if (end) end(complete, info);
    });
    return id;
}

}  // namespace platform
