#include "shell/SettingsTabWiring.h"

#include "platform/uikit/MFMailComposeViewController.h"
#include "ui/settings/SettingsTabLinks.h"
#include "ui/settings/StatisticViewController.h"
#include "shell/AboutController.h"
#include "shell/ErrorManagementIOSonly.h"
#include "shell/FeedbackMail.h"
#include "shell/NavigationControllerInSplitView.h"
#include "shell/RemoteMessagingManager.h"
#include "shell/SupportWebViewController.h"

namespace kestrin {

void SettingsTabWiring::install() {
    const auto links = SettingsTabLinks::sharedInstance();
    links->makeAboutScreen = [] {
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
    links->makeFeedbackMail = [] {
        auto composer = std::make_shared<platform::MFMailComposeViewController>();
        composer->setSubject(FeedbackMail::subject());
        composer->setToRecipients({FeedbackMail::kFeedbackAddress});
        composer->setMessageBody(FeedbackMail::htmlBody(FeedbackMail::currentFacts()), true);
        return composer;
    };
    links->displayErrorNoMailAvailable = [] { ErrorManagementIOSonly::displayErrorNoMailAvailable(); };
}

}  // namespace kestrin
