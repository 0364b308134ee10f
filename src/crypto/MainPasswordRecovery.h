#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/foundation/Bytes.h"

namespace kestrin {

// The two security questions that recover a forgotten main passcode, kept as
// three generic-password entries of the keychain service "Kestrin.Security":
// "keyFirstQuestion" (the first question, under the built-in question key),
// "keySecondQuestion" (the second question, under the text key
// "<answer 1>-<question 1>") and "keyPassword" (the passcode). The passcode
// is sealed with a key derived by PBKDF2 from "<answer 2>-<question 2>" and a
// random salt, with a check value so that a wrong answer gives nothing; an
// entry of the older form (the passcode under that text as a plain text key)
// is still read and rewritten in the sealed form on that read. Questions and
// answers are compared exactly (case and blanks count). Thread-safe.
class MainPasswordRecovery {
public:
    static constexpr const char* kService = "Kestrin.Security";
    static constexpr const char* kFirstQuestionAccount = "keyFirstQuestion";
    static constexpr const char* kSecondQuestionAccount = "keySecondQuestion";
    static constexpr const char* kPasswordAccount = "keyPassword";

    // The raw content of the three entries (absent ones as nothing), to put
    // them back when a later step of a change fails.
    using Snapshot = std::map<std::string, std::optional<platform::Bytes>>;

    // Writes all three entries. With a first question: the passcode, the
    // second and the first question, text keys cut to 32 characters. Without
    // one: the empty text into all three. NO when the keychain refused one.
    static bool saveEntries(const std::string& password, const std::string& question1, const std::string& answer1,
                            const std::string& question2, const std::string& answer2);
    // Whether the entries read back exactly what saveEntries was given.
    static bool verifyEntries(const std::string& password, const std::string& question1, const std::string& answer1,
                              const std::string& question2, const std::string& answer2);

    // One entry in the legacy text-key form: the value encrypted under the
    // text key, as Base64 text, replacing an existing entry. NO on refusal.
    static bool save(const std::string& value, const std::string& textKey, const std::string& index);
    // One entry in the legacy form, decrypted; nothing when it is absent or
    // empty or does not decrypt to valid UTF-8 under the key.
    static std::optional<std::string> getValueWithEncryptionKey(const std::string& textKey, const std::string& index);

    // The first question; nothing when none was saved.
    static std::optional<std::string> getFirstQuestion();
    // The second question when the first answer (with its question) fits;
    // the key is tried cut to 32 characters, then uncut.
    static std::optional<std::string> getSecondQuestionFromFirstQuestion(const std::string& question1,
                                                                         const std::string& answer1);
    // The passcode when the second answer (with its question) fits; nothing otherwise.
    static std::optional<std::string> getUserPasswordWithQuestion2(const std::string& question2,
                                                                   const std::string& answer2);

    static Snapshot snapshot();
    // Puts the entries back as the snapshot had them; NO when one could not be.
    static bool restore(const Snapshot& snapshot);

    // "<answer>-<question>", and that text cut to its first 32 characters
    // (UTF-16 units) when it is longer.
    static std::string textKey(const std::string& answer, const std::string& question);
    static std::string cutTextKey(const std::string& text);
};

}  // namespace kestrin
