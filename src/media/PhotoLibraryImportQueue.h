#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "platform/media/PHImageManager.h"

namespace platform {
class PHAsset;
class ThreadPool;
class UIImage;
}  // namespace platform

namespace kestrin {

// The assets of one photo-library import, handed out one at a time in the
// order given, while the photos after the one handed out are read and made
// ready on a pool of workers: decoded within a pixel bound, upright, fitted
// to the store's document size and encoded as the store writes them (PNG for
// a "png"/"PNG" name, JPEG otherwise), so that their commits on the main
// thread find the work done. A photo's bytes go from the library's reader
// thread straight to a worker, so that the workers keep busy while the main
// thread commits; the prepared photo waits among the finished ones, where
// the main thread takes it on its next turn of the main queue, or at once
// when a commit under way asks for the photos ready (takeReadyBeforeVideo). At
// most four assets per worker are under way or
// waiting to be handed out, so that the workers stay busy through a commit of
// the photos ready together: memory follows the pool, not the number of
// photos. A prepared photo waits as the bytes the store writes for it, its
// decoded pixels let go on the worker. Main thread only; the pool's answers
// come back on the main queue.
class PhotoLibraryImportQueue : public std::enable_shared_from_this<PhotoLibraryImportQueue> {
public:
    using Assets = std::vector<std::shared_ptr<platform::PHAsset>>;

    struct Entry {
        enum class Kind { Photo, Video, Failed, Other };
        Kind kind = Kind::Other;
        // The library's file name (a failed asset: its file's name).
        std::string name;
        // A photo: its picture, carrying its encoding for the store.
        std::shared_ptr<platform::UIImage> image;
        // A video: the library's file, left where it is.
        std::filesystem::path file;
    };
    using Ready = std::function<void(Entry)>;

    static constexpr std::size_t kAssetsPerWorker = 4;

    // The CPUs this process may run on (at least one).
    static std::size_t workersForThisProcess();

    // `workers` 0 takes workersForThisProcess().
    static std::shared_ptr<PhotoLibraryImportQueue> make(Assets assets,
                                                         std::shared_ptr<platform::PHImageManager> imageManager,
                                                         std::size_t maxPixels, std::size_t workers = 0);
    ~PhotoLibraryImportQueue();
    PhotoLibraryImportQueue(const PhotoLibraryImportQueue&) = delete;
    PhotoLibraryImportQueue& operator=(const PhotoLibraryImportQueue&) = delete;

    // Hands out the next asset to `ready` on the main queue (never inside
    // this call) once it is ready and so are the `readyBehind` assets after
    // it, or those up to the first video or the end, whichever comes first
    // (so that takeReadyBeforeVideo then finds them); one request at a
    // time. Nothing after cancel() or once every asset was handed out.
    void next(Ready ready, std::size_t readyBehind = 0);
    // The entries ready at the head, in order, up to `most`, stopping at the
    // first not ready yet and before a video; at once, on the calling turn
    // (the photos the workers finished are ready, told to the main queue or not).
    std::vector<Entry> takeReadyBeforeVideo(std::size_t most);
    // Stops: the library's requests are cancelled, the work under way is
    // dropped when it ends and no answer comes any more.
    void cancel();

    // The assets not yet handed out.
    std::size_t left() const { return assets_.size() - handedOut_; }
    bool finished() const { return left() == 0; }
    std::size_t workers() const { return workers_; }
    // The most assets under way or waiting at once.
    std::size_t window() const { return kAssetsPerWorker * workers_; }
    // The most assets that were under way or waiting at once.
    std::size_t peakUnderWay() const { return peakUnderWay_; }

    // The work of a worker on one photo's bytes: a Photo entry, or Failed
    // when the bytes do not decode within `maxPixels` or cannot be encoded.
    static Entry preparedPhoto(const platform::Bytes& data, const std::string& name, std::size_t maxPixels);

    PhotoLibraryImportQueue(Assets assets, std::shared_ptr<platform::PHImageManager> imageManager,
                            std::size_t maxPixels, std::size_t workers);

private:
    struct Slot {
        std::optional<Entry> entry;
        std::optional<platform::PHImageRequestID> request;
    };

    // The photos the workers finished, by index, until the main thread
    // takes them: a commit under way on the main thread can take the photos
    // finished meanwhile, before their answers reach the main queue.
    struct Finished {
        platform::Mutex mutex;
        std::map<std::size_t, Entry> entries KESTRIN_GUARDED_BY(mutex);
    };

    void fill();
    // The finished photos moved into their slots.
    void absorbFinished();
    void start(std::size_t index);
    void requestPhoto(std::size_t index, const std::shared_ptr<platform::PHAsset>& asset);
    void requestVideo(std::size_t index, const std::shared_ptr<platform::PHAsset>& asset);
    Slot* slotAt(std::size_t index);
    void settle(std::size_t index, Entry entry);
    // The head is ready with the assets the request waits for behind it.
    bool headReady() const;
    void handOut();

    Assets assets_;
    std::shared_ptr<platform::PHImageManager> imageManager_;
    std::size_t maxPixels_;
    std::size_t workers_;
    // Shared with the library's reader threads, which hand it the photos' bytes.
    std::shared_ptr<platform::ThreadPool> pool_;
    // Set by cancel() and at the end: read by the library's and the pool's threads.
    std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<Finished> finished_ = std::make_shared<Finished>();
    // The slots of the assets from handedOut_ to started_, in order.
    std::deque<Slot> slots_;
    std::size_t handedOut_ = 0;
    std::size_t started_ = 0;
    std::size_t peakUnderWay_ = 0;
    Ready ready_;
    std::size_t readyBehind_ = 0;
    bool cancelled_ = false;
};

}  // namespace kestrin
