#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/UIViewController.h"

namespace platform {
class NotificationObserver;
class UILabel;
class UIProgressView;
class UITextView;
}  // namespace platform

namespace kestrin {

// A waiting screen for the first download of a Dropbox store's items: the
// items of the app folder are counted off the main thread, each
// "DropboxItemDownloaded" moves the bar one item on, and the screen goes back
// when every item has arrived. Its back button is hidden, then shown again
// after 10 seconds so that the user can leave whatever happens. The
// presenter sets `cloudName` before the view loads. Main thread, except the
// notification, which may come from any thread.
class ImportingDropboxViewController : public platform::UIViewController {
public:
    static constexpr const char* kItemDownloadedNotification = "DropboxItemDownloaded";
    static constexpr const char* kTitleFormat = "Initialize %@ storage";
    static constexpr const char* kDetectedFormat = "Dropbox items were detected.";
    static constexpr const char* kDownloadingFormat = "The Dropbox items are downloading.";
    static constexpr const char* kPleaseWait = "Please wait";
    static constexpr double kBackButtonDelay = 10.0;

    // Counts the files below a folder of the app folder ("/" for all of it).
    using ItemCounter = std::function<int64_t(const std::string& folder)>;

    explicit ImportingDropboxViewController(ItemCounter counter);
    ~ImportingDropboxViewController() override;

    const std::string& cloudName() const { return cloudName_; }
    void setCloudName(std::string name) { cloudName_ = std::move(name); }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    // One item more has arrived (any thread).
    void updateProgressView();
    void showBackButton();

    const std::shared_ptr<platform::UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::UILabel>& subTitleLabel() const { return subTitleLabel_; }
    const std::shared_ptr<platform::UITextView>& waitTextView() const { return waitTextView_; }
    const std::shared_ptr<platform::UIProgressView>& progressView() const { return progressView_; }
    int64_t nbrRemoteItems() const { return nbrRemoteItems_; }
    int64_t nbrRemoteItemsDownloaded() const { return nbrRemoteItemsDownloaded_; }
    bool hideBack() const { return hideBack_; }
    // The count is known and the screen listens for downloads.
    bool isObserving() const { return observing_; }

private:
    void buildViews();

    ItemCounter counter_;
    std::string cloudName_;
    std::shared_ptr<platform::UILabel> titleLabel_;
    std::shared_ptr<platform::UILabel> subTitleLabel_;
    std::shared_ptr<platform::UITextView> waitTextView_;
    std::shared_ptr<platform::UIProgressView> progressView_;
    std::atomic<int64_t> nbrRemoteItems_{0};
    std::atomic<int64_t> nbrRemoteItemsDownloaded_{0};
    bool hideBack_ = false;
    bool observing_ = false;
    bool popped_ = false;
    std::shared_ptr<platform::NotificationObserver> observer_;
};

}  // namespace kestrin
