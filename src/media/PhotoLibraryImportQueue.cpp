#include "media/PhotoLibraryImportQueue.h"

#include <algorithm>

#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dispatch/ProcessorCount.h"
#include "platform/dispatch/ThreadPool.h"
#include "platform/foundation/MutexLock.h"
#include "platform/graphics/UIImage.h"
#include "platform/media/PHAsset.h"
#include "store/EncFileManagement.h"
#include "store/NSURL+file_structure.h"
#include "store/ZMFileType.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPoolLabel = "PhotoLibraryImportQueue";

// The compression the store writes a document picture of that name with: PNG
// for a "png"/"PNG" extension, JPEG 0.7 otherwise. Should the store choose
// otherwise, its commit encodes the picture again: slower, never wrong.
int documentCompressionFor(const std::string& name) {
    const auto extension = fs::path(name).extension().string();
    return extension == ".png" || extension == ".PNG" ? 0 : 1;
}

platform::PHImageRequestOptions libraryRequestOptions() {
    platform::PHImageRequestOptions options;
    options.version = 0;
    options.networkAccessAllowed = true;
    return options;
}

PhotoLibraryImportQueue::Entry failedEntry(std::string name) {
    return {PhotoLibraryImportQueue::Entry::Kind::Failed, std::move(name), nullptr, {}};
}

}  // namespace

std::size_t PhotoLibraryImportQueue::workersForThisProcess() { return platform::processorsOfThisProcess(); }

std::shared_ptr<PhotoLibraryImportQueue> PhotoLibraryImportQueue::make(
    Assets assets, std::shared_ptr<platform::PHImageManager> imageManager, std::size_t maxPixels,
    std::size_t workers) {
    return std::make_shared<PhotoLibraryImportQueue>(std::move(assets), std::move(imageManager), maxPixels,
                                                     workers > 0 ? workers : workersForThisProcess());
}

PhotoLibraryImportQueue::PhotoLibraryImportQueue(Assets assets, std::shared_ptr<platform::PHImageManager> imageManager,
                                                 std::size_t maxPixels, std::size_t workers)
    : assets_(std::move(assets)),
      imageManager_(std::move(imageManager)),
      maxPixels_(maxPixels),
      workers_(std::max<std::size_t>(1, workers)),
      pool_(std::make_shared<platform::ThreadPool>(platform::DispatchPriority::Default, workers_)) {}

// The pool lets the photos being prepared end and drops the others. Its
// workers are joined on a worker of the process, not on the main thread
// that lets the import go.
PhotoLibraryImportQueue::~PhotoLibraryImportQueue() {
    *stopped_ = true;
    platform::DispatchQueue::global(platform::DispatchPriority::Low)->async([pool = std::move(pool_)]() mutable {
        pool.reset();
    });
}

PhotoLibraryImportQueue::Entry PhotoLibraryImportQueue::preparedPhoto(const platform::Bytes& data,
                                                                      const std::string& name,
                                                                      std::size_t maxPixels) {
    auto image = platform::UIImage::imageWithDataDecodedWithin(data, 1.0, maxPixels);
    // Decoded here, on the worker: a picture that does not decode fails now,
    // before any item is made for it.
    if (!image || !image->cgImage()) return failedEntry(name);
    image = EncFileManagement::resizeImageForDocumentType(image, FileTypeFileDocument);
    auto encoded = file_structure::imageWithFileRepresentation(image, documentCompressionFor(name));
    if (!encoded) return failedEntry(name);
    return {Entry::Kind::Photo, name, std::move(encoded), {}};
}

void PhotoLibraryImportQueue::next(Ready ready, std::size_t readyBehind) {
    platform::assertMainQueue();
    if (cancelled_ || finished()) return;
    ready_ = std::move(ready);
    readyBehind_ = readyBehind;
    fill();
    std::weak_ptr<PhotoLibraryImportQueue> weak = shared_from_this();
    platform::DispatchQueue::main()->async([weak] {
        if (auto me = weak.lock()) me->handOut();
    });
}

std::vector<PhotoLibraryImportQueue::Entry> PhotoLibraryImportQueue::takeReadyBeforeVideo(std::size_t most) {
    platform::assertMainQueue();
    absorbFinished();
    std::vector<Entry> taken;
    while (!cancelled_ && taken.size() < most && !slots_.empty() && slots_.front().entry &&
           slots_.front().entry->kind != Entry::Kind::Video) {
        taken.push_back(std::move(*slots_.front().entry));
        slots_.pop_front();
        ++handedOut_;
    }
    fill();
    return taken;
}

void PhotoLibraryImportQueue::cancel() {
    platform::assertMainQueue();
    cancelled_ = true;
    *stopped_ = true;
    ready_ = nullptr;
    {
        platform::MutexLock lock(finished_->mutex);
        finished_->entries.clear();
    }
    for (const auto& slot : slots_)
        if (slot.request) imageManager_->cancelImageRequest(*slot.request);
    slots_.clear();
}

void PhotoLibraryImportQueue::fill() {
    while (!cancelled_ && started_ < assets_.size() && slots_.size() < window()) start(started_++);
    peakUnderWay_ = std::max(peakUnderWay_, slots_.size());
}

void PhotoLibraryImportQueue::absorbFinished() {
    std::map<std::size_t, Entry> finished;
    {
        platform::MutexLock lock(finished_->mutex);
        finished.swap(finished_->entries);
    }
    for (auto& [index, entry] : finished)
        if (auto* slot = slotAt(index)) {
            slot->request.reset();
            slot->entry = std::move(entry);
        }
}

PhotoLibraryImportQueue::Slot* PhotoLibraryImportQueue::slotAt(std::size_t index) {
    if (cancelled_ || index < handedOut_ || index - handedOut_ >= slots_.size()) return nullptr;
    return &slots_[index - handedOut_];
}

void PhotoLibraryImportQueue::start(std::size_t index) {
    slots_.emplace_back();
    const auto& asset = assets_[index];
    const auto type = asset ? asset->mediaType() : platform::PHAssetMediaType::Unknown;
    if (type == platform::PHAssetMediaType::Image) return requestPhoto(index, asset);
    if (type == platform::PHAssetMediaType::Video) return requestVideo(index, asset);
    slots_.back().entry = Entry{};
}

void PhotoLibraryImportQueue::requestPhoto(std::size_t index, const std::shared_ptr<platform::PHAsset>& asset) {
    std::weak_ptr<PhotoLibraryImportQueue> weak = shared_from_this();
    const std::string name = asset->file().filename().string();
    // The library's bytes are gathered on its reader thread and handed
    // straight to a worker: no turn of the main queue stands between the
    // request and the photo's preparation, so the workers keep busy while
    // the main thread commits. At most the library's bound for one picture.
    auto bytes = std::make_shared<platform::Bytes>();
    std::weak_ptr<platform::ThreadPool> pool = pool_;
    auto stopped = stopped_;
    auto finished = finished_;
    const auto maxPixels = maxPixels_;
    slots_.back().request = imageManager_->requestDataForAsset(
        asset,
        [bytes](const uint8_t* chunk, std::size_t size) {
            if (bytes->size() + size > platform::PHImageManager::kMaxImageBytes) return false;
            bytes->insert(bytes->end(), chunk, chunk + size);
            return true;
        },
        [weak, index, name, bytes, pool, stopped, finished, maxPixels](bool complete, const platform::Value&) {
            // A stopped queue takes no answer: its work is not started.
            if (*stopped) return;
            // The photo waits among the finished ones (where a commit under
            // way may take it) and the main queue is told.
            auto answer = [weak, index, stopped, finished](std::shared_ptr<Entry> entry) {
                {
                    platform::MutexLock lock(finished->mutex);
                    if (*stopped) return;
                    finished->entries.insert_or_assign(index, std::move(*entry));
                }
                platform::DispatchQueue::main()->async([weak] {
                    auto me = weak.lock();
                    if (!me || me->cancelled_) return;
                    me->absorbFinished();
                    me->handOut();
                });
            };
            if (!complete) return answer(std::make_shared<Entry>(failedEntry(name)));
            auto workers = pool.lock();
            if (!workers) return;
            workers->submit(platform::BackgroundWork::track(kPoolLabel, [bytes, name, maxPixels, stopped, answer] {
                if (*stopped) return;
                auto entry = std::make_shared<Entry>(preparedPhoto(*bytes, name, maxPixels));
                bytes->clear();
                bytes->shrink_to_fit();
                // The photo waits for its commit as the bytes the store
                // writes, its pixels let go here: a waiting photo costs its
                // encoded size, not its bitmap.
                entry->image = platform::UIImage::imageKeepingItsPreparedEncoding(entry->image);
                answer(entry);
            }));
        });
}

void PhotoLibraryImportQueue::requestVideo(std::size_t index, const std::shared_ptr<platform::PHAsset>& asset) {
    std::weak_ptr<PhotoLibraryImportQueue> weak = shared_from_this();
    const std::string fallbackName = asset->file().filename().string();
    slots_.back().request = imageManager_->requestAVAssetForVideo(
        asset, libraryRequestOptions(),
        [weak, index, fallbackName](std::optional<fs::path> url, const platform::Value&) {
            // The answer comes on a worker; the queue lives on the main queue.
            platform::DispatchQueue::main()->async([weak, index, fallbackName, url] {
                auto me = weak.lock();
                auto* slot = me ? me->slotAt(index) : nullptr;
                if (!slot) return;
                slot->request.reset();
                if (!url) return me->settle(index, failedEntry(fallbackName));
                me->settle(index, {Entry::Kind::Video, url->filename().string(), nullptr, *url});
            });
        });
}

void PhotoLibraryImportQueue::settle(std::size_t index, Entry entry) {
    auto* slot = slotAt(index);
    if (!slot) return;
    slot->entry = std::move(entry);
    handOut();
}

bool PhotoLibraryImportQueue::headReady() const {
    if (slots_.empty() || !slots_.front().entry) return false;
    // The assets waited for are in the window (fill() started them), unless
    // the list ends first or more are asked for than the window holds.
    const std::size_t waitedFor = std::min(slots_.size(), readyBehind_ + 1);
    for (std::size_t i = 1; i < waitedFor; ++i) {
        const auto& entry = slots_[i].entry;
        if (!entry) return false;
        if (entry->kind == Entry::Kind::Video) return true;
    }
    return true;
}

void PhotoLibraryImportQueue::handOut() {
    if (cancelled_ || !ready_ || !headReady()) return;
    auto entry = std::move(*slots_.front().entry);
    slots_.pop_front();
    ++handedOut_;
    auto ready = std::move(ready_);
    ready_ = nullptr;
    fill();
    ready(std::move(entry));
}

}  // namespace kestrin
