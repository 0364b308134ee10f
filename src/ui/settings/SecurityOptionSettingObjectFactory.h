#pragma once

#include <memory>
#include <optional>

#include "ui/settings/SettingObjectSection.h"

namespace kestrin {

class SettingObject;

// The rows of the security options: Touch ID (when the device has it), the
// activity tracker, the idle and background lock delays, the clipboard
// clearing, the password-change reminder, auto-destruction, the encryption
// settings and the return to the default security settings. The rows read
// the stored values when made. Main thread.
class SecurityOptionSettingObjectFactory {
public:
    static std::vector<SettingObjectSection> availableSecurityOption();

    // Null without Touch ID on the device.
    static std::optional<SettingObjectSection> touchIDSection();
    static SettingObjectSection withingsActiviteSection();
    static SettingObjectSection lockKestrinSection();
    static SettingObjectSection securityPolicySection();
    static SettingObjectSection selfDestructionSection();
    static SettingObjectSection encryptionSection();
    static SettingObjectSection restoreDefaultsSection();

    static std::shared_ptr<SettingObject> objectTouchID();
    static std::shared_ptr<SettingObject> objectWithingsActivite();
    static std::shared_ptr<SettingObject> objectAutoLock();
    static std::shared_ptr<SettingObject> objectGracePeriod();
    static std::shared_ptr<SettingObject> objectClipboard();
    static std::shared_ptr<SettingObject> objectPasswordChangePolicy();
    static std::shared_ptr<SettingObject> objectSelfDestruction();
    static std::shared_ptr<SettingObject> objectEncryptionOption();
    static std::shared_ptr<SettingObject> objectRestoreDefaults();

    // What a lock-delay row reads: the tracker's explanation while one is
    // paired; else the label of the stored seconds, after "After" unless it
    // is "0" ("Never" for the idle lock, "Immediately" for the grace period).
    static std::string lockDelayDescription(const char* key, bool neverOption);
};

}  // namespace kestrin
