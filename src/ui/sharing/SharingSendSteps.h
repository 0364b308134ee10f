#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/sharing/SharingFlowServices.h"

namespace platform {
class NotificationObserver;
class UIAlertController;
}  // namespace platform

class AdvancedTableViewController;

namespace kestrin {

// The steps of a send that the sending form and the options screen share:
// the user-default keys and notifications of the flow, the access key and
// the mail body. Main thread.
class SharingSendSteps {
public:
    static constexpr const char* kCustomMessageKey = "sharingItemsCustomMessage";
    static constexpr const char* kNotifyMeKey = "sharingItemsNotifyMe";

    static constexpr const char* kCloseActivityView = "closeActivityView";
    static constexpr const char* kStartItemSharing = "startItemSharing";
    static constexpr const char* kEndItemSharing = "endItemSharing";
    static constexpr const char* kConditionChanged = "sendSharingItemsConditionChanged";

    explicit SharingSendSteps(std::shared_ptr<const SharingFlowServices> services);

    // Six characters "0" to "9", each drawn uniformly.
    std::string makeAccessKey() const;
    // The body for the stored security level, sender name and period.
    std::string mailBody(const std::string& message, const std::string& accessKey) const;
    int64_t securityLevel() const;
    // The stored sender mail; nullopt when none or empty.
    std::optional<std::string> senderMail() const;
    bool notifyMe() const;
    // The flow's notification, with a nil object.
    static void post(const char* name);

    // Starts a send from the screen: its cancel button goes, its progress bar
    // shows (fed by the send, the screen held weakly), a new key is made,
    // "startItemSharing" posted and the mail body composed. Answers the key.
    std::string startSend(const std::shared_ptr<AdvancedTableViewController>& screen,
                          const std::vector<std::string>& mails, const SharingFlowServices::Items& items,
                          const std::string& message) const;
    // Observes the send's outcome until the tokens go: the success with the
    // key the service used (nullptr when it gave none), the failure.
    static std::vector<std::shared_ptr<platform::NotificationObserver>> observeOutcome(
        std::function<void(const std::string* key)> success, std::function<void()> failure);
    // "Items successfully shared"; its "OK" closes the flow and ends the sharing.
    static std::shared_ptr<platform::UIAlertController> successAlert();

    const SharingFlowServices& services() const { return *services_; }

private:
    std::shared_ptr<const SharingFlowServices> services_;
};

}  // namespace kestrin
