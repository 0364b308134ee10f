#include "ui/pictures/ImportMediaManager.h"

#include <filesystem>

#include "items/CategoryInteractionController.h"
#include "items/FileItemIC.h"
#include "items/ItemInterationController.h"
#include "ui/pictures/MediaProgressAlert.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PHPhotoLibrary.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIProgressView.h"
#include "ui/edit/CategoryPickerTableViewController.h"
#include "ZMExtensions/DispatchMainAfter.h"
#include "ZMExtensions/ZMNoBackButtonTitleNavigationController.h"

namespace kestrin {

namespace fs = std::filesystem;
using platform::NSLocalizedString;

namespace {

constexpr int32_t kAllSmartView = 2;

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
    const auto left = std::min(assets_.size(), totalAssetsCount_);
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
        totalAssetsCount_ > 0 ? 1.0f - float(assets_.size()) / float(totalAssetsCount_) : 1.0f;
    MediaProgressAlert::update(alertController_, totalAssetsCount_ > 0 ? progressView_ : nullptr, progress,
                               progressMessage());
}

void ImportMediaManager::walk() {
    if (stopImporting_) return;
    if (assets_.empty()) {
        std::weak_ptr<ImportMediaManager> weak = shared_from_this();
        endImport([weak] {
            if (auto me = weak.lock()) me->finished();
        });
        return;
    }
    auto asset = assets_.front();
    assets_.erase(assets_.begin());
    if (!asset) return assetDone();
    switch (asset->mediaType()) {
        case platform::PHAssetMediaType::Image: return importImage(asset);
        case platform::PHAssetMediaType::Video: return importVideo(asset);
        default: return assetDone();
    }
}

void ImportMediaManager::assetDone() {
    if (stopImporting_) return;
    updateProgress();
    std::weak_ptr<ImportMediaManager> weak = shared_from_this();
    const auto run = run_;
    zm::dispatchMainAfter(kPauseBetweenAssets, [weak, run] {
        auto me = weak.lock();
        if (me && me->run_ == run) me->walk();
    });
}

void ImportMediaManager::failed(const std::string& name) {
    failedNames_.push_back(name);
    assetDone();
}

void ImportMediaManager::importImage(const std::shared_ptr<platform::PHAsset>& asset) {
    platform::PHImageRequestOptions options;
    options.version = 0;
    options.networkAccessAllowed = true;
    std::weak_ptr<ImportMediaManager> weak = shared_from_this();
    const auto run = run_;
    const std::string fallbackName = asset->file().filename().string();
    currentRequestId_ = platform::PHImageManager::defaultManager()->requestImageDataForAsset(
        asset, options, [weak, run, fallbackName](std::optional<platform::Bytes> data, const platform::Value& info) {
            auto me = weak.lock();
            if (!me || me->run_ != run) return;
            me->currentRequestId_.reset();
            if (me->stopImporting_) return;
            const auto url = info[platform::PHImageFileURLKey].stringOr();
            if (!data || url.empty()) return me->failed(fallbackName);
            const std::string name = fs::path(url).filename().string();
            auto image = platform::UIImage::imageWithDataDecodedWithin(*data, 1.0, kMaxPixels);
            data.reset();
            if (!image) return me->failed(name);
            auto item = ItemInterationController::createNewItemInterationControllerGenericIntoCatIC(me->catIC_);
            if (!item || !item->setImageNamedForFileTypeDocSecondImage(name, image, nullptr) ||
                !item->setTitle(std::string()))
                return me->failed(name);
            me->commit(item, name);
        });
}

void ImportMediaManager::importVideo(const std::shared_ptr<platform::PHAsset>& asset) {
    platform::PHImageRequestOptions options;
    options.version = 0;
    options.networkAccessAllowed = true;
    std::weak_ptr<ImportMediaManager> weak = shared_from_this();
    const auto run = run_;
    const std::string fallbackName = asset->file().filename().string();
    currentRequestId_ = platform::PHImageManager::defaultManager()->requestAVAssetForVideo(
        asset, options, [weak, run, fallbackName](std::optional<fs::path> url, const platform::Value&) {
            // The answer comes on a worker; items are made on the main queue.
            platform::DispatchQueue::main()->async([weak, run, fallbackName, url] {
                auto me = weak.lock();
                if (!me || me->run_ != run) return;
                me->currentRequestId_.reset();
                if (me->stopImporting_) return;
                if (!url) return me->failed(fallbackName);
                const std::string name = url->filename().string();
                // The commit encrypts the library's file streaming into the
                // store (never whole in memory, no clear copy) and leaves it
                // in the library.
                auto item = FileItemIC::createNewFileItemICintoCatIC(me->catIC_, name, *url,
                                                                     ItemInterationController::IncomingFile::Copied);
                if (!item || !item->setTitle(std::string())) return me->failed(name);
                me->commit(item, name);
            });
        });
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
    if (currentRequestId_) {
        platform::PHImageManager::defaultManager()->cancelImageRequest(*currentRequestId_);
        currentRequestId_.reset();
    }
    endImport({});
}

void ImportMediaManager::endImport(std::function<void()> continuation) {
    catIC_.reset();
    assets_.clear();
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
