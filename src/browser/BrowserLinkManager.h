#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "items/ItemURLOpening.h"

namespace platform {
class NSUserDefaults;
}

namespace kestrin {

// The user's choice of what goes to the clipboard when an item's address is
// opened outside the app ("copyOption", "copyOptionOnURLOpening" in the
// standard defaults), and that copy; the item model reaches it as its
// ItemURLOpening. Main thread.
class BrowserLinkManager : public ItemURLOpening {
public:
    static constexpr const char* kCopyOptionKey = "copyOption";
    static constexpr const char* kCopyOptionOnURLOpeningKey = "copyOptionOnURLOpening";
    static constexpr const char* kPassCopy = "passCopy";
    static constexpr const char* kLoginCopy = "loginCopy";

    struct Option {
        std::string description;  // localised
        std::string value;
    };
    using CopyToPasteboard = std::function<void(const std::string&)>;

    // The settings come from `defaults`; copies go through `copy` (the
    // pasteboard manager, which also clears them later).
    BrowserLinkManager(std::shared_ptr<platform::NSUserDefaults> defaults, CopyToPasteboard copy);
    // The app's one manager, over the standard defaults and the pasteboard manager.
    static std::shared_ptr<BrowserLinkManager> sharedInstance();
    // Registers the shared manager with the item model. Called at start-up.
    static void install();

    bool isCopyOptionActivated() const;
    void setIsCopyOptionActivated(bool on);
    std::string copyOptionOnURLOpening() const;
    void setCopyOptionOnURLOpening(const std::string& option);
    // Login first, then Password.
    static std::vector<Option> openURLWithCopyOptionAvailable();
    // Index of the current option in the list; -1 when it is none of them.
    int copyOptionOnURLOpeningIndex() const;
    void setCopyOptionOnURLOpeningIndex(int index);
    // With the copy option on, copies the password ("passCopy") or the login;
    // the address is not opened here.
    void openURL(const std::string& url, const std::string& password, const std::string& login) const override;

private:
    std::shared_ptr<platform::NSUserDefaults> defaults_;
    CopyToPasteboard copy_;
};

}  // namespace kestrin
