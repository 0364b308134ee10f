#include "ui/pictures/ImportMediaManager.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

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
#include "store/EncFileManagement.h"
#include "ui/edit/CategoryPickerTableViewController.h"
#include "ZMExtensions/DispatchMainAfter.h"
#include "ZMExtensions/ZMNoBackButtonTitleNavigationController.h"

namespace kestrin {

namespace fs = std::filesystem;
using platform::NSLocalizedString;

namespace {

constexpr int32_t kAllSmartView = 2;

// A private work folder (0700) in the temporary folder for one video copy.
std::optional<fs::path> makeWorkFolder() {
    std::error_code ec;
    fs::create_directories(EncFileManagement::dirTemp(), ec);
    std::string pattern = (EncFileManagement::dirTemp() / "ImportMedia-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return std::nullopt;
    return fs::path(pattern);
}

// A file open for writing, owner-only, closed when the last holder goes.
struct WorkFile {
    FILE* file = nullptr;
    bool failed = false;
    ~WorkFile() {
        if (file) std::fclose(file);
    }
};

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
    const std::string name = asset->file().filename().string();
    auto folder = makeWorkFolder();
    if (!folder) return failed(name);
    const fs::path destination = *folder / name;
    auto work = std::make_shared<WorkFile>();
    const int fd = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || !(work->file = ::fdopen(fd, "wb"))) {
        if (fd >= 0) ::close(fd);
        std::error_code ec;
        fs::remove_all(*folder, ec);
        return failed(name);
    }
    std::weak_ptr<ImportMediaManager> weak = shared_from_this();
    const auto run = run_;
    const fs::path workFolder = *folder;
    currentRequestId_ = platform::PHImageManager::defaultManager()->requestDataForAsset(
        asset,
        [work](const uint8_t* bytes, std::size_t size) {
            if (std::fwrite(bytes, 1, size, work->file) != size) work->failed = true;
            return !work->failed;
        },
        [weak, run, work, destination, workFolder, name](bool complete, const platform::Value&) {
            const bool closed = std::fflush(work->file) == 0 && ::fsync(::fileno(work->file)) == 0 &&
                                std::fclose(work->file) == 0;
            work->file = nullptr;
            const bool written = complete && closed && !work->failed;
            platform::DispatchQueue::main()->async([weak, run, written, destination, workFolder, name] {
                auto me = weak.lock();
                std::error_code ec;
                const bool current = me && me->run_ == run;
                if (current) me->currentRequestId_.reset();
                if (!current || me->stopImporting_ || !written) {
                    fs::remove_all(workFolder, ec);
                    if (current && !me->stopImporting_) me->failed(name);
                    return;
                }
                auto item = FileItemIC::createNewFileItemICintoCatIC(me->catIC_, name, destination);
                if (!item || !item->setTitle(std::string())) {
                    fs::remove_all(workFolder, ec);
                    return me->failed(name);
                }
                me->commit(item, name, workFolder);
            });
        });
}

void ImportMediaManager::commit(const std::shared_ptr<ItemInterationController>& item, const std::string& name,
                                const std::optional<fs::path>& workFolder) {
    std::weak_ptr<ImportMediaManager> weak = shared_from_this();
    const auto run = run_;
    item->commitChangesWithChangeNotificationAsynch(true, [weak, run, item, name, workFolder](bool succeeded,
                                                                                            const std::string&) {
        // The commit moved the work copy into the store; what is left of it goes.
        std::error_code ec;
        if (workFolder) fs::remove_all(*workFolder, ec);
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
