/*
 * Gathers what a sending screen needs to start a send and to hear how it ended. startSend() makes
 * the key, composes the body around it and hands both to the send service, while the result comes
 * back separately through the notifications that observeOutcome() listens to. A screen should
 * therefore be observing before it calls startSend(). The only state is the shared set of
 * services; stored settings are read again from the user defaults at each call.
 */
#include "ui/sharing/SharingSendSteps.h"

#include "ZMExtensions/ZMRandom.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UINavigationItem.h"
#include "sharing/SharingAvailableTimeManager.h"
#include "sharing/SharingItems.h"
#include "sharing/SharingMailBody.h"
#include "ui/common/AdvancedTableViewController.h"
#include "ui/common/UIWindow+Utils.h"

namespace kestrin {

// The services pointer must not be null, as the methods dereference it unchecked. Its members
// makeAccessKey, defaults, periods and send may be empty and are tested before use.
SharingSendSteps::SharingSendSteps(std::shared_ptr<const SharingFlowServices> services)
    : services_(std::move(services)) {}

std::string SharingSendSteps::makeAccessKey() const {
    if (services_->makeAccessKey) return services_->makeAccessKey();
    std::string key;
    // Each draw is below 10 and so adds exactly one character, and leading zeros survive because
    // the key is text: draws 0, 4, 7, 0, 1, 9 give "047019".
    for (int i = 0; i < 6; ++i) key += std::to_string(zm::ZMRandom::drawBelow(10));
    return key;
}

int64_t SharingSendSteps::securityLevel() const {
    const auto& defaults = services_->defaults;
    // Without defaults the level is 0, the value for which the sending form skips the access-code
    // screen.
    return defaults ? defaults->integerForKey(SharingItems::kSecurityLevelKey) : 0;
}

std::optional<std::string> SharingSendSteps::senderMail() const {
    const auto& defaults = services_->defaults;
    auto mail = defaults ? defaults->stringForKey(SharingItems::kSenderMailKey) : std::nullopt;
    if (mail && mail->empty()) return std::nullopt;
    return mail;
}

bool SharingSendSteps::notifyMe() const {
    return services_->defaults && services_->defaults->boolForKey(kNotifyMeKey);
}

std::string SharingSendSteps::mailBody(const std::string& message, const std::string& accessKey) const {
    SharingMailBody::Content content;
    content.message = message;
    content.securityLevel = securityLevel();
    content.accessKey = accessKey;
    if (services_->defaults) content.senderName = services_->defaults->stringForKey(SharingItems::kSenderNameKey).value_or("");
    // With no period manager or no current period, the title keeps the default value of Content.
    if (services_->periods)
        if (auto period = services_->periods->currentSharingAvailableTimeManagerObject()) content.periodTitle = period->title;
    return SharingMailBody::compose(content);
}

void SharingSendSteps::post(const char* name) {
    platform::NSNotificationCenter::defaultCenter().postNotificationName(name);
}

std::string SharingSendSteps::startSend(const std::shared_ptr<AdvancedTableViewController>& screen,
                                        const std::vector<std::string>& mails,
                                        const SharingFlowServices::Items& items, const std::string& message) const {
    screen->navigationItem()->setLeftBarButtonItem(nullptr);
    screen->initProgressBar();
    // The key has to exist before mailBody() runs, because the body is composed with it and the
    // service must get the same one.
    const auto key = makeAccessKey();
    post(kStartItemSharing);
    const auto body = mailBody(message, key);
    std::weak_ptr<AdvancedTableViewController> weak = screen;
    // With no send service nothing is sent, yet the key is still returned and the screen keeps its
    // progress bar.
    if (services_->send)
        services_->send(mails, items, key, body, [weak](double progress) {
            if (auto shown = weak.lock()) shown->setProgress(progress);
        });
    return key;
}

std::vector<std::shared_ptr<platform::NotificationObserver>> SharingSendSteps::observeOutcome(
    std::function<void(const std::string* key)> success, std::function<void()> failure) {
    auto& center = platform::NSNotificationCenter::defaultCenter();
    return {center.addObserverForName(SharingItems::kItemsSuccessfullyShared, nullptr,
                                      [success = std::move(success)](const platform::NSNotification& note) {
                                          // The cast is unchecked, so whoever posts this
                                          // notification must pass a std::string or null as its
                                          // object. Only the pointer is handed on; a receiver that
                                          // wants to keep the key copies it.
                                          success(static_cast<const std::string*>(note.object));
                                      }),
            center.addObserverForName(SharingItems::kErrorWhileSharingItems, nullptr,
                                      [failure = std::move(failure)](const platform::NSNotification&) { failure(); })};
}

std::shared_ptr<platform::UIAlertController> SharingSendSteps::successAlert() {
    return Utils::informationAlert(platform::NSLocalizedString("Secured Sharing"),
                                   platform::NSLocalizedString("Items successfully shared"), [] {
                                       post(kCloseActivityView);
                                       post(kEndItemSharing);
                                   });
}

}  // namespace kestrin
