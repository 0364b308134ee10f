#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class NSUserDefaults;
}  // namespace platform

namespace kestrin {

class HTAutocompleteContact;
class ItemInterationController;
class PasteBaordManager;
class SharingAvailableTimeManager;

// What the screens of secured sharing work with: the sharing service's
// checks and send, the stored settings, the address-book completion, the
// pasteboard and the availability periods. Made once by the app.
struct SharingFlowServices {
    using Items = std::vector<std::shared_ptr<ItemInterationController>>;

    // The valid recipients without repeats, or nullopt after the service's alert.
    std::function<std::optional<std::vector<std::string>>(const std::vector<std::string>& receivers,
                                                          const std::optional<std::string>& senderMail, bool notify)>
        checkReceiversMails;
    // Starts a send; the outcome comes as "itemsSuccessfullyShared" (object:
    // the access key) or "errorWhileSharingItems".
    std::function<void(const std::vector<std::string>& mails, const Items& items, const std::string& accessKey,
                       const std::string& body, std::function<void(double)> progress)>
        send;
    // A new access key; six random digits when empty.
    std::function<std::string()> makeAccessKey;
    std::shared_ptr<platform::NSUserDefaults> defaults;
    std::shared_ptr<SharingAvailableTimeManager> periods;
    std::shared_ptr<HTAutocompleteContact> contacts;
    std::shared_ptr<PasteBaordManager> pasteBoard;
};

}  // namespace kestrin
