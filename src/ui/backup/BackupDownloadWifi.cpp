/*
 * Runs the shared Wi-Fi screen in download mode and ties the server's life to the screen's
 * visibility. The Done button, the view's disappearance and the app's move to the background each
 * end in stopServer.
 */
#include "ui/backup/BackupDownloadWifi.h"

#include "backup/http/WifiManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationItem.h"

namespace kestrin {

BackupDownloadWifi::BackupDownloadWifi() : BackupWifi(WifiManager::DownloadMode) {}

void BackupDownloadWifi::viewDidLoad() {
    BackupWifi::viewDidLoad();
    setTitle(std::string("Wi-Fi"));
    std::weak_ptr<BackupDownloadWifi> weak = sharedAs<BackupDownloadWifi>();
    auto done = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Done);
    done->setTargetAction(weak, "DismissPressed:", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->DismissPressed();
    });
    navigationItem()->setRightBarButtonItem(done);
}

void BackupDownloadWifi::viewDidAppear(bool animated) {
    BackupWifi::viewDidAppear(animated);
    std::weak_ptr<BackupDownloadWifi> weak = sharedAs<BackupDownloadWifi>();
    // With no queue given, the block runs at once on the thread that posts the notification. It
    // holds the screen weakly, so the observer doesn't keep it alive.
    observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        platform::UIApplicationDidEnterBackgroundNotification, nullptr, [weak](const platform::NSNotification&) {
            auto me = weak.lock();
            if (!me) return;
            me->stopServer();
            me->dismissViewControllerAnimated(false);
        });
}

// Dismissing with Done stops the server first and then brings control here, so stopServer must
// tolerate being called twice in a row.
void BackupDownloadWifi::viewWillDisappear(bool animated) {
    BackupWifi::viewWillDisappear(animated);
    stopServer();
}

void BackupDownloadWifi::DismissPressed() {
    stopServer();
    dismissViewControllerAnimated(true);
}

// Other sections get no text, here and in the footer below.
std::optional<std::string> BackupDownloadWifi::titleForHeaderOfContent(platform::UITableView&, long section) {
    return section == 0 ? std::optional<std::string>(kReadyHeader) : std::nullopt;
}

std::optional<std::string> BackupDownloadWifi::titleForFooterOfContent(platform::UITableView&, long section) {
    return section == 0 ? std::optional<std::string>(kKeepOpenFooter) : std::nullopt;
}

}  // namespace kestrin
