#pragma once

#include <functional>
#include <optional>
#include <string>

#include "store/PasswordClassObject.h"

namespace kestrin {

// The decoy code, which opens the decoy vault "FileContextFake" with its own
// key file "fakekeys". The code is kept only as a salted verifier
// (DecoyCodeVerifier): it can be tested but never read back, so a change of
// the code needs the current code from the user. The decoy safe has no
// security questions. State: "FAKE_PASSWORD_AVAILABLE", "FAKE_PASSWORD_TYPE",
// the verifier and "fakekeys". Holds no state itself; main thread.
class PasswordClassFake : public PasswordClassObject {
public:
    static constexpr const char* kFakePasswordAvailableKey = "FAKE_PASSWORD_AVAILABLE";
    static constexpr const char* kFakePasswordTypeKey = "FAKE_PASSWORD_TYPE";
    // Context word of the critical errors of the set-up.
    static constexpr const char* kDecoySafeContext = "Decoy Safe";

    using Completion = std::function<void(bool)>;

    // The decoy code of `vault` (of the app's when none is given).
    explicit PasswordClassFake(std::shared_ptr<Vault> vault = nullptr) : PasswordClassObject(std::move(vault)) {}

    // ---- PasswordClassObject ----
    // Whether the code is the decoy code (the type plays no part); NO when none is set.
    bool isPasswordGood(const std::optional<std::string>& password,
                        const std::optional<std::string>& passwordType) override;
    std::optional<std::string> passwordType() override;
    // Always nothing.
    std::optional<std::string> getSecurityQuestionWithPreviousQuestion(const std::string& previousQuestion,
                                                                       const std::string& previousAnswer,
                                                                       int64_t questionNumber) override;

    bool isFakeSafeAvailable();
    // Writes and flushes "FAKE_PASSWORD_AVAILABLE".
    void setFakeSafeAvailable(bool available);
    std::optional<std::string> getFakeSafePasswordCodeType();
    // Writes "FAKE_PASSWORD_TYPE" (nothing removes it).
    void setFakeSafePasswordCodeType(const std::optional<std::string>& passwordType);
    // Whether a decoy code is kept.
    bool hasFakeSafePasswordCode();
    // Keeps the verifier of the code (nothing forgets it).
    void setFakeSafePasswordCode(const std::optional<std::string>& code);
    // The code, then the type, then the decoy safe on.
    void activateDecoySafeWithPassword(const std::optional<std::string>& code,
                                       const std::optional<std::string>& passwordType);
    // Removes the decoy store's files, then "fakekeys", the code and the type,
    // and turns the decoy safe off; the completion (when given) gets the
    // removal's result. Without an open decoy store: NO and nothing changes.
    void removeAssociatedContextWithCompletion(const Completion& completion);

protected:
    // ---- PasswordClassObject ----
    // Re-keys "fakekeys" from the master key of the old code (with the stored
    // decoy type) to that of the new code (with the given type, the main type
    // when none); on success keeps the new code and type and turns the decoy
    // safe on. A wrong old code answers NO and changes nothing. The questions
    // play no part.
    bool changePasscode(const PasscodeEntry& entry) override;
    // Writes "fakekeys" with one new data key for this device under the
    // master key of the code and type, gives the decoy store its default
    // categories and keeps the code and type. Refuses (critical error "Decoy
    // Safe", nothing changed) when "fakekeys" exists: re-key it through the
    // change instead. A write failure is reported the same way. The questions
    // play no part.
    bool setUpPasscode(const PasscodeEntry& entry) override;
};

}  // namespace kestrin
