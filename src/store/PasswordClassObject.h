#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrin {

class Vault;

// A password slot: the main passcode, the decoy code or the password of the
// current double-protected category. The login, set-up and security-question
// screens hold a slot only through this interface. Passcode types are the
// storyboard identifiers of the login screens (see PasswordTypes).
class PasswordClassObject {
public:
    // Posted (object: the slot) whenever a slot stores a passcode.
    static constexpr const char* kPasswordTypeChangedNotification = "passwordTypeChanged";

    virtual ~PasswordClassObject() = default;

    // Whether the passcode is the slot's passcode; changes nothing.
    virtual bool isPasswordGood(const std::optional<std::string>& password,
                                const std::optional<std::string>& passwordType) = 0;
    // The slot's login method, or nothing.
    virtual std::optional<std::string> passwordType() = 0;
    // What a set-up or a change of the passcode is given, as typed (referred
    // to, not copied, for the length of the call): the current passcode (a
    // change only), the new one and its type, the two security questions and
    // their answers.
    struct PasscodeEntry {
        const std::optional<std::string>& currentPassword;
        const std::optional<std::string>& newPassword;
        const std::optional<std::string>& passwordType;
        const std::string& question1;
        const std::string& answer1;
        const std::string& question2;
        const std::string& answer2;
    };

    // Replaces the passcode, its type and its questions; the current passcode
    // is checked first. Answers whether everything was replaced; on NO the
    // old passcode still opens what it opened (each slot's changePasscode).
    bool changeCurrentPassword(const std::optional<std::string>& currentPassword,
                               const std::optional<std::string>& newPassword,
                               const std::optional<std::string>& passwordType, const std::string& question1,
                               const std::string& answer1, const std::string& question2,
                               const std::string& answer2) {
        return changePasscode({currentPassword, newPassword, passwordType, question1, answer1, question2, answer2});
    }
    // The first set-up of the slot (each slot's setUpPasscode).
    bool setPasswordForTheFirstTime(const std::optional<std::string>& password,
                                    const std::optional<std::string>& passwordType, const std::string& question1,
                                    const std::string& answer1, const std::string& question2,
                                    const std::string& answer2) {
        return setUpPasscode({std::nullopt, password, passwordType, question1, answer1, question2, answer2});
    }
    // One step of the recovery: 1 the first question; 2 the second question
    // from the first question and its answer; 3 what the slot gives back from
    // the second question and its answer; any other step nothing.
    virtual std::optional<std::string> getSecurityQuestionWithPreviousQuestion(
        const std::string& previousQuestion, const std::string& previousAnswer, int64_t questionNumber) = 0;

protected:
    // A slot of `vault`; without one, of the app's vault (made when first needed).
    explicit PasswordClassObject(std::shared_ptr<Vault> vault = nullptr) : vault_(std::move(vault)) {}
    PasswordClassObject(const PasswordClassObject&) = default;
    PasswordClassObject& operator=(const PasswordClassObject&) = default;

    virtual bool changePasscode(const PasscodeEntry& entry) = 0;
    virtual bool setUpPasscode(const PasscodeEntry& entry) = 0;

    // The vault the slot works on.
    const std::shared_ptr<Vault>& vault();

private:
    std::shared_ptr<Vault> vault_;
};

}  // namespace kestrin
