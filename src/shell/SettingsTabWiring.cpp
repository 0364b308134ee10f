/*
 * Fills the slots of the shared SettingsTabLinks with functions that make the shell's screens or
 * forward to its managers. Screens and mail composers are made anew at each call, while a single
 * key record manager, made in install(), serves the iCloud lookups. Running install() again
 * replaces the functions and that manager.
 */
#include "shell/SettingsTabWiring.h"

#include <optional>

#include "platform/foundation/Value.h"
#include "platform/uikit/MFMailComposeViewController.h"
#include "store/EncFileManagement.h"
#include "sync/icloud-dropbox/iCloudSynchronisationManager.h"
#include "ui/settings/SettingsTabLinks.h"
#include "ui/settings/StatisticViewController.h"
#include "shell/AboutController.h"
#include "shell/ErrorManagementIOSonly.h"
#include "shell/FeedbackMail.h"
#include "shell/NavigationControllerInSplitView.h"
#include "shell/RemoteMessagingManager.h"
#include "shell/SupportWebViewController.h"

namespace kestrin {

namespace {

// What the key detail shows of an older iCloud key record: never the key.
SettingKeyDetailViewController::ICloudKeyRecord shownKeyRecord(const platform::Value& record) {
    SettingKeyDetailViewController::ICloudKeyRecord shown;
    // A date that is missing or of another kind leaves lastUpdated at its initial value.
    if (const auto* updated = record[iCloudSynchronisationManager::kLastUpdatedKey].date())
        shown.lastUpdated = *updated;
    shown.deviceDescription = record[iCloudSynchronisationManager::kDeviceDescriptionKey].stringOr();
    shown.deviceType = record[iCloudSynchronisationManager::kDeviceTypeKey].stringOr();
    return shown;
}

}  // namespace

void SettingsTabWiring::install() {
    const auto links = SettingsTabLinks::sharedInstance();
    links->makeAboutScreen = [] {
        // The statistics screen is passed as a function that makes it, so it is not built along
        // with the About screen's arguments.
        return std::make_shared<AboutController>([] { return std::make_shared<StatisticViewController>(); });
    };
    links->makeWebPageScreen = [](const std::string& address) -> std::shared_ptr<platform::UIViewController> {
        auto page = std::make_shared<SupportWebViewController>();
        page->setWebURL(address);
        return page;
    };
    links->isRemoteMessageUnread = [] { return RemoteMessagingManager::isARemainingNotificationThere(); };
    links->cleanRemoteNotification = [] { RemoteMessagingManager::cleanNotification(); };
    links->makeDetailNavigationController = [](const std::shared_ptr<platform::UIViewController>& root) {
        return std::make_shared<NavigationControllerInSplitView>(root);
    };
    // The facts are gathered when the mail is made, not at install time, so the body describes the
    // app at that moment. The last argument of setMessageBody marks the body as HTML.
    links->makeFeedbackMail = [] {
        auto composer = std::make_shared<platform::MFMailComposeViewController>();
        composer->setSubject(FeedbackMail::subject());
        composer->setToRecipients({FeedbackMail::kFeedbackAddress});
        composer->setMessageBody(FeedbackMail::htmlBody(FeedbackMail::currentFacts()), true);
        return composer;
    };
    links->displayErrorNoMailAvailable = [] { ErrorManagementIOSonly::displayErrorNoMailAvailable(); };
    // The key detail reads the device's older key record in the iCloud container.
    auto keyRecords = std::make_shared<iCloudSynchronisationManager>([] { return EncFileManagement::diriCloudKey(); });
    // The function shares ownership of the manager, which therefore outlives install() and lasts
    // as long as the slot holds this function.
    links->fetchICloudKeyRecord = [keyRecords](const std::string& deviceID,
                                               SettingKeyDetailViewController::ICloudKeyRecordAnswer answer) {
        // The answer moves into the callback, which may run after this call has returned.
        keyRecords->getEncryptedKeyObjectFromiCloudForDeviceID(
            deviceID, [answer = std::move(answer)](bool found, std::optional<platform::Value> record) {
                if (!answer) return;
                // Found but without a record counts as not found: the key detail gets nullopt in
                // both cases.
                if (!found || !record) return answer(std::nullopt);
                answer(shownKeyRecord(*record));
            });
    };
}

}  // namespace kestrin
