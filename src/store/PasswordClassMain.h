#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "store/PasswordClassObject.h"

namespace kestrin {

// The main passcode. There is no stored passcode and no hash: the passcode is
// right exactly when its master key reads the main key file "keys". Stored
// with it: its type ("PASSWORD_TYPE"), the date of its last set-up or change
// ("LAST_CHANGED_PASSWORD") and the recovery entries of its two security
// questions (MainPasswordRecovery). Holds no state; main thread.
class PasswordClassMain : public PasswordClassObject {
public:
    static constexpr const char* kLastChangedPasswordKey = "LAST_CHANGED_PASSWORD";
    // Days between required changes, as text ("0": never); the settings' default is "0".
    static constexpr const char* kPasswordChangeFrequencyKey = "passwordChangeFrequency";
    // Context words and message of the critical errors.
    static constexpr const char* kFirstInstallationContext = "FirstInstallation";
    static constexpr const char* kSettingLoginControllerContext = "SettingLoginController";
    static constexpr const char* kPasswordNotValidMessage = "Password is not valid";

    // What a set-up or change tells the parts of the app above the stores:
    // the action extension's shared preferences, the Touch ID copy of the
    // passcode and the notice that the decoy safe went off. Every default is empty.
    class Environment {
    public:
        virtual ~Environment() = default;
        // The type and the device identifier for the action extension.
        virtual void publishPasswordTypeAndDeviceID(const std::string& /*passwordType*/,
                                                    const std::string& /*deviceID*/) {}
        // The passcode changed: the Touch ID copy is replaced (or just removed
        // when Touch ID is off or unavailable).
        virtual void passwordDidChange(const std::string& /*newPassword*/) {}
        // The type changed while the decoy safe was on: it is now off until
        // its code is defined again ("Notice").
        virtual void decoySafeWasTurnedOff() {}
    };
    // Installs the environment (null: none).
    static void setEnvironment(std::shared_ptr<Environment> environment);

    // The main passcode of `vault` (of the app's when none is given).
    explicit PasswordClassMain(std::shared_ptr<Vault> vault = nullptr) : PasswordClassObject(std::move(vault)) {}

    // ---- PasswordClassObject ----
    // Whether the passcode of that type reads at least one key from "keys"
    // (the legacy check while the key file awaits its upgrade).
    bool isPasswordGood(const std::optional<std::string>& password,
                        const std::optional<std::string>& passwordType) override;
    // "PASSWORD_TYPE" ("WheelController" read as "LongPasswordController"); nothing when none is set.
    std::optional<std::string> passwordType() override;
    // 1: the first question; 2: the second; 3: the passcode.
    std::optional<std::string> getSecurityQuestionWithPreviousQuestion(const std::string& previousQuestion,
                                                                       const std::string& previousAnswer,
                                                                       int64_t questionNumber) override;

    // ---- Steps, also usable alone ----
    // Creates "keys" with one new data key for this device under the master
    // key of the passcode and the stored type. Refuses an existing key file
    // and reports a write failure ("FirstInstallation"); answers whether the
    // file was written.
    bool createFirstRandomKeyWithPassword(const std::optional<std::string>& password);
    // The key-file part of a change (see changeCurrentPassword), without the
    // environment, the temporary keys and the new login.
    bool changePassword(const std::optional<std::string>& currentPassword,
                        const std::optional<std::string>& newPassword, const std::optional<std::string>& passwordType,
                        const std::string& question1, const std::string& answer1, const std::string& question2,
                        const std::string& answer2);
    // The recovery entries, the type and the date; posts "passwordTypeChanged".
    // Answers whether the keychain took the entries.
    bool saveUserPassword(const std::optional<std::string>& password, const std::optional<std::string>& passwordType,
                          const std::string& question1, const std::string& answer1, const std::string& question2,
                          const std::string& answer2);
    bool save(const std::string& value, const std::string& encryptionKey, const std::string& index);
    std::optional<std::string> getValueWithEncryptionKey(const std::string& encryptionKey, const std::string& index);
    std::optional<std::string> getFirstQuestion();
    std::optional<std::string> getSecondQuestionFromFirstQuestion(const std::string& question1,
                                                                  const std::string& answer1);
    std::optional<std::string> getUserPasswordWithQuestion2(const std::string& question2, const std::string& answer2);

    // "LAST_CHANGED_PASSWORD" as stored (null when none).
    platform::Value getPasswordStamp();
    bool isPasswordExpired();
    // Never with a frequency of "0"; always without a stamp; never for a stamp
    // that is not a date; otherwise when the whole days since the stamp exceed
    // the frequency.
    static bool isPasswordWithStampExpired(const platform::Value& stamp);
    // Whether the main key file exists.
    bool isPasswordAlreadySetup();

    // The error of a refused first set-up over an existing key file.
    static platform::Error errorKeyFileAlreadyExists(const std::string& path);

protected:
    // ---- PasswordClassObject ----
    // Checks the current passcode ("Password is not valid" otherwise, also for
    // an empty new one); writes and verifies the recovery entries; re-keys
    // "keys" from the old to the new master key (a failure puts the earlier
    // recovery entries back, reports "SettingLoginController" and answers NO:
    // the old passcode still opens the vault); stores the type and the date;
    // moves every synchronised store to the new passcode; turns the decoy safe
    // off when its type differs; tells the environment; regenerates the
    // temporary keys of the cloud kinds and, when the vault was unlocked,
    // logs in again with the new passcode.
    bool changePasscode(const PasscodeEntry& entry) override;
    // Refuses (critical error "FirstInstallation", nothing changed) when a key
    // file "keys" exists: a vault is never replaced by a set-up. Otherwise
    // creates "keys" first, then stores the recovery entries, the type and the
    // date, tells the environment and gives the decoy slot the same type. A
    // failure (reported under "FirstInstallation") leaves neither a key file
    // nor a type, so the set-up can be tried again. The set-up does not log in.
    bool setUpPasscode(const PasscodeEntry& entry) override;
};

}  // namespace kestrin
