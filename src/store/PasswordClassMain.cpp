/*
 * Proves, sets up, changes and ages the main passcode. A passcode counts as good when the master
 * key derived from it yields at least one data key from the key file; a file still in the older
 * form is tested through KeyFileUpgrade. Set-up and change must bring both the key file and the
 * recovery entries through before the type, the date, the notification and the optional
 * environment follow; if one of the two fails, the entries are put back. The environment sits
 * behind a mutex, while the methods that write expect the main queue.
 */
#include "store/PasswordClassMain.h"

#include <cmath>
#include <mutex>

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/DataKeyManagement.h"
#include "crypto/DeviceIdentifier.h"
#include "crypto/KeyFileUpgrade.h"
#include "crypto/MainPasswordRecovery.h"
#include "crypto/MasterKeyManagement.h"
#include "crypto/PasswordTypes.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "platform/security/Keychain.h"
#include "store/AuthenticationManagement.h"
#include "store/ContextManagement.h"
#include "store/ContextObject+Keys.h"
#include "store/ContextObject.h"
#include "store/ContextObjectFactory.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/FirstKeyFile.h"
#include "store/PasswordClassFake.h"
#include "store/Vault.h"
#include "store/VaultKeyFile.h"

namespace kestrin {

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr long kFileWriteFileExistsError = 516;

std::mutex& environmentMutex() {
    static std::mutex mutex;
    return mutex;
}

// Hands out the slot by reference without locking, so its callers must hold environmentMutex()
// while they read or write it.
std::shared_ptr<PasswordClassMain::Environment>& environmentSlot() {
    static std::shared_ptr<PasswordClassMain::Environment> environment;
    return environment;
}

// Copies the shared pointer under the lock and lets the lock go on return. The caller works on its
// own copy, so the environment it got stays alive even if setEnvironment replaces it in the
// meantime, and no environment method runs with the mutex held.
std::shared_ptr<PasswordClassMain::Environment> environment() {
    std::lock_guard<std::mutex> lock(environmentMutex());
    return environmentSlot();
}

std::shared_ptr<platform::NSUserDefaults> mainDefaults() { return platform::NSUserDefaults::standardUserDefaults(); }

platform::Error errorRecoveryEntriesNotSaved() {
    return platform::Error::withDescription("NSOSStatusErrorDomain", platform::errSecIO,
                                            "The security questions could not be stored in the keychain.");
}

// "PASSWORD_TYPE" (removed for no type) and "LAST_CHANGED_PASSWORD" = now.
// The type is kept beside the key files too, where lost user defaults do not
// take it with them.
void storeTypeAndStamp(const std::optional<std::string>& type) {
    platform::Error error;
    // A failure here is only logged: the user defaults below are still written, so the type and
    // the date change there even when the copy beside the key files does not.
    if (!DeviceIdentifier::keepPasswordType(type, &error))
        DDLogError("The passcode type could not be kept beside the key files: {}", error.localizedDescription());
    auto store = mainDefaults();
    if (type)
        store->setObject(platform::Value(*type), PasswordTypes::kPasswordTypeKey);
    else
        store->removeObjectForKey(PasswordTypes::kPasswordTypeKey);
    store->setObject(platform::Value(platform::Date::now()), PasswordClassMain::kLastChangedPasswordKey);
    store->synchronize();
}

void publishToEnvironment(const std::optional<std::string>& passwordType) {
    if (auto env = environment()) env->publishPasswordTypeAndDeviceID(passwordType.value_or(""), CryptoHelper::getDeviceID());
}

}  // namespace

void PasswordClassMain::setEnvironment(std::shared_ptr<Environment> value) {
    platform::assertMainQueue();
    std::lock_guard<std::mutex> lock(environmentMutex());
    environmentSlot() = std::move(value);
}

platform::Error PasswordClassMain::errorKeyFileAlreadyExists(const std::string& path) {
    platform::assertMainQueue();
    return platform::Error::withDescription(
        platform::NSCocoaErrorDomain, kFileWriteFileExistsError,
        "A key file already exists at " + path + "; a new set-up would make the vault unreadable.");
}

// ---- PasswordClassObject ----

bool PasswordClassMain::isPasswordGood(const std::optional<std::string>& password,
                                       const std::optional<std::string>& passwordType) {
    platform::assertMainQueue();
    // The key file the passcode checks and their legacy upgrade look at.
    const std::filesystem::path keyFile = VaultKeyFile::currentKeyFile(*vault()->stores());
    // The legacy form is decided first, since such a file is tested by KeyFileUpgrade and does not
    // reach the derivation below. In that branch the type plays no part.
    if (KeyFileUpgrade::needUpgradeCryptoToVersion3(keyFile))
        return KeyFileUpgrade::DEPRECATED_isPasswordGood(password, keyFile);
    // The type goes into the derivation along with the passcode, so a passcode has to be tested
    // with the type it was set under; changePassword passes the current type.
    std::optional<SecureBytes> masterKey = MasterKeyManagement::generateKeyDataWithPassword(password, passwordType);
    if (!masterKey) return false;
    auto keys = DataKeyFactory::getDataKeysFromFileAtPath(EncFileManagement::fileAppKeys(), masterKey->span());
    return keys && !keys->empty();
}

std::optional<std::string> PasswordClassMain::passwordType() { return PasswordTypes::mainPasswordType(); }

bool PasswordClassMain::changePasscode(const PasscodeEntry& entry) {
    platform::assertMainQueue();
    // The main key file still in the legacy form is rewritten first, with
    // the current passcode (nothing changes for a wrong one).
    VaultKeyFile::upgradeIfPending(
        *vault()->dataKeys(),
        VaultKeyFile::keyFileForContextNamed(ContextManagement::kDefaultContextName, *vault()->stores()),
        entry.currentPassword, ContextManagement::kDefaultContextName);

    if (!changePassword(entry.currentPassword, entry.newPassword, entry.passwordType, entry.question1, entry.answer1,
                        entry.question2, entry.answer2))
        return false;

    publishToEnvironment(passwordType());
    if (auto env = environment()) env->passwordDidChange(*entry.newPassword);

    // The temporary keys of the cloud kinds were derived from the old
    // passcode: they are made again by the new login (or the next one).
    vault()->stores()->storeFactory()->removeAllTempMasterKeyAndSalt();
    // The login comes after the removal above; the other way round, the temporary keys it makes
    // would be dropped at once. When nobody is logged in, nothing is made now.
    if (AuthenticationManagement::isAuthenticated())
        AuthenticationManagement::authenticateWithMainPassword(entry.newPassword);
    return true;
}

bool PasswordClassMain::setUpPasscode(const PasscodeEntry& entry) {
    platform::assertMainQueue();
    const std::optional<std::string>& password = entry.newPassword;
    // Checked before anything is written: a set-up over an existing vault
    // would change its type and make it unreadable.
    if (isPasswordAlreadySetup()) {
        ErrorManagement::displayCriticalError(errorKeyFileAlreadyExists(EncFileManagement::fileAppKeys().string()),
                                              kFirstInstallationContext);
        return false;
    }
    if (!password || password->empty()) {
        DDLogError("First set-up without a passcode refused");
        return false;
    }
    // The key file comes first: the type, the recovery entries and the
    // extension's settings describe a vault, so none of them is written before
    // the vault exists. A set-up that fails leaves nothing a retry would trip on.
    const std::optional<std::string> newType = PasswordTypes::normalized(entry.passwordType);
    if (!createFirstKeyFile(*vault()->dataKeys(), EncFileManagement::fileAppKeys(), password, newType,
                            kFirstInstallationContext))
        return false;
    const MainPasswordRecovery::Snapshot previousEntries = MainPasswordRecovery::snapshot();
    if (!MainPasswordRecovery::saveEntries(*password, entry.question1, entry.answer1, entry.question2, entry.answer2)) {
        if (!MainPasswordRecovery::restore(previousEntries))
            DDLogError("The earlier recovery entries could not be put back");
        platform::Error removal;
        // The key file has to go again as well: isPasswordAlreadySetup looks only at whether it
        // exists, so one left behind would make the next attempt end at the first check.
        if (!platform::NSFileManager::removeItemAtPath(EncFileManagement::fileAppKeys(), &removal))
            DDLogError("The new key file could not be removed: {}", removal.localizedDescription());
        ErrorManagement::displayCriticalError(errorRecoveryEntriesNotSaved(), kFirstInstallationContext);
        return false;
    }
    storeTypeAndStamp(entry.passwordType);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kPasswordTypeChangedNotification, this);
    publishToEnvironment(passwordType());
    // Gives the decoy slot the main type from the start. changePassword later compares this stored
    // type with the new main type and turns the decoy safe off when they differ.
    PasswordClassFake(vault()).setFakeSafePasswordCodeType(passwordType());
    return true;
}

std::optional<std::string> PasswordClassMain::getSecurityQuestionWithPreviousQuestion(
    const std::string& previousQuestion, const std::string& previousAnswer, int64_t questionNumber) {
    platform::assertMainQueue();
    // Recovery is a chain of three calls: the first answer leads to the second question, and the
    // second answer to the passcode itself. The previous pair is therefore question 1 in step 2
    // and question 2 in step 3; step 1 ignores it.
    switch (questionNumber) {
        case 1: return getFirstQuestion();
        case 2: return getSecondQuestionFromFirstQuestion(previousQuestion, previousAnswer);
        case 3: return getUserPasswordWithQuestion2(previousQuestion, previousAnswer);
        default: return std::nullopt;
    }
}

// ---- Steps ----

bool PasswordClassMain::createFirstRandomKeyWithPassword(const std::optional<std::string>& password) {
    platform::assertMainQueue();
    return createFirstKeyFile(*vault()->dataKeys(), EncFileManagement::fileAppKeys(), password, passwordType(),
                              kFirstInstallationContext);
}

bool PasswordClassMain::changePassword(const std::optional<std::string>& currentPassword,
                                       const std::optional<std::string>& newPassword,
                                       const std::optional<std::string>& type, const std::string& question1,
                                       const std::string& answer1, const std::string& question2,
                                       const std::string& answer2) {
    platform::assertMainQueue();
    const std::optional<std::string> currentType = passwordType();
    const std::optional<std::string> newType = type ? PasswordTypes::normalized(type) : currentType;
    if (!newPassword || newPassword->empty() || !isPasswordGood(currentPassword, currentType)) {
        ErrorManagement::displayCriticalErrorMessage(std::string(kPasswordNotValidMessage));
        return false;
    }
    // Each key is derived with its own type: the old one opens the key file as it stands, the new
    // one takes over from it. Both must exist before anything is written.
    std::optional<SecureBytes> newKey = MasterKeyManagement::generateKeyDataWithPassword(newPassword, newType);
    std::optional<SecureBytes> oldKey = MasterKeyManagement::generateKeyDataWithPassword(currentPassword, currentType);
    if (!newKey || !oldKey) {
        ErrorManagement::displayCriticalErrorMessage(std::string(kPasswordNotValidMessage));
        return false;
    }

    // The recovery entries are written and read back before the key file
    // changes, so that recovery never hands back a passcode the key file no
    // longer takes; they are put back if the key file cannot be re-keyed.
    const MainPasswordRecovery::Snapshot previousEntries = MainPasswordRecovery::snapshot();
    if (!MainPasswordRecovery::saveEntries(*newPassword, question1, answer1, question2, answer2) ||
        !MainPasswordRecovery::verifyEntries(*newPassword, question1, answer1, question2, answer2)) {
        MainPasswordRecovery::restore(previousEntries);
        ErrorManagement::displayCriticalError(errorRecoveryEntriesNotSaved(), kSettingLoginControllerContext);
        return false;
    }
    platform::Error error;
    if (!vault()->dataKeys()->changeDataKeyEncryptionAtPath(EncFileManagement::fileAppKeys(), oldKey->span(),
                                                           newKey->span(), &error)) {
        if (!MainPasswordRecovery::restore(previousEntries))
            DDLogError("The earlier recovery entries could not be put back");
        ErrorManagement::displayCriticalError(error, kSettingLoginControllerContext);
        return false;
    }

    // From here on the change has happened and nothing is rolled back any more: type, date,
    // notification, stores and decoy slot follow the re-keyed file.
    storeTypeAndStamp(newType);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kPasswordTypeChangedNotification, this);

    // Runs after the re-keying, so a failure above returns before any store has taken the new
    // passcode. Stores that are not synchronized are skipped; for the others the master key is
    // renewed first, then the context keys are updated from the app's key file.
    for (const auto& store : vault()->stores()->userAvailableFileContext()) {
        if (!store->synchronized()) continue;
        store->updateMasterKeyForPassword(newPassword);
        Keys::updateAllContextKeysFromAppCentralKeyFile(store);
    }

    // The decoy vault's master key is derived with the main type: a decoy
    // code defined under another type no longer opens it.
    PasswordClassFake fake(vault());
    // Compared as optionals, so a decoy type that was never stored differs from any real one. With
    // the decoy on "LongPasswordController", a change to "WheelController" turns the decoy safe
    // off. The flag is read before it is cleared, because the environment is told only if it was
    // on; the verifier, the decoy type and "fakekeys" stay as they are.
    if (fake.getFakeSafePasswordCodeType() != newType) {
        if (fake.isFakeSafeAvailable())
            if (auto env = environment()) env->decoySafeWasTurnedOff();
        fake.setFakeSafeAvailable(false);
    }
    return true;
}

bool PasswordClassMain::saveUserPassword(const std::optional<std::string>& password,
                                         const std::optional<std::string>& type, const std::string& question1,
                                         const std::string& answer1, const std::string& question2,
                                         const std::string& answer2) {
    platform::assertMainQueue();
    // Records a passcode without touching the key file. A missing passcode is handed on as an
    // empty text, and type, date and notification follow whether or not the entries were saved;
    // the answer speaks of the entries alone.
    const bool saved = MainPasswordRecovery::saveEntries(password.value_or(""), question1, answer1, question2, answer2);
    storeTypeAndStamp(type);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kPasswordTypeChangedNotification, this);
    return saved;
}

bool PasswordClassMain::save(const std::string& value, const std::string& encryptionKey, const std::string& index) {
    platform::assertMainQueue();
    return MainPasswordRecovery::save(value, encryptionKey, index);
}

std::optional<std::string> PasswordClassMain::getValueWithEncryptionKey(const std::string& encryptionKey,
                                                                        const std::string& index) {
    platform::assertMainQueue();
    return MainPasswordRecovery::getValueWithEncryptionKey(encryptionKey, index);
}

std::optional<std::string> PasswordClassMain::getFirstQuestion() { return MainPasswordRecovery::getFirstQuestion(); }

std::optional<std::string> PasswordClassMain::getSecondQuestionFromFirstQuestion(const std::string& question1,
                                                                                 const std::string& answer1) {
    platform::assertMainQueue();
    return MainPasswordRecovery::getSecondQuestionFromFirstQuestion(question1, answer1);
}

std::optional<std::string> PasswordClassMain::getUserPasswordWithQuestion2(const std::string& question2,
                                                                           const std::string& answer2) {
    platform::assertMainQueue();
    return MainPasswordRecovery::getUserPasswordWithQuestion2(question2, answer2);
}

platform::Value PasswordClassMain::getPasswordStamp() { return mainDefaults()->objectForKey(kLastChangedPasswordKey); }

bool PasswordClassMain::isPasswordExpired() { return isPasswordWithStampExpired(getPasswordStamp()); }

bool PasswordClassMain::isPasswordWithStampExpired(const platform::Value& stamp) {
    platform::assertMainQueue();
    const platform::Value stored = mainDefaults()->objectForKey(kPasswordChangeFrequencyKey);
    std::string frequency = "0";
    // The setting may be stored as text or as a whole number, and both end up as text: 30 and "30"
    // give the same result. Absent or of another kind, it stays "0", which means no expiry.
    if (const std::string* text = stored.string())
        frequency = *text;
    else if (auto number = stored.integer())
        frequency = std::to_string(*number);
    // This test precedes the look at the stamp: without a limit, even a passcode with no date is
    // not expired. With a limit, a missing date counts as expired, whereas a value that is not a
    // date does not.
    if (frequency == "0") return false;
    if (stamp.isNull()) return true;
    const platform::Date* date = stamp.date();
    if (!date) return false;
    // The frequency's integer value: its leading digits, as the platform reads a number out of a text.
    long long days = 0;
    std::size_t i = 0;
    while (i < frequency.size() && frequency[i] == ' ') ++i;
    bool negative = i < frequency.size() && frequency[i] == '-';
    if (i < frequency.size() && (frequency[i] == '-' || frequency[i] == '+')) ++i;
    // Stops at the first character that is no digit, so "30 days" gives 30 and "abc" gives 0. The
    // bound on days is tested before each multiplication, so the result is at most 9,999,999,999
    // and cannot overflow.
    for (; i < frequency.size() && frequency[i] >= '0' && frequency[i] <= '9' && days < 1000000000; ++i)
        days = days * 10 + (frequency[i] - '0');
    if (negative) days = -days;
    const double elapsed = std::trunc(platform::Date::now().timeIntervalSinceDate(*date) / kSecondsPerDay);
    // Only whole days count, and the limit itself still passes: with 30, an age of 30.9 days is
    // cut to 30 and is not expired, while 31 days is. A text such as "00" is not the "0" tested
    // above; it is read as 0 and expires the passcode after one full day.
    return elapsed > static_cast<double>(days);
}

bool PasswordClassMain::isPasswordAlreadySetup() {
    platform::assertMainQueue();
    // Existence alone decides; the file is neither opened nor read, so a key file that no passcode
    // opens also counts as a set-up.
    return platform::NSFileManager::fileExistsAtPath(EncFileManagement::fileAppKeys());
}

}  // namespace kestrin
