#include "ui/pictures/ImportMediaManager.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "items/CategoryInteractionController.h"
#include "items/FileItemIC.h"
#include "items/ItemBatchCommit.h"
#include "items/ItemInterationController.h"
#include "ui/pictures/MediaProgressAlert.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PHImageManager.h"
#include "platform/media/PHPhotoLibrary.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIProgressView.h"
#include "ui/edit/CategoryPickerTableViewController.h"
#include "ZMExtensions/ZMNoBackButtonTitleNavigationController.h"

namespace kestrin {

namespace fs = std::filesystem;
using platform::NSLocalizedString;

namespace {

constexpr int32_t kAllSmartView = 2;

// The chunks one commit of photos takes at most: the next chunk's items are
// made and their files written while the chunk before is synced, so that
// the main thread does not wait on the disk; few enough that the screen
// counts the photos and Cancel is seen soon.
constexpr std::size_t kChunksPerCommit = 3;

}  // namespace

std::shared_ptr<ImportMediaManager> ImportMediaManager::sharedInstance() {
    static auto shared = std::make_shared<ImportMediaManager>();
    return shared;
}

std::string ImportMediaManager::progressMessageFor(const std::string& localizedImporting, std::size_t done,
                                                   std::size_t total) {
    return MediaProgressAlert::messageFor(localizedImporting, "", done, total);
}

std::string ImportMediaManager::progressMessage() const {
    const auto left = totalAssetsCount_ - std::min(done_, totalAssetsCount_);
    return progressMessageFor(NSLocalizedString("importing ..."), totalAssetsCount_ - left, totalAssetsCount_);
}

void ImportMediaManager::importMediaAssets(const CategoryIC& category,
                                           const std::shared_ptr<platform::UIViewController>& fromController,
                                           const Assets& assets, std::function<void()> completion) {
    platform::assertMainQueue();
    auto me = sharedInstance();
    if (me->importing_) {
        DDLogWarn("An import of the photo library is already running; the new one is refused.");
        return;
    }
    me->catIC_ = category;
    me->fromController_ = fromController;
    me->assets_ = assets;
    me->totalAssetsCount_ = assets.size();
    me->callback_ = std::move(completion);
    me->imported_ = 0;
    me->done_ = 0;
    me->failedNames_.clear();
    ++me->run_;
    if (category && category->isSmartView() && category->smartViewType() == kAllSmartView) {
        auto from = me->fromController_.lock();
        if (!from) return;
        auto picker = CategoryPickerTableViewController::pickerController();
        picker->setDelegate(me);
        picker->setCategoryPickerTitle(NSLocalizedString("Select a category"));
        auto navigation = std::make_shared<zm::ZMNoBackButtonTitleNavigationController>(picker);
        from->presentViewController(navigation, true);
        return;
    }
    me->start();
}

void ImportMediaManager::categoryPickerControllerDidSelectCategory(CategoryPickerTableViewController& picker,
                                                                   const CategoryIC& category) {
    catIC_ = category;
    std::weak_ptr<ImportMediaManager> weak = shared_from_this();
    auto navigation = picker.navigationController();
    auto done = [weak] {
        if (auto me = weak.lock()) me->start();
    };
    if (auto presenter = navigation ? navigation->presentingViewController() : nullptr)
        presenter->dismissViewControllerAnimated(true, done);
    else
        done();
}

void ImportMediaManager::start() {
    const auto status = platform::PHPhotoLibrary::authorizationStatus();
    if (status == platform::PHAuthorizationStatus::Denied || status == platform::PHAuthorizationStatus::Restricted) {
        reportDenied();
        return;
    }
    stopImporting_ = false;
    importing_ = true;
    importsPhotos_ = std::any_of(assets_.begin(), assets_.end(), [](const auto& asset) {
        return asset && asset->mediaType() == platform::PHAssetMediaType::Image;
    });
    queue_ = PhotoLibraryImportQueue::make(std::move(assets_), platform::PHImageManager::defaultManager(), kMaxPixels);
    assets_.clear();
    std::weak_ptr<ImportMediaManager> weak = shared_from_this();
    showProgressAlert([weak] {
        if (auto me = weak.lock()) me->walk();
    });
}

void ImportMediaManager::reportDenied() {
    catIC_.reset();
    assets_.clear();
    auto from = fromController_.lock();
    if (!from) return;
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        NSLocalizedString("Notice"),
        NSLocalizedString("Kestrin may not read the photo library: nothing was imported. Allow the access to the photo "
                          "library in the settings."),
        platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(NSLocalizedString("OK"), platform::UIAlertActionStyle::Default));
    from->presentViewController(alert, true);
}

void ImportMediaManager::showProgressAlert(std::function<void()> continuation) {
    std::weak_ptr<ImportMediaManager> weak = shared_from_this();
    alertController_ = MediaProgressAlert::make(progressMessage(), [weak] {
        if (auto me = weak.lock()) me->cancel();
    });
    auto from = fromController_.lock();
    if (!from) {
        // Nowhere to show the import: it does not start.
        importing_ = false;
        alertController_.reset();
        return;
    }
    auto alert = alertController_;
    from->presentViewController(alert, true, [weak, alert, continuation] {
        auto me = weak.lock();
        if (!me || me->alertController_ != alert) return;
        me->progressView_ = MediaProgressAlert::addBar(alert, continuation);
    });
}

void ImportMediaManager::updateProgress() {
    const float progress =
        totalAssetsCount_ > 0 ? float(std::min(done_, totalAssetsCount_)) / float(totalAssetsCount_) : 1.0f;
    MediaProgressAlert::update(alertController_, totalAssetsCount_ > 0 ? progressView_ : nullptr, progress,
                               progressMessage());
}

void ImportMediaManager::walk() {
    if (stopImporting_) return;
    if (!queue_ || queue_->finished()) {
        std::weak_ptr<ImportMediaManager> weak = shared_from_this();
        endImport([weak] {
            if (auto me = weak.lock()) me->finished();
        });
        return;
    }
    std::weak_ptr<ImportMediaManager> weak = shared_from_this();
    const auto run = run_;
    const bool first = done_ == 0 && importsPhotos_ && !itemMakingPrepared_;
    // The first commit waits for the photo after the first as well: the main
    // thread is free early (the item making is prepared meanwhile), and a
    // commit of the first photo alone would pay its syncs for one photo
    // while the others are under way.
    const std::size_t waitedBehind = done_ == 0 ? 1 : 0;
    queue_->next(
        [weak, run](PhotoLibraryImportQueue::Entry entry) {
            auto me = weak.lock();
            if (!me || me->run_ != run || me->stopImporting_) return;
            if (entry.kind == PhotoLibraryImportQueue::Entry::Kind::Video) return me->importVideo(std::move(entry));
            // The photos the pool has ready behind this one join its commit's
            // first chunk: one per worker at first, so that the first items
            // show soon (and Cancel keeps few), then up to the queue's window,
            // so that the syncs of a chunk serve every photo ready.
            std::vector<PhotoLibraryImportQueue::Entry> entries{std::move(entry)};
            for (auto& ready : me->queue_->takeReadyBeforeVideo(me->photosPerChunk() - 1))
                entries.push_back(std::move(ready));
            me->importPhotos(std::move(entries));
        },
        waitedBehind);
    // The workers read and prepare the first photos meanwhile.
    if (first) prepareItemMaking();
}

void ImportMediaManager::prepareItemMaking() {
    // What the first item's creation would save first (the key record of
    // this device in the category's store, made only for an item that has
    // its template) is saved now, while the workers prepare the first
    // photos, not in the first commit's way.
    if (itemMakingPrepared_ || !ItemInterationController::getSpecificItemGenericPicture()) return;
    ItemInterationController::makeKeyRecordForNewItemsIntoCatIC(catIC_, 0);
    itemMakingPrepared_ = true;
}

std::size_t ImportMediaManager::photosPerChunk() const {
    if (!queue_) return 1;
    return done_ == 0 ? queue_->workers() : queue_->window();
}

void ImportMediaManager::assetDone() {
    if (stopImporting_) return;
    ++done_;
    updateProgress();
    // The next asset on a later turn of the main queue, so that the screen
    // shows each count.
    std::weak_ptr<ImportMediaManager> weak = shared_from_this();
    const auto run = run_;
    platform::DispatchQueue::main()->async([weak, run] {
        auto me = weak.lock();
        if (me && me->run_ == run) me->walk();
    });
}

void ImportMediaManager::failed(const std::string& name) {
    failedNames_.push_back(name);
    assetDone();
}

void ImportMediaManager::importPhotos(std::vector<PhotoLibraryImportQueue::Entry> entries) {
    using Kind = PhotoLibraryImportQueue::Entry::Kind;
    // Each photo's item is made in order as the commit draws it (none for an
    // asset that is no photo or whose item could not be made). The photos
    // handed out together, with those finished by the time they are drawn,
    // are the commit's first chunk, saved together; while that chunk's files
    // are synced, the next chunk is made of the photos the workers finished
    // meanwhile, and so on while photos are ready, up to kChunksPerCommit
    // chunks of as many assets as one chunk takes (the first commit takes
    // one chunk, so that the first items show soon and Cancel keeps few). A
    // chunk takes every photo ready, never one at a time, so that a slow
    // start does not cost a sync per photo.
    const std::size_t most = std::max(entries.size(), photosPerChunk());
    const std::size_t drawnAtMost = done_ == 0 ? most : kChunksPerCommit * most;
    std::vector<std::shared_ptr<ItemInterationController>> items(entries.size());
    prepareItemMaking();
    // The generic picture template is looked up once for the photos made together.
    std::shared_ptr<ItemInterationController> pictureTemplate;
    std::size_t next = 0;
    auto source = [&]() -> std::shared_ptr<ItemInterationController> {
        while (true) {
            if (next == entries.size()) {
                if (entries.size() >= drawnAtMost || !queue_ || stopImporting_) return nullptr;
                auto ready = queue_->takeReadyBeforeVideo(1);
                if (ready.empty()) return nullptr;
                entries.push_back(std::move(ready.front()));
                items.emplace_back();
            }
            const auto at = next++;
            auto& entry = entries[at];
            if (entry.kind != Kind::Photo) continue;
            if (!pictureTemplate)
                if (auto generic = ItemInterationController::getSpecificItemGenericPicture())
                    pictureTemplate = ItemInterationController::initWithItem(generic);
            auto item = ItemInterationController::createNewItemInterationControllerIntoCatIC(catIC_, pictureTemplate);
            if (item && item->setImageNamedForFileTypeDocSecondImage(entry.name, entry.image, nullptr) &&
                item->setTitle(std::string()))
                items[at] = item;
            entry.image.reset();
            if (items[at]) return items[at];
        }
    };
    std::set<const ItemInterationController*> committed;
    std::size_t notSaved = 0;
    ItemBatchCommit::commitItemsFrom(
        source, true,
        [&committed, &notSaved](const ItemBatchCommit::Result& part) {
            for (const auto& item : part.committed) committed.insert(item.get());
            notSaved += part.failed.size();
        },
        nullptr, most);
    if (notSaved > 0) DDLogError("{} items of the photo library import could not be saved", notSaved);
    // Each asset ends on its own turn of the main queue, in order, so that
    // the screen shows each count.
    finishAssets(std::move(entries), std::move(items), std::move(committed), 0);
}

void ImportMediaManager::finishAssets(std::vector<PhotoLibraryImportQueue::Entry> entries,
                                      std::vector<std::shared_ptr<ItemInterationController>> items,
                                      std::set<const ItemInterationController*> committed, std::size_t at) {
    if (stopImporting_) {
        // Cancelled: the items already committed are in the store all the same.
        for (; at < items.size(); ++at)
            if (items[at] && committed.count(items[at].get())) items[at]->sendNotificationForItemToBeVisibleAnimated(true);
        return;
    }
    if (at >= entries.size()) return walk();
    const auto& entry = entries[at];
    const auto& item = items[at];
    if (item) item->sendNotificationForItemToBeVisibleAnimated(true);
    if (entry.kind == PhotoLibraryImportQueue::Entry::Kind::Photo && !(item && committed.count(item.get()))) {
        failedNames_.push_back(entry.name);
    } else if (item) {
        ++imported_;
    } else if (entry.kind == PhotoLibraryImportQueue::Entry::Kind::Failed) {
        failedNames_.push_back(entry.name);
    }
    ++done_;
    updateProgress();
    std::weak_ptr<ImportMediaManager> weak = shared_from_this();
    const auto run = run_;
    platform::DispatchQueue::main()->async([weak, run, entries = std::move(entries), items = std::move(items),
                                            committed = std::move(committed), at]() mutable {
        auto me = weak.lock();
        if (me && me->run_ == run)
            me->finishAssets(std::move(entries), std::move(items), std::move(committed), at + 1);
    });
}

void ImportMediaManager::importVideo(PhotoLibraryImportQueue::Entry entry) {
    // The commit encrypts the library's file streaming into the store (never
    // whole in memory, no clear copy) and leaves it in the library.
    auto item = FileItemIC::createNewFileItemICintoCatIC(catIC_, entry.name, entry.file,
                                                         ItemInterationController::IncomingFile::Copied);
    if (!item || !item->setTitle(std::string())) return failed(entry.name);
    commit(item, entry.name);
}

void ImportMediaManager::commit(const std::shared_ptr<ItemInterationController>& item, const std::string& name) {
    std::weak_ptr<ImportMediaManager> weak = shared_from_this();
    const auto run = run_;
    item->commitChangesWithChangeNotificationAsynch(true, [weak, run, item, name](bool succeeded, const std::string&) {
        item->sendNotificationForItemToBeVisibleAnimated(true);
        auto me = weak.lock();
        if (!me || me->run_ != run) return;
        if (!succeeded) {
            DDLogError("An item of the photo library import could not be saved");
            me->failedNames_.push_back(name);
        } else {
            ++me->imported_;
        }
        me->assetDone();
    });
}

void ImportMediaManager::cancel() {
    stopImporting_ = true;
    endImport({});
}

void ImportMediaManager::endImport(std::function<void()> continuation) {
    catIC_.reset();
    itemMakingPrepared_ = false;
    assets_.clear();
    if (queue_) queue_->cancel();
    queue_.reset();
    importing_ = false;
    auto alert = alertController_;
    std::weak_ptr<ImportMediaManager> weak = shared_from_this();
    auto gone = [weak, continuation] {
        if (auto me = weak.lock()) {
            me->alertController_.reset();
            me->progressView_.reset();
        }
        if (continuation) continuation();
    };
    auto presenter = alert ? alert->presentingViewController() : nullptr;
    if (presenter) presenter->dismissViewControllerAnimated(true, gone);
    else gone();
}

void ImportMediaManager::finished() {
    auto callback = std::move(callback_);
    callback_ = nullptr;
    auto from = fromController_.lock();
    if (failedNames_.empty() || !from) {
        if (callback) callback();
        return;
    }
    std::string names;
    for (const auto& name : failedNames_) names += (names.empty() ? "" : ", ") + name;
    const auto message = std::to_string(imported_) + " of " + std::to_string(totalAssetsCount_) + " " +
                         NSLocalizedString("items were imported. Not imported:") + " " + names;
    auto alert = platform::UIAlertController::alertControllerWithTitle(NSLocalizedString("Import"), message,
                                                                      platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(NSLocalizedString("OK"), platform::UIAlertActionStyle::Default,
                                                              [callback](platform::UIAlertAction&) {
                                                                  if (callback) callback();
                                                              }));
    from->presentViewController(alert, true);
}

}  // namespace kestrin
