#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "media/PhotoLibraryImportQueue.h"
#include "ui/edit/CategoryPickerTableViewControllerDelegate.h"

namespace platform {
class PHAsset;
class UIAlertController;
class UIProgressView;
class UIViewController;
}  // namespace platform

namespace kestrin {

class CategoryInteractionController;
class ItemInterationController;

// Turns photos and videos picked in the photo library into new items of one
// category, in the order given, under a progress alert ("importing (d/t)")
// with a Cancel button. The photos are read, decoded and encoded on a pool of
// workers, one per CPU the process may run on (PhotoLibraryImportQueue); the
// items are made here in order on the main thread, and the photos that are
// ready together are committed together (ItemBatchCommit), in a first chunk
// of one per worker (so that the first items show soon), then in chunks of
// up to the queue's window, so that a chunk's syncs serve every photo ready
// by then. The store's key record of this device, which the first item's
// creation would save, is saved while the workers prepare the first photos.
// The photos the workers finish while the files of a chunk are synced join
// the commit as its next chunk, their items made
// and their files written meanwhile (ItemBatchCommit::commitItemsFrom), up to
// a few chunks a commit. Each asset is then
// counted on its own turn of the main queue. A photo becomes a picture item (its decoded picture under the
// library's file name, in the encoding the item's commit writes). A video is
// encrypted by the item's commit streaming from the library's own file, which
// stays in the library (never read whole into memory, no clear copy on disk).
// Into the "All" view the user first picks a category. Cancel stops at once
// without calling the completion; so does cancelling the category picker. A
// denied photo library, items that cannot be made or committed are reported
// at the end ("n of t items were imported" and the names that failed), and
// the completion runs once that report is closed; a run without failures ends
// straight after the progress alert. One shared runner, one import at a time.
// Main thread only.
class ImportMediaManager : public CategoryPickerTableViewControllerDelegate,
                           public std::enable_shared_from_this<ImportMediaManager> {
public:
    using CategoryIC = std::shared_ptr<CategoryInteractionController>;
    using Assets = std::vector<std::shared_ptr<platform::PHAsset>>;

    static constexpr std::size_t kMaxPixels = 40u * 1000 * 1000;

    static std::shared_ptr<ImportMediaManager> sharedInstance();

    static void importMediaAssets(const CategoryIC& category,
                                  const std::shared_ptr<platform::UIViewController>& fromController,
                                  const Assets& assets, std::function<void()> completion);

    // "importing (d/t)": the localised "importing ..." without its dots, then the count.
    static std::string progressMessageFor(const std::string& localizedImporting, std::size_t done, std::size_t total);
    std::string progressMessage() const;

    void categoryPickerControllerDidSelectCategory(CategoryPickerTableViewController& picker,
                                                   const CategoryIC& category) override;
    void categoryPickerControllerDidSelectCategories(CategoryPickerTableViewController&,
                                                     const std::vector<std::string>&) override {}

    // Cancel of the progress alert.
    void cancel();

    // ---- State (tests) ----
    bool isImporting() const { return importing_; }
    const std::shared_ptr<platform::UIAlertController>& alertController() const { return alertController_; }
    const std::shared_ptr<platform::UIProgressView>& progressView() const { return progressView_; }
    std::size_t assetsLeft() const { return queue_ ? queue_->left() : assets_.size(); }
    // The import's queue while it runs (the pool's size, its peak).
    const std::shared_ptr<PhotoLibraryImportQueue>& queue() const { return queue_; }
    const std::vector<std::string>& failedNames() const { return failedNames_; }

private:
    void start();
    void showProgressAlert(std::function<void()> continuation);
    void updateProgress();
    void walk();
    void next();
    void assetDone();
    // The most assets one chunk of a commit of photos takes: one per worker
    // in the first commit, then the queue's window.
    std::size_t photosPerChunk() const;
    // Saves the key record the import's first item would, once per import
    // (nothing while there is no picture template).
    void prepareItemMaking();
    void importPhotos(std::vector<PhotoLibraryImportQueue::Entry> entries);
    void finishAssets(std::vector<PhotoLibraryImportQueue::Entry> entries,
                      std::vector<std::shared_ptr<ItemInterationController>> items,
                      std::set<const ItemInterationController*> committed, std::size_t at);
    void importVideo(PhotoLibraryImportQueue::Entry entry);
    void commit(const std::shared_ptr<ItemInterationController>& item, const std::string& name);
    void failed(const std::string& name);
    void endImport(std::function<void()> continuation);
    void finished();
    void reportDenied();

    CategoryIC catIC_;
    Assets assets_;
    std::size_t totalAssetsCount_ = 0;
    std::weak_ptr<platform::UIViewController> fromController_;
    std::function<void()> callback_;
    std::shared_ptr<platform::UIAlertController> alertController_;
    std::shared_ptr<platform::UIProgressView> progressView_;
    // The assets under way: requested, prepared on the pool, handed out in order.
    std::shared_ptr<PhotoLibraryImportQueue> queue_;
    // The key record the photos' items need was saved for this run.
    bool itemMakingPrepared_ = false;
    // Whether the assets of the run hold a photo (a picture item will be made).
    bool importsPhotos_ = false;
    bool stopImporting_ = false;
    bool importing_ = false;
    // Each run counts its own failures; a late answer of an earlier run is dropped.
    uint64_t run_ = 0;
    std::size_t imported_ = 0;
    // The assets finished (made, failed or skipped): the progress.
    std::size_t done_ = 0;
    std::vector<std::string> failedNames_;
};

}  // namespace kestrin
