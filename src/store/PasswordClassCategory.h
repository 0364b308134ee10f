#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Date.h"
#include "store/PasswordClassObject.h"

namespace kestrin {

class CATEGORY;
class EncFileManagement;

// The password of a double-protected category. It gates the category's
// screens only: it derives no key. Its values live in the category record,
// sealed for the device name "RXDJ-CTH" (the built-in configuration key), so
// they travel with the category to every store and device: the MD5 digest of
// the password ("ENC_PASSWORD", 32 upper-case hexadecimal characters), its
// type, the two questions and answers, and the date of the last change. Only
// the digest is kept, so recovery through the questions yields the digest,
// which proves the answers and lets the user choose a new password.
//
// The slot works on the current category (the one the item model made
// current); only the operations taking a category work on another. Holds no
// state; main thread.
class PasswordClassCategory : public PasswordClassObject {
public:
    // What the slot needs of a category; the item model's category
    // interaction controller provides it.
    class Category {
    public:
        virtual ~Category() = default;
        // The category's record in its store (null when unavailable).
        virtual std::shared_ptr<CATEGORY> categoryRecord() const = 0;
        // Marks the category changed, content included.
        virtual void changesOccuredImpactingCatContent(bool impactingContent) = 0;
        // Counts the category as opened when the password is good; answers that.
        virtual bool authenticatePassword(const std::string& password) = 0;
        // Writes the category file, saves the store and hands the change to
        // its synchronisation; answers whether that succeeded.
        virtual bool commitChangesWithChangeNotification(bool notify) = 0;
    };
    using CurrentCategoryProvider = std::function<std::shared_ptr<Category>()>;

    // The category password of `vault` (of the app's when none is given).
    explicit PasswordClassCategory(std::shared_ptr<Vault> vault = nullptr) : PasswordClassObject(std::move(vault)) {}

    // Where the slot finds the current category (null: none is current).
    static void setCurrentCategoryProvider(CurrentCategoryProvider provider);
    static std::shared_ptr<Category> currentCategory();

    // The rule every check of a category password follows: NO while the vault
    // is locked, otherwise whether the stored digest is the password's digest
    // (opened by `files`, those of the record's vault).
    static bool isPasswordGoodForRecord(const EncFileManagement& files, const CATEGORY& record,
                                        const std::optional<std::string>& password);
    // The stored digest opened for the device name, or nothing.
    static std::optional<std::string> passwordImageForRecord(const EncFileManagement& files, const CATEGORY& record,
                                                             const std::string& key);

    // ---- PasswordClassObject (on the current category) ----
    // The type plays no part.
    bool isPasswordGood(const std::optional<std::string>& password,
                        const std::optional<std::string>& passwordType) override;
    // The stored type; "LongPasswordController" when none or "WheelController".
    std::optional<std::string> passwordType() override;
    // 1: the first question; 2: the second when the first answer is exactly
    // the stored one; 3: the digest when the second answer is exactly the stored one.
    std::optional<std::string> getSecurityQuestionWithPreviousQuestion(const std::string& previousQuestion,
                                                                       const std::string& previousAnswer,
                                                                       int64_t questionNumber) override;

    // Writes the digest, the type, the answers and questions and the date
    // into the current category, marks it changed and posts
    // "passwordTypeChanged" (also when no category is current, then storing
    // nothing). Answers whether a category was current and a password given.
    bool saveUserPassword(const std::optional<std::string>& password, const std::optional<std::string>& passwordType,
                          const std::string& question1, const std::string& answer1, const std::string& question2,
                          const std::string& answer2);
    std::optional<std::string> getFirstSecurityQuestionWithKey(const std::string& key);
    // The question is not compared.
    std::optional<std::string> getSecondQuestionFromFirstQuestion(const std::string& question1,
                                                                  const std::string& answer1);
    std::optional<std::string> getUserPasswordWithQuestion2(const std::string& question2, const std::string& answer2);
    std::optional<std::string> getPasswordImageWithKey(const std::string& key);
    bool isPasswordSetup();
    std::optional<std::string> getPasswordTypeWithKey(const std::string& key);
    std::optional<std::string> passwordTypeForCatIC(const Category& category);
    std::optional<std::string> getPasswordTypeForCatIC(const Category& category, const std::string& key);
    std::optional<platform::Date> getPasswordStamp();

protected:
    // ---- PasswordClassObject (on the current category) ----
    // Only when the category has no password yet, or `currentPassword` is its
    // password or the digest that recovery handed out: stores the new
    // password with saveUserPassword, counts the category as opened with it
    // and commits the category without notification (answering the commit's
    // result). Otherwise stores nothing and answers NO.
    bool changePasscode(const PasscodeEntry& entry) override;
    // saveUserPassword, then the commit without notification.
    bool setUpPasscode(const PasscodeEntry& entry) override;

private:
    // The values of the category records are sealed and opened by the vault's files.
    const EncFileManagement& files();
    std::optional<std::string> openSealed(const std::optional<platform::Bytes>& sealed, const std::string& key);
    std::optional<platform::Bytes> seal(const std::string& text);
};

}  // namespace kestrin
