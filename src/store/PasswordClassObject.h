#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestrin {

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
    // Replaces the passcode, its type and its questions; the current passcode
    // is checked first. Answers whether everything was replaced; on NO the
    // old passcode still opens what it opened.
    virtual bool changeCurrentPassword(const std::optional<std::string>& currentPassword,
                                       const std::optional<std::string>& newPassword,
                                       const std::optional<std::string>& passwordType, const std::string& question1,
                                       const std::string& answer1, const std::string& question2,
                                       const std::string& answer2) = 0;
    // The first set-up of the slot.
    virtual bool setPasswordForTheFirstTime(const std::optional<std::string>& password,
                                            const std::optional<std::string>& passwordType,
                                            const std::string& question1, const std::string& answer1,
                                            const std::string& question2, const std::string& answer2) = 0;
    // One step of the recovery: 1 the first question; 2 the second question
    // from the first question and its answer; 3 what the slot gives back from
    // the second question and its answer; any other step nothing.
    virtual std::optional<std::string> getSecurityQuestionWithPreviousQuestion(
        const std::string& previousQuestion, const std::string& previousAnswer, int64_t questionNumber) = 0;
};

}  // namespace kestrin
