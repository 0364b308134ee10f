/*
 * Exercises the main passcode slot through its whole life: first set-up, change, recovery by two
 * questions, expiry and the list of login methods. A passcode is spread over a key file, keychain
 * recovery entries, a stored type and, while unlocked, keys in memory, and the tests check that
 * these move together or not at all. Faults are injected into the key file writer or just before a
 * file rename, then removed before the old or new passcode is tried. A recording environment
 * captures what the slot announces to the outside, and counters watch the type notification.
 */
#include <cerrno>

#include "crypto/MainPasswordRecovery.h"
#include "crypto/PasswordTypes.h"
#include "platform/foundation/Date.h"
#include "store/Vault.h"
#include "tests/store/AuthenticationFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// Records what the slot tells the parts above the stores.
struct RecordingEnvironment : PasswordClassMain::Environment {
    // Both values are joined into one text, so a single comparison covers type and device ID
    // together with the order of the calls.
    void publishPasswordTypeAndDeviceID(const std::string& type, const std::string& deviceID) override {
        published.push_back(type + "/" + deviceID);
    }
    // The new passcode itself is kept, so a test can tell that the announcement carried the new
    // code and not the old one.
    void passwordDidChange(const std::string& newPassword) override { touchID.push_back(newPassword); }
    void decoySafeWasTurnedOff() override { ++notices; }
    std::vector<std::string> published;
    std::vector<std::string> touchID;
    int notices = 0;
};

// Unlike the decoy fixture, this one installs no passcode. Each test that needs one calls
// setUpMain itself, which leaves the first set-up testable on a device without a key file.
class PasswordClassMainTest : public AuthenticationTest {
protected:
    std::shared_ptr<PasswordClassMain> main = PasswordClass::mainPassword();

    bool change(const std::string& current, const std::string& next, const std::string& type) {
        // These questions differ from the ones setUpMain stores, First pet? and Town of birth?, so
        // the recovery entries reveal whether a change took effect.
        return main->changeCurrentPassword(current, next, type, "Best friend?", "Ana", "First car?", "Mini");
    }
    bool opens(const std::string& passcode) {
        const bool opened = AuthenticationManagement::authenticateWithMainPassword(passcode);
        // Logs out whether or not the login worked, so one attempt cannot influence the next. A
        // vault that was open before the call is closed after it.
        AuthenticationManagement::logOut();
        return opened;
    }
};

TEST_F(PasswordClassMainTest, ChangeOfTypeAndPasscodeOpensWithTheNewOneOnly) {
    auto environment = std::make_shared<RecordingEnvironment>();
    PasswordClassMain::setEnvironment(environment);
    ASSERT_TRUE(setUpMain("2468", PasswordTypes::kFourDigit));
    // The vault is opened before the change because the test compares the loaded keys before and
    // after, and expects it to stay unlocked throughout.
    ASSERT_TRUE(AuthenticationManagement::authenticateWithMainPassword(std::string("2468")));
    auto dataKeyBefore = Vault::app()->dataKeys()->availableKeys()->at(CryptoHelper::getDeviceID());
    auto tempSaltBefore = ContextObjectFactory::sharedInstance()->tempSaltForContextName("FileContextCloudKit");
    ASSERT_TRUE(tempSaltBefore);
    // Created after the set-up, which posts this notification too, so the count of 1 below belongs
    // to the change alone.
    Counter typeChanged(PasswordClassObject::kPasswordTypeChangedNotification);

    ASSERT_TRUE(change("2468", "K7#w", PasswordTypes::kTriPin));

    EXPECT_EQ(main->passwordType(), std::string(PasswordTypes::kTriPin));
    EXPECT_EQ(typeChanged.count, 1);
    // The environment was already installed during the set-up and the login; a single entry shows
    // that neither of them announced a passcode change.
    EXPECT_EQ(environment->touchID, std::vector<std::string>{"K7#w"});
    // Only the last entry is compared, since the first set-up has published its own type before.
    EXPECT_EQ(environment->published.back(), std::string(PasswordTypes::kTriPin) + "/" + CryptoHelper::getDeviceID());
    // Still unlocked, now under the new passcode's keys; the same data key.
    EXPECT_TRUE(AuthenticationManagement::isAuthenticated());
    // The master key follows both the new code and the new type: 10000 goes with four digits, 100
    // with kTriPin. The data key checked next must not follow, or content encrypted before the
    // change would be lost.
    EXPECT_TRUE(*Vault::app()->masterKeys()->masterKey() == storeKey("K7#w", 100));
    EXPECT_TRUE(Vault::app()->dataKeys()->availableKeys()->at(CryptoHelper::getDeviceID()) == dataKeyBefore);
    EXPECT_TRUE(registry()->availableDefaultContext()->masterKey() == storeKey("K7#w", 100));
    // The cloud kinds' temporary keys were made again from the new passcode.
    auto tempSaltAfter = ContextObjectFactory::sharedInstance()->tempSaltForContextName("FileContextCloudKit");
    ASSERT_TRUE(tempSaltAfter);
    // The salt is compared because it is visible without the cloud keys themselves; an unchanged
    // one would mean they had not been made again.
    EXPECT_NE(*tempSaltAfter, *tempSaltBefore);

    AuthenticationManagement::logOut();
    EXPECT_FALSE(opens("2468"));
    EXPECT_TRUE(opens("K7#w"));
    EXPECT_TRUE(main->isPasswordGood(std::string("K7#w"), std::string(PasswordTypes::kTriPin)));
    EXPECT_FALSE(main->isPasswordGood(std::string("2468"), std::string(PasswordTypes::kFourDigit)));
    // Recovery hands out the new passcode.
    EXPECT_EQ(main->getSecurityQuestionWithPreviousQuestion("", "", 1), std::string("Best friend?"));
    // Each step takes the question handed out by the step before, with its answer: step 1 gives
    // the first question, step 2 the second and step 3 the passcode.
    EXPECT_EQ(main->getSecurityQuestionWithPreviousQuestion("Best friend?", "Ana", 2), std::string("First car?"));
    EXPECT_EQ(main->getSecurityQuestionWithPreviousQuestion("First car?", "Mini", 3), std::string("K7#w"));
    EXPECT_TRUE(ErrorManagement::recordedReports().empty());
}

TEST_F(PasswordClassMainTest, RecoveryThroughTheTwoQuestions) {
    ASSERT_TRUE(setUpMain("2468", PasswordTypes::kFourDigit));
    EXPECT_EQ(main->getSecurityQuestionWithPreviousQuestion("", "", 1), std::string("First pet?"));
    EXPECT_EQ(main->getSecurityQuestionWithPreviousQuestion("First pet?", "Rex", 2), std::string("Town of birth?"));
    // Answers are case sensitive: Rex was stored, so rex gets nothing.
    EXPECT_EQ(main->getSecurityQuestionWithPreviousQuestion("First pet?", "rex", 2), std::nullopt);
    const auto recovered = main->getSecurityQuestionWithPreviousQuestion("Town of birth?", "Lyon", 3);
    EXPECT_EQ(recovered, std::string("2468"));
    // Part of an answer is not enough either; Lyo does not stand for Lyon.
    EXPECT_EQ(main->getSecurityQuestionWithPreviousQuestion("Town of birth?", "Lyo", 3), std::nullopt);
    // Steps run from 1 to 3. Outside that range even a right answer gives nothing, on both sides
    // of the range.
    EXPECT_EQ(main->getSecurityQuestionWithPreviousQuestion("Town of birth?", "Lyon", 4), std::nullopt);
    EXPECT_EQ(main->getSecurityQuestionWithPreviousQuestion("Town of birth?", "Lyon", 0), std::nullopt);
    // What recovery hands out opens the vault.
    EXPECT_TRUE(opens(*recovered));
}

TEST_F(PasswordClassMainTest, AWrongCurrentPasscodeOrAnEmptyNewOneChangesNothing) {
    ASSERT_TRUE(setUpMain("2468", PasswordTypes::kFourDigit));
    const auto keysBefore = fileContent(EncFileManagement::fileAppKeys());
    // The recovery entries are captured with the key file, because a refused change that touched
    // only one of them would leave recovery handing out a passcode that opens nothing.
    const auto entriesBefore = MainPasswordRecovery::snapshot();

    EXPECT_FALSE(change("1357", "9999", PasswordTypes::kLongPassword));
    EXPECT_FALSE(change("2468", "", PasswordTypes::kLongPassword));
    // The new passcode is optional in this call. A missing one is refused just like an empty one
    // and adds the third report expected below.
    EXPECT_FALSE(main->changeCurrentPassword(std::string("2468"), std::nullopt, std::string(PasswordTypes::kLongPassword),
                                             "", "", "", ""));
    EXPECT_EQ(reportedContexts(), (std::vector<std::string>{"Password is not valid", "Password is not valid",
                                                            "Password is not valid"}));
    EXPECT_EQ(fileContent(EncFileManagement::fileAppKeys()), keysBefore);
    EXPECT_EQ(MainPasswordRecovery::snapshot(), entriesBefore);
    EXPECT_EQ(main->passwordType(), std::string(PasswordTypes::kFourDigit));
    EXPECT_TRUE(opens("2468"));
}

TEST_F(PasswordClassMainTest, AKeyFileWriteFailureDuringAChangeKeepsTheOldPasscodeWorking) {
    // A named way to break a write, so both kinds of failure go through the same checks and the
    // trace tells which one failed.
    struct Fault {
        const char* name;
        std::function<void()> inject;
    };
    // The first fault replaces the key file writer altogether. The second leaves the writer in
    // place and fails just before a rename with EIO, for whatever path is being written, so it is
    // not limited to the key file.
    const Fault faults[] = {
        {"failing writer",
         [] {
             Vault::app()->dataKeys()->setKeyFileWriter(
                 [](const fs::path&, const platform::Bytes&, platform::Error* error) {
                     return platform::fail(error, platform::Error(platform::NSPOSIXErrorDomain, ENOSPC));
                 });
         }},
        {"fault before rename",
         [] { platform::NSFileManager::setFaultBeforeRename([](const fs::path&) { return EIO; }); }},
    };
    ASSERT_TRUE(setUpMain("2468", PasswordTypes::kFourDigit));
    // The vault is set up once, before the loop. The second round can only log in with 2468 if the
    // first failed change really left everything as it was.
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Reports add up over the rounds, and the check below expects exactly one.
        ErrorManagement::clearRecordedReports();
        ASSERT_TRUE(AuthenticationManagement::authenticateWithMainPassword(std::string("2468")));
        const auto keysBefore = fileContent(EncFileManagement::fileAppKeys());
        const auto dataKeysBefore = Vault::app()->dataKeys()->availableKeys();
        Counter typeChanged(PasswordClassObject::kPasswordTypeChangedNotification);

        fault.inject();
        EXPECT_FALSE(change("2468", "abcdefgh", PasswordTypes::kLongPassword));
        // Both hooks are cleared whichever one was set, so the checks, the logins and the next
        // round run with working writes.
        Vault::app()->dataKeys()->setKeyFileWriter(nullptr);
        platform::NSFileManager::setFaultBeforeRename(nullptr);

        EXPECT_EQ(reportedContexts(), std::vector<std::string>{"SettingLoginController"});
        EXPECT_EQ(typeChanged.count, 0);
        // Nothing moved: the key file, the type, the open vault, the recovery.
        EXPECT_EQ(fileContent(EncFileManagement::fileAppKeys()), keysBefore);
        // The temporary file beside the key file must be gone as well, not just the key file
        // unchanged.
        EXPECT_FALSE(fs::exists(EncFileManagement::fileAppKeys().string() + "~temp"));
        EXPECT_EQ(main->passwordType(), std::string(PasswordTypes::kFourDigit));
        EXPECT_EQ(Vault::app()->dataKeys()->availableKeys(), dataKeysBefore);
        // The open vault must still hold the key of the old code at 10000. A change that had
        // swapped the loaded keys before the write failed would show up here.
        EXPECT_TRUE(*Vault::app()->masterKeys()->masterKey() == storeKey("2468", 10000));
        // The old question still gives 2468 and the new one, next line, gives nothing, so the
        // recovery entries are either untouched or were put back.
        EXPECT_EQ(main->getUserPasswordWithQuestion2("Town of birth?", "Lyon"), std::string("2468"));
        EXPECT_EQ(main->getUserPasswordWithQuestion2("First car?", "Mini"), std::nullopt);
        AuthenticationManagement::logOut();
        EXPECT_TRUE(opens("2468"));
        EXPECT_FALSE(opens("abcdefgh"));
    }
}

TEST_F(PasswordClassMainTest, RecoveryEntriesThatCannotBeWrittenStopTheChangeBeforeTheKeyFile) {
    ASSERT_TRUE(setUpMain("2468", PasswordTypes::kFourDigit));
    const auto keysBefore = fileContent(EncFileManagement::fileAppKeys());
    // The keychain cannot be written; everything else can.
    platform::NSFileManager::setFaultBeforeRename(
        [](const fs::path& target) { return target.filename() == "keychain.db" ? EIO : 0; });

    // The fault lets the key file through, so its unchanged bytes show that the recovery entries
    // come first. In the other order the key file would already need abcdefgh while recovery still
    // handed out 2468.
    EXPECT_FALSE(change("2468", "abcdefgh", PasswordTypes::kLongPassword));
    platform::NSFileManager::setFaultBeforeRename(nullptr);

    EXPECT_EQ(reportedContexts(), std::vector<std::string>{"SettingLoginController"});
    EXPECT_EQ(fileContent(EncFileManagement::fileAppKeys()), keysBefore);
    EXPECT_EQ(main->passwordType(), std::string(PasswordTypes::kFourDigit));
    // What recovery hands out still opens the vault.
    const auto recovered = main->getUserPasswordWithQuestion2("Town of birth?", "Lyon");
    ASSERT_TRUE(recovered);
    EXPECT_EQ(*recovered, "2468");
    EXPECT_TRUE(opens(*recovered));
}

TEST_F(PasswordClassMainTest, TheFirstSetUpNeverReplacesAnExistingKeyFile) {
    ASSERT_TRUE(setUpMain("2468", PasswordTypes::kFourDigit));
    const auto keysBefore = fileContent(EncFileManagement::fileAppKeys());
    Counter typeChanged(PasswordClassObject::kPasswordTypeChangedNotification);

    // Code, type and questions all differ from the installed ones, so anything that slipped past
    // the refusal would show in one of the checks below.
    EXPECT_FALSE(PasswordClass::mainPassword()->setPasswordForTheFirstTime(std::string("1111"),
                                                                          std::string(PasswordTypes::kTriPin), "Q?",
                                                                          "A", "Q2?", "A2"));
    // The key can also be created by a direct call. It has to refuse an existing key file too,
    // which accounts for the second report.
    EXPECT_FALSE(main->createFirstRandomKeyWithPassword(std::string("1111")));
    EXPECT_EQ(reportedContexts(), (std::vector<std::string>{"FirstInstallation", "FirstInstallation"}));
    EXPECT_EQ(typeChanged.count, 0);
    EXPECT_EQ(fileContent(EncFileManagement::fileAppKeys()), keysBefore);
    EXPECT_EQ(main->passwordType(), std::string(PasswordTypes::kFourDigit));
    EXPECT_EQ(main->getFirstQuestion(), std::string("First pet?"));
    EXPECT_TRUE(opens("2468"));
    EXPECT_FALSE(opens("1111"));
}

TEST_F(PasswordClassMainTest, AFirstSetUpWhoseKeyFileCannotBeWrittenReportsFailure) {
    // Must be in place before the set-up, since this test needs the very first write of the key
    // file to fail.
    Vault::app()->dataKeys()->setKeyFileWriter([](const fs::path&, const platform::Bytes&, platform::Error* e) {
        return platform::fail(e, platform::Error(platform::NSPOSIXErrorDomain, EACCES));
    });
    auto environment = std::make_shared<RecordingEnvironment>();
    PasswordClassMain::setEnvironment(environment);
    Counter typeChanged(PasswordClassObject::kPasswordTypeChangedNotification);
    EXPECT_FALSE(setUpMain("2468", PasswordTypes::kFourDigit));
    EXPECT_EQ(reportedContexts(), std::vector<std::string>{"FirstInstallation"});
    EXPECT_FALSE(fs::exists(EncFileManagement::fileAppKeys()));
    EXPECT_FALSE(main->isPasswordAlreadySetup());
    // Nothing describes a vault that does not exist: no type, no recovery
    // entries, nothing published for the extension, no decoy type.
    EXPECT_EQ(main->passwordType(), std::nullopt);
    EXPECT_EQ(typeChanged.count, 0);
    // The environment was installed before the attempt, so an empty list means that nothing is
    // announced until the key file exists.
    EXPECT_TRUE(environment->published.empty());
    EXPECT_EQ(main->getFirstQuestion(), std::nullopt);
    EXPECT_EQ(PasswordClass::fakePassword()->getFakeSafePasswordCodeType(), std::nullopt);
    // A null writer ends the injected failure; without this the second attempt would fail like the
    // first.
    Vault::app()->dataKeys()->setKeyFileWriter(nullptr);
    // The set-up can simply be done again.
    EXPECT_TRUE(setUpMain("2468", PasswordTypes::kFourDigit));
    EXPECT_TRUE(opens("2468"));
}

TEST_F(PasswordClassMainTest, AFirstSetUpWhoseRecoveryEntriesCannotBeWrittenTakesTheKeyFileBack) {
    // The keychain cannot be written; the key file can.
    platform::NSFileManager::setFaultBeforeRename(
        [](const fs::path& target) { return target.filename() == "keychain.db" ? EIO : 0; });
    EXPECT_FALSE(setUpMain("2468", PasswordTypes::kFourDigit));
    platform::NSFileManager::setFaultBeforeRename(nullptr);
    EXPECT_EQ(reportedContexts(), std::vector<std::string>{"FirstInstallation"});
    // This matters for the retry: a first set-up refuses an existing key file, so one left behind
    // would block the set-up below with no recovery entries stored.
    EXPECT_FALSE(fs::exists(EncFileManagement::fileAppKeys()));
    EXPECT_EQ(main->passwordType(), std::nullopt);
    EXPECT_TRUE(setUpMain("2468", PasswordTypes::kFourDigit));
    EXPECT_TRUE(opens("2468"));
}

TEST_F(PasswordClassMainTest, FirstSetUpStoresTypeStampAndTellsTheDecoySlotAndTheExtension) {
    auto environment = std::make_shared<RecordingEnvironment>();
    PasswordClassMain::setEnvironment(environment);
    Counter typeChanged(PasswordClassObject::kPasswordTypeChangedNotification);
    // Empty questions and answers are accepted at the first set-up; they do not make it fail.
    ASSERT_TRUE(PasswordClass::mainPassword()->setPasswordForTheFirstTime(
        std::string("0-4-8"), std::string(PasswordTypes::kPatternLock), "", "", "", ""));
    EXPECT_EQ(typeChanged.count, 1);
    EXPECT_TRUE(main->isPasswordAlreadySetup());
    EXPECT_TRUE(main->getPasswordStamp().date());
    // The decoy slot takes over the main type although no decoy code has been defined yet.
    EXPECT_EQ(PasswordClass::fakePassword()->getFakeSafePasswordCodeType(), std::string(PasswordTypes::kPatternLock));
    EXPECT_EQ(environment->published,
              std::vector<std::string>{std::string(PasswordTypes::kPatternLock) + "/" + CryptoHelper::getDeviceID()});
    // Without questions, recovery has empty texts and no passcode to give.
    EXPECT_EQ(main->getFirstQuestion(), std::string());
    // The result holds a value but an empty one, unlike the nullopt for a wrong answer. Having a
    // value here does not mean having a passcode.
    EXPECT_EQ(main->getUserPasswordWithQuestion2("", ""), std::string());
}

TEST_F(PasswordClassMainTest, ATypeChangeTurnsTheDecoySafeOffWithOneNotice) {
    auto environment = std::make_shared<RecordingEnvironment>();
    PasswordClassMain::setEnvironment(environment);
    ASSERT_TRUE(setUpMain("2468", PasswordTypes::kFourDigit));
    auto fake = PasswordClass::fakePassword();
    ASSERT_TRUE(fake->setPasswordForTheFirstTime(std::string("1357"), std::string(PasswordTypes::kFourDigit), "", "",
                                                 "", ""));
    ASSERT_TRUE(fake->isFakeSafeAvailable());

    // Same type: the decoy safe stays on.
    ASSERT_TRUE(change("2468", "8642", PasswordTypes::kFourDigit));
    // Changing the code alone leaves the decoy safe on; only the change of type below turns it
    // off.
    EXPECT_TRUE(fake->isFakeSafeAvailable());
    EXPECT_EQ(environment->notices, 0);

    // A decoy login derives its master key with the main type. Going from four digits to kTriPin
    // takes the iterations from 10000 to 100, so the same decoy code would no longer give the key
    // it was set up with.
    ASSERT_TRUE(change("8642", "TR1P", PasswordTypes::kTriPin));
    EXPECT_FALSE(fake->isFakeSafeAvailable());
    EXPECT_EQ(environment->notices, 1);
    // Its code, type and key file stay for the next definition.
    EXPECT_TRUE(fake->hasFakeSafePasswordCode());
    // The decoy keeps its own four digit type here and does not take over kTriPin, in contrast to
    // the first set-up, where the main type is passed on.
    EXPECT_EQ(fake->getFakeSafePasswordCodeType(), std::string(PasswordTypes::kFourDigit));
    EXPECT_TRUE(fs::exists(EncFileManagement::fileAppFakeKeys()));

    // Another change of type, but the decoy safe is already off. The notice marks the switch from
    // on to off, not each change of type.
    ASSERT_TRUE(change("TR1P", "LONGER-ONE", PasswordTypes::kLongPassword));
    EXPECT_EQ(environment->notices, 1);  // already off: no second notice
}

TEST_F(PasswordClassMainTest, ExpiryCountsWholeDaysPastTheFrequency) {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    // The extra 60 seconds put the stamp clearly past the day boundary, so clock rounding cannot
    // lose a day. For 31 days the stamp lies 2678460 seconds back, which is 31 whole days.
    const auto daysAgo = [](double days) {
        return platform::Value(platform::Date::now().dateByAddingTimeInterval(-days * 86400.0 - 60));
    };
    // No frequency set reads as "0": never.
    EXPECT_FALSE(PasswordClassMain::isPasswordWithStampExpired(platform::Value()));
    // An explicit 0 switches expiry off, so even a stamp 400 days old is accepted.
    defaults->setObject(platform::Value("0"), PasswordClassMain::kPasswordChangeFrequencyKey);
    EXPECT_FALSE(PasswordClassMain::isPasswordWithStampExpired(daysAgo(400)));

    defaults->setObject(platform::Value("30"), PasswordClassMain::kPasswordChangeFrequencyKey);
    // With a frequency set, a missing stamp counts as expired, while a stamp that is not a date,
    // on the next line, does not.
    EXPECT_TRUE(PasswordClassMain::isPasswordWithStampExpired(platform::Value()));
    EXPECT_FALSE(PasswordClassMain::isPasswordWithStampExpired(platform::Value("yesterday")));
    // The age has to exceed the frequency: 30 whole days against 30 is still valid, 31 is not.
    EXPECT_FALSE(PasswordClassMain::isPasswordWithStampExpired(daysAgo(30)));
    EXPECT_TRUE(PasswordClassMain::isPasswordWithStampExpired(daysAgo(31)));
    // The frequency may be stored as a number as well as text. The limit works the same way: 8
    // days exceed 7, and 7 do not.
    defaults->setObject(platform::Value(7), PasswordClassMain::kPasswordChangeFrequencyKey);
    EXPECT_TRUE(PasswordClassMain::isPasswordWithStampExpired(daysAgo(8)));
    EXPECT_FALSE(PasswordClassMain::isPasswordWithStampExpired(daysAgo(7)));
}

TEST_F(PasswordClassMainTest, TheRetiredWheelTypeReadsAsLongPassword) {
    // The stored type is written directly, as no set-up is needed to test how it is read back.
    platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(PasswordTypes::kWheel),
                                                                PasswordTypes::kPasswordTypeKey);
    EXPECT_EQ(main->passwordType(), std::string(PasswordTypes::kLongPassword));
    // The iteration count is taken from the type as read, so a stored wheel type leads to the
    // 10000 of a long password.
    EXPECT_EQ(MasterKeyManagement::iterationsNbForPasswordType(main->passwordType()), 10000);
}

TEST_F(PasswordClassMainTest, LoginMethodList) {
    const auto list = PasswordClass::availablePasswordTypeWithoutCombinationWheel();
    // Asserted because the loop indexes the expected vectors by the list's length, and the last
    // check reads entry 3.
    ASSERT_EQ(list.size(), 4u);
    // The vectors run in parallel and fix the order of the list too: index 0 is the four digit
    // entry, with convenience 3 and security 1, and index 1 the long password, with the two values
    // reversed.
    const std::vector<std::string> actions = {"FourDigitController", "LongPasswordController", "PatternLockController",
                                              "Dad-UveViewController"};
    const std::vector<std::string> icons = {"LoginTypes_PIN", "LoginTypes_Password", "LoginTypes_Pattern",
                                            "LoginTypes_Tripin"};
    const std::vector<int> convenience = {3, 1, 2, 3};
    const std::vector<int> security = {1, 3, 2, 2};
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]["action"].stringOr(), actions[i]);
        EXPECT_EQ(list[i]["icon"].stringOr(), icons[i]);
        EXPECT_EQ(list[i]["convenience"].integerOr(), convenience[i]);
        EXPECT_EQ(list[i]["security"].integerOr(), security[i]);
    }
    EXPECT_EQ(list[3]["description"].stringOr(), "DAD-UVE");
}

}  // namespace
}  // namespace kestrin::test
