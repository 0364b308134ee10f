/*
 * Keeps the password digest, the password type and two recovery questions of the current category,
 * sealed in that category's record. The category comes from a provider that must be set first;
 * without a category or record, lookups give nothing and saving fails. Recovery goes in steps: the
 * first answer opens the second question, the second answer yields the stored digest, and
 * changePasscode accepts that digest in place of the current password. Work on the record belongs
 * on the main queue, which is asserted along the way.
 */
#include "store/PasswordClassCategory.h"

#include <mutex>

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/PasswordTypes.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "store/AuthenticationManagement.h"
#include "store/CATEGORY.h"
#include "store/EncFileManagement.h"
#include "store/NSDate+file_Representation.h"
#include "store/Vault.h"

namespace kestrin {

namespace {

// Sealing always uses this key, while several getters take a key from their caller; a field
// written by seal has to be opened with this same one.
constexpr const char* kSealKey = DataKeyFactory::kConfigurationDeviceID;

// Built on the first call, so it is ready even if it is needed while other statics are still being
// initialised.
std::mutex& providerMutex() {
    static std::mutex mutex;
    return mutex;
}

PasswordClassCategory::CurrentCategoryProvider& providerSlot() {
    static PasswordClassCategory::CurrentCategoryProvider provider;
    return provider;
}

// Folds "no current category" and "category without a record" into one null, so callers need a
// single check.
std::shared_ptr<CATEGORY> currentRecord() {
    auto category = PasswordClassCategory::currentCategory();
    return category ? category->categoryRecord() : nullptr;
}

// A type that is missing, or empty once normalised, reads as kLongPassword, so the result always
// holds a value.
std::optional<std::string> typeWithDefault(const std::optional<std::string>& stored) {
    std::optional<std::string> type = PasswordTypes::normalized(stored);
    if (!type || type->empty()) return std::string(PasswordTypes::kLongPassword);
    return type;
}

}  // namespace

void PasswordClassCategory::setCurrentCategoryProvider(CurrentCategoryProvider provider) {
    platform::assertMainQueue();
    std::lock_guard<std::mutex> lock(providerMutex());
    providerSlot() = std::move(provider);
}

std::shared_ptr<PasswordClassCategory::Category> PasswordClassCategory::currentCategory() {
    platform::assertMainQueue();
    CurrentCategoryProvider provider;
    {
        // The provider is copied under the lock and called after its release. Called under the
        // lock, a provider that sets a new provider would block on this mutex, which is not
        // recursive.
        std::lock_guard<std::mutex> lock(providerMutex());
        provider = providerSlot();
    }
    return provider ? provider() : nullptr;
}

bool PasswordClassCategory::isPasswordGoodForRecord(const EncFileManagement& files, const CATEGORY& record,
                                                    const std::optional<std::string>& password) {
    platform::assertMainQueue();
    // Without a password or an authenticated user the answer is false before anything is
    // decrypted.
    if (!password || !AuthenticationManagement::isAuthenticated()) return false;
    std::optional<std::string> stored = passwordImageForRecord(files, record, kSealKey);
    // What is stored is a digest, so the typed password is hashed before comparing. A missing or
    // empty digest matches nothing.
    return stored && !stored->empty() && *stored == CryptoHelper().md5(*password);
}

// Gives the digest that saveUserPassword sealed, not the password. It works on the record passed
// in, which need not be the current one.
std::optional<std::string> PasswordClassCategory::passwordImageForRecord(const EncFileManagement& files,
                                                                         const CATEGORY& record,
                                                                         const std::string& key) {
    platform::assertMainQueue();
    return files.decryptDataWithDeviceRef(record.ENC_PASSWORD(), key);
}

// The reference is borrowed from the vault, so the vault and its files must exist whenever a field
// is sealed or opened.
const EncFileManagement& PasswordClassCategory::files() { return *vault()->files(); }

std::optional<std::string> PasswordClassCategory::openSealed(const std::optional<platform::Bytes>& sealed,
                                                       const std::string& key) {
    return files().decryptDataWithDeviceRef(sealed, key);
}

std::optional<platform::Bytes> PasswordClassCategory::seal(const std::string& text) {
    return files().encryptStringForDeviceRef(text, std::string(kSealKey));
}

// ---- PasswordClassObject ----

bool PasswordClassCategory::isPasswordGood(const std::optional<std::string>& password,
                                           const std::optional<std::string>& /*passwordType*/) {
    platform::assertMainQueue();
    auto record = currentRecord();
    // The password type plays no part: the digest alone decides, and without a current record the
    // answer is false.
    return record && isPasswordGoodForRecord(files(), *record, password);
}

std::optional<std::string> PasswordClassCategory::passwordType() { return typeWithDefault(getPasswordTypeWithKey(kSealKey)); }

bool PasswordClassCategory::changePasscode(const PasscodeEntry& entry) {
    platform::assertMainQueue();
    const std::optional<std::string>& currentPassword = entry.currentPassword;
    auto category = currentCategory();
    auto record = category ? category->categoryRecord() : nullptr;
    // With no digest stored there is nothing to prove, so a first password can be set through this
    // method as well.
    if (record && isPasswordSetup()) {
        // The current password, or the digest that recovery through both
        // questions handed out, must be given: nobody replaces a password
        // they could not open.
        const bool isPassword = isPasswordGoodForRecord(files(), *record, currentPassword);
        // isPasswordGoodForRecord hashes what it is given, so a digest handed out by recovery
        // would fail there. Here the entry is compared with the stored digest as it stands.
        std::optional<std::string> digest = passwordImageForRecord(files(), *record, kSealKey);
        const bool isRecoveredDigest = currentPassword && digest && *currentPassword == *digest &&
                                       AuthenticationManagement::isAuthenticated();
        if (!isPassword && !isRecoveredDigest) return false;
    }
    if (!saveUserPassword(entry.newPassword, entry.passwordType, entry.question1, entry.answer1, entry.question2,
                          entry.answer2))
        return false;
    // Dereferencing newPassword is valid because saveUserPassword returns true only when it holds
    // a value. The category is authenticated with the new password before the commit.
    category->authenticatePassword(*entry.newPassword);
    return category->commitChangesWithChangeNotification(false);
}

bool PasswordClassCategory::setUpPasscode(const PasscodeEntry& entry) {
    platform::assertMainQueue();
    // Saving comes first and the commit second. False covers a missing category, record or new
    // password as well as a commit that failed.
    if (!saveUserPassword(entry.newPassword, entry.passwordType, entry.question1, entry.answer1, entry.question2,
                          entry.answer2))
        return false;
    auto category = currentCategory();
    return category && category->commitChangesWithChangeNotification(false);
}

std::optional<std::string> PasswordClassCategory::getSecurityQuestionWithPreviousQuestion(
    const std::string& previousQuestion, const std::string& previousAnswer, int64_t questionNumber) {
    platform::assertMainQueue();
    // The number is the step of the recovery. Step 1 ignores both texts and gives the first
    // question, step 2 takes the first answer and gives the second question, and step 3 takes the
    // second answer and gives the digest to pass to changePasscode as currentPassword.
    switch (questionNumber) {
        case 1: return getFirstSecurityQuestionWithKey(kSealKey);
        case 2: return getSecondQuestionFromFirstQuestion(previousQuestion, previousAnswer);
        case 3: return getUserPasswordWithQuestion2(previousQuestion, previousAnswer);
        default: return std::nullopt;
    }
}

// ---- Further operations ----

bool PasswordClassCategory::saveUserPassword(const std::optional<std::string>& password,
                                             const std::optional<std::string>& type, const std::string& question1,
                                             const std::string& answer1, const std::string& question2,
                                             const std::string& answer2) {
    platform::assertMainQueue();
    auto category = currentCategory();
    auto record = category ? category->categoryRecord() : nullptr;
    // Both a record and a password are needed; lacking either, no field is touched and the result
    // is false.
    const bool storing = record && password;
    if (storing) {
        record->setENC_PASSWORD(seal(CryptoHelper().md5(*password)));
        // A missing type clears the field, so the type of an earlier password does not outlive it;
        // typeWithDefault then reads it as kLongPassword.
        record->setENC_PASSWORD_TYPE(type ? seal(*type) : std::nullopt);
        record->setENC_SEC_ANSWER_1(seal(answer1));
        record->setENC_SEC_QUESTION_1(seal(question1));
        record->setENC_SEC_ANSWER_2(seal(answer2));
        record->setENC_SEC_QUESTION_2(seal(question2));
        record->setPASSWORD_LAST_CHANGED_DATE(file_Representation::timeStamp());
        // The change is only announced to the category here; changePasscode and setUpPasscode ask
        // for the commit once this method has returned true.
        category->changesOccuredImpactingCatContent(true);
    }
    // Posted even when nothing was stored, so an observer should read the type again and not take
    // the notification as proof of a change.
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kPasswordTypeChangedNotification, this);
    return storing;
}

// The first question is given without any proof, since it starts the recovery; answers are asked
// for from the second question on.
std::optional<std::string> PasswordClassCategory::getFirstSecurityQuestionWithKey(const std::string& key) {
    platform::assertMainQueue();
    auto record = currentRecord();
    return record ? openSealed(record->ENC_SEC_QUESTION_1(), key) : std::nullopt;
}

// The question text is ignored and only the answer counts.
std::optional<std::string> PasswordClassCategory::getSecondQuestionFromFirstQuestion(const std::string&,
                                                                                     const std::string& answer1) {
    platform::assertMainQueue();
    auto record = currentRecord();
    if (!record) return std::nullopt;
    std::optional<std::string> stored = openSealed(record->ENC_SEC_ANSWER_1(), kSealKey);
    // The comparison is exact, so "Rex" does not match a stored "rex". A wrong answer, an answer
    // field that cannot be opened and a missing record all give the same empty result.
    if (!stored || *stored != answer1) return std::nullopt;
    return openSealed(record->ENC_SEC_QUESTION_2(), kSealKey);
}

std::optional<std::string> PasswordClassCategory::getUserPasswordWithQuestion2(const std::string&,
                                                                               const std::string& answer2) {
    platform::assertMainQueue();
    auto record = currentRecord();
    if (!record) return std::nullopt;
    std::optional<std::string> stored = openSealed(record->ENC_SEC_ANSWER_2(), kSealKey);
    if (!stored || *stored != answer2) return std::nullopt;
    // The result is the stored digest, not a readable password. changePasscode recognises it by
    // comparing it unhashed.
    return passwordImageForRecord(files(), *record, kSealKey);
}

std::optional<std::string> PasswordClassCategory::getPasswordImageWithKey(const std::string& key) {
    platform::assertMainQueue();
    auto record = currentRecord();
    return record ? passwordImageForRecord(files(), *record, key) : std::nullopt;
}

bool PasswordClassCategory::isPasswordSetup() {
    platform::assertMainQueue();
    std::optional<std::string> digest = getPasswordImageWithKey(kSealKey);
    // The digest decides, not the type: a record that has a type but an empty digest counts as
    // having no password.
    return digest && !digest->empty();
}

// Gives the type as it was stored, or nothing; passwordType is the one that normalises it and
// fills in the default.
std::optional<std::string> PasswordClassCategory::getPasswordTypeWithKey(const std::string& key) {
    platform::assertMainQueue();
    auto record = currentRecord();
    return record ? openSealed(record->ENC_PASSWORD_TYPE(), key) : std::nullopt;
}

// Looks at the category passed in, so the provider and the current category play no part; the
// default is the same as in passwordType.
std::optional<std::string> PasswordClassCategory::passwordTypeForCatIC(const Category& category) {
    platform::assertMainQueue();
    return typeWithDefault(getPasswordTypeForCatIC(category, kSealKey));
}

std::optional<std::string> PasswordClassCategory::getPasswordTypeForCatIC(const Category& category,
                                                                          const std::string& key) {
    platform::assertMainQueue();
    auto record = category.categoryRecord();
    return record ? openSealed(record->ENC_PASSWORD_TYPE(), key) : std::nullopt;
}

// This is the date saveUserPassword sets together with a new digest; it is empty when there is no
// current record.
std::optional<platform::Date> PasswordClassCategory::getPasswordStamp() {
    platform::assertMainQueue();
    auto record = currentRecord();
    return record ? record->PASSWORD_LAST_CHANGED_DATE() : std::nullopt;
}

}  // namespace kestrin
