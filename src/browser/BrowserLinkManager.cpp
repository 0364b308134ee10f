/*
 * Stores which credential to copy when an address is opened, and performs that copy. Both settings
 * are read from the defaults at each call, so a change applies to the next opening without any
 * notification. The copy itself goes through an injected function, and the shared instance wires
 * that to the pasteboard manager. Without defaults, reads give off and "passCopy", and writes do
 * nothing.
 */
#include "browser/BrowserLinkManager.h"

#include <mutex>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "settings/PasteBaordManager.h"

namespace kestrin {

BrowserLinkManager::BrowserLinkManager(std::shared_ptr<platform::NSUserDefaults> defaults, CopyToPasteboard copy)
    : defaults_(std::move(defaults)), copy_(std::move(copy)) {}

std::shared_ptr<BrowserLinkManager> BrowserLinkManager::sharedInstance() {
    static std::mutex mutex;
    static std::shared_ptr<BrowserLinkManager> shared;
    // The lock covers both the test and the creation, so concurrent first calls still get one
    // instance.
    std::lock_guard lock(mutex);
    if (!shared) {
        shared = std::make_shared<BrowserLinkManager>(platform::NSUserDefaults::standardUserDefaults(),
                                                      [](const std::string& text) {
                                                          // The pasteboard manager is fetched at each copy
                                                          // rather than captured, and a null one means nothing
                                                          // is copied.
                                                          if (auto board = PasteBaordManager::sharedInstance())
                                                              board->setContentIntoPasteBoard(text);
                                                      });
    }
    return shared;
}

void BrowserLinkManager::install() { ItemURLOpening::setShared(sharedInstance()); }

bool BrowserLinkManager::isCopyOptionActivated() const { return defaults_ && defaults_->boolForKey(kCopyOptionKey); }

void BrowserLinkManager::setIsCopyOptionActivated(bool on) {
    if (defaults_) defaults_->setBool(on, kCopyOptionKey);
}

std::string BrowserLinkManager::copyOptionOnURLOpening() const {
    return defaults_ ? defaults_->stringForKey(kCopyOptionOnURLOpeningKey).value_or(kPassCopy) : kPassCopy;
}

void BrowserLinkManager::setCopyOptionOnURLOpening(const std::string& option) {
    if (defaults_) defaults_->setObject(platform::Value(option), kCopyOptionOnURLOpeningKey);
}

std::vector<BrowserLinkManager::Option> BrowserLinkManager::openURLWithCopyOptionAvailable() {
    // The order fixes the indexes used by the two methods below: 0 is the login, 1 the password.
    return {{platform::NSLocalizedString("Login"), kLoginCopy}, {platform::NSLocalizedString("Password"), kPassCopy}};
}

int BrowserLinkManager::copyOptionOnURLOpeningIndex() const {
    const auto options = openURLWithCopyOptionAvailable();
    const std::string current = copyOptionOnURLOpening();
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i].value == current) return static_cast<int>(i);
    return -1;
}

void BrowserLinkManager::setCopyOptionOnURLOpeningIndex(int index) {
    const auto options = openURLWithCopyOptionAvailable();
    // An index outside the list, including the -1 the getter gives for an unknown value, leaves
    // the stored option as it was.
    if (index < 0 || index >= static_cast<int>(options.size())) return;
    setCopyOptionOnURLOpening(options[static_cast<size_t>(index)].value);
}

void BrowserLinkManager::openURL(const std::string&, const std::string& password, const std::string& login) const {
    if (!isCopyOptionActivated() || !copy_) return;
    // Only the exact value "passCopy" selects the password; every other stored value copies the
    // login.
    copy_(copyOptionOnURLOpening() == kPassCopy ? password : login);
}

}  // namespace kestrin
