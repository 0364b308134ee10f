/*
 * Checks what the lock screen does when a login fails: it records break-in attempts with photos,
 * erases the app's data after too many wrong codes, and tells a damaged or unreadable key file
 * from a wrong code. The fixture sets a main passcode; a test then prepares defaults and files,
 * shows the PIN screen, enters codes or fingerprints and reads the outcome from the shared
 * managers and the disk. Records can arrive after the typing has returned, so tests wait for the
 * count before looking at them. Preparation comes before showPinScreen, so that the screen meets
 * the state under test.
 */
#include <sys/stat.h>

#include <functional>

#include "auth/AppDataEraser.h"
#include "auth/BreakInKeyFile.h"
#include "auth/TouchIDManager.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/security/Keychain.h"
#include "platform/uikit/UIProgressView.h"
#include "settings/SettingsKeys.h"
#include "store/EncFileManagement.h"
#include "tests/auth/BreakInPictures.h"
#include "tests/ui/auth/LoginScreenFixture.h"
#include "ui/auth/LoginAutodestructionViewController.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

class WrongAttemptTest : public LoginScreenTest {
protected:
    // The passcode is set after the base set-up. It gives the tests a key file to damage or erase
    // and a main login for kPasscode.
    void SetUp() override {
        LoginScreenTest::SetUp();
        setUpMainPasscode(false);
    }
    // Asks for the shared instance at each use instead of keeping it, because resetSharedInstance
    // replaces it and a kept pointer would go on reading the old one.
    static std::shared_ptr<WrongLoginItems> records() { return WrongLoginItems::sharedInstance(); }
    // Gives the permission bits alone: the mask drops the file type, so a regular file's 0100600
    // becomes 0600. A path that cannot be examined gives -1, which equals no expected mode.
    static int mode(const fs::path& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
    }
};

TEST_F(WrongAttemptTest, EachWrongCodeLeavesARecordWithTheFrontCameraPhotoAndItsThumbnail) {
    setDefault(kWrongPasswordActivatedKey, true);
    const platform::Bytes older = coloredJPEG(platform::UIColor::redColor());
    putFrontCameraPicture("a-older.jpg", older);
    const platform::Bytes newest = coloredJPEG(platform::UIColor::greenColor(), 120, 80);
    const auto newestPath = putFrontCameraPicture("b-newer.jpg", newest);
    // Makes the second picture later by write time as well as by name. The five seconds keep the
    // two times apart even where the file system stores them coarsely.
    fs::last_write_time(newestPath, fs::last_write_time(newestPath) + std::chrono::seconds(5));
    showPinScreen();

    typeWrongCode("1111");
    // Waits for the first record before the second code is typed, so that the first picture
    // belongs to 1111 and the second to 3579.
    ASSERT_TRUE(waitFor([] { return records()->count() == 1; }));
    typeWrongCode("3579");
    ASSERT_TRUE(waitFor([] { return records()->count() == 2; }));

    // The records survive a reload, in order, with their photos.
    WrongLoginItems::resetSharedInstance();
    const auto& items = records()->arrayofWrongLogins();
    // Has to stop the test on a mismatch, as the lines below index both items.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0][WrongLoginItems::kPasswordKey].stringOr(), "1111");
    EXPECT_EQ(items[1][WrongLoginItems::kPasswordKey].stringOr(), "3579");
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        auto photo = WrongLoginItems::photoPathForItem(item);
        ASSERT_TRUE(photo);
        // The camera takes its pictures in name order, one per attempt.
        EXPECT_EQ(platform::NSFileManager::contentsAtPath(*photo), i == 0 ? older : newest);
        auto thumbnail = WrongLoginItems::thumbnailPathForItem(item);
        ASSERT_TRUE(thumbnail && fs::exists(*thumbnail));
        auto png = platform::NSFileManager::contentsAtPath(*thumbnail);
        ASSERT_TRUE(png);
        auto header = platform::ImageDecoder::readHeader(*png);
        ASSERT_TRUE(header);
        // For the second photo, 120 by 80, that is half the width. Reading the header is enough;
        // the pixels are not decoded.
        EXPECT_EQ(header->width, 60u);
        // Photo, thumbnail and list are readable and writable by the owner alone, as they show
        // faces and typed codes.
        EXPECT_EQ(mode(*photo), 0600);
        EXPECT_EQ(mode(*thumbnail), 0600);
    }
    const fs::path file = *EncFileManagement::dirLogWrongLoginAttemps() / WrongLoginItems::kFileName;
    EXPECT_EQ(mode(file), 0600);
    // The list holds the typed codes, so it is kept out of device backups.
    EXPECT_TRUE(platform::NSFileManager::isExcludedFromBackup(file));
}

TEST_F(WrongAttemptTest, WithoutAPictureTheAttemptIsRecordedWithoutPhotoAndWithoutAlert) {
    setDefault(kWrongPasswordActivatedKey, true);
    // The front camera's folder exists but holds no picture, so the attempt finds nothing to
    // capture.
    fs::create_directories(platform::AVCaptureDevice::folderForPosition(platform::AVCaptureDevicePosition::Front));
    showPinScreen();
    typeWrongCode("1111");
    ASSERT_TRUE(waitFor([] { return records()->count() == 1; }));
    const auto& item = records()->arrayofWrongLogins().front();
    // The fallback text would come back if the key were missing, so this also checks that the
    // record has a photo entry.
    EXPECT_EQ(item[WrongLoginItems::kPhotoKey].stringOr("absent"), "");
    EXPECT_EQ(WrongLoginItems::photoPathForItem(item), std::nullopt);
    EXPECT_EQ(errorsShown, 0);
    EXPECT_FALSE(screen->presentedViewController());
    // Only the main lock screen with the report on records anything.
    setDefault(kWrongPasswordActivatedKey, false);
    typeWrongCode("2222");
    // There is no record to wait for here, so the test gives a wrongly made one a second to turn
    // up; the count must still be 1.
    settle(1);
    EXPECT_EQ(records()->count(), 1u);
}

TEST_F(WrongAttemptTest, AFingerprintMatchUnlocksThroughTheKeyFileAndAMismatchCountsAsTouchID) {
    setDefault(kWrongPasswordActivatedKey, true);
    // Needs the main passcode, since a later match has to log in with it: the delegate below
    // receives the same event as after typing it.
    ASSERT_TRUE(TouchIDManager::activateTouchIDWithPassword(kPasscode));
    showPinScreen();
    ASSERT_NE(screenText().find("Touch ID"), std::string::npos) << screenText();

    // Sets how the simulated sensor will answer; the reading itself starts with the tap and comes
    // after the prompt delay.
    run("fingerprint mismatch");
    run("tap Touch ID");
    settle(LoginController::kTouchIDPromptDelay);
    // The rejected fingerprint shakes the padlocks and vibrates, as a wrong code does.
    ASSERT_TRUE(waitFor([] {
        const auto sounds = platform::AudioServicesRecorder::playedSounds();
        return std::find(sounds.begin(), sounds.end(), platform::kSystemSoundID_Vibrate) != sounds.end();
    }));
    // Lets the shake finish before the record and the tries are read.
    settle(LoginDigitViewController::kShakeDuration);
    ASSERT_TRUE(waitFor([] { return records()->count() == 1; }));
    // No code was typed, so the record carries a fixed marker in its place. The attempt still
    // counts as one try, and the delegate hears nothing.
    EXPECT_EQ(records()->arrayofWrongLogins().front()[WrongLoginItems::kPasswordKey].stringOr(), LoginController::kTouchIDCode);
    EXPECT_EQ(screen->triesCount(), 1);
    EXPECT_TRUE(delegate->events.empty());

    run("fingerprint match");
    run("tap Touch ID");
    settle(LoginController::kTouchIDPromptDelay);
    // All four padlocks open on a match, though no digit was typed.
    ASSERT_TRUE(waitFor([&] { return screen->openedLocks() == std::vector<bool>(4, true); }));
    settle(0.2);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"authenticated:2468"}));
    EXPECT_TRUE(AuthenticationManagement::isAuthenticated());
    // A successful login sets the count of tries back from 1 to 0.
    EXPECT_EQ(screen->triesCount(), 0);
}

TEST_F(WrongAttemptTest, AutoDestructionLeavesNoVaultKeychainItemSharedFileOrDefault) {
    setDefault(kSecurityAutodestructKey, true);
    // From here on something is put into the places that the erasure must empty: the keychain, the
    // shared container, the shared defaults and the vault. Without it the checks at the end would
    // pass on stores that had been empty all along.
    ASSERT_TRUE(TouchIDManager::activateTouchIDWithPassword(kPasscode));
    const fs::path sharedData =
        platform::DeviceFolder::appGroupContainer(EncFileManagement::kAppGroupIdentifier) / AppDataEraser::kSharedDataFileName;
    fs::create_directories(sharedData.parent_path());
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(sharedData, platform::Bytes{1, 2, 3}));
    platform::NSUserDefaults::suite(EncFileManagement::kAppGroupIdentifier)->setBool(true, "application.extension.passwordType");
    const fs::path privateDocuments = EncFileManagement::dirLibrary() / EncFileManagement::kPrivateDocumentsName;
    // The key file has to be there now, or its absence later would prove nothing.
    ASSERT_TRUE(fs::exists(EncFileManagement::fileAppKeys()));

    showPinScreen();
    // The third wrong code starts the destruction; the overlay appears in place of the temporary
    // lock.
    for (int i = 0; i < 3; ++i) typeWrongCode();
    auto overlay = screen->loginAutoDestructionViewController();
    ASSERT_TRUE(overlay);
    EXPECT_FALSE(screen->loginLockedViewController());
    // Empty while the countdown runs, then true or false for the outcome, so that not ended yet
    // and ended without a wipe stay distinct. Declared before the handler that writes to it by
    // reference.
    std::optional<bool> ended;
    overlay->setTerminationHandler([&](bool wiped) { ended = wiped; });
    EXPECT_NE(screenText().find("Auto-destruction"), std::string::npos) << screenText();
    // Stops partway: after 2.5 s nothing may have ended and the bar is more than 0.4 full. The
    // next wait brings the total to 5.1 s, after which the end is due.
    settle(2.5);
    EXPECT_FALSE(ended);
    EXPECT_GT(overlay->progressBar()->progress(), 0.4f);
    settle(2.6);
    ASSERT_TRUE(waitFor([&] { return ended.has_value(); }));
    EXPECT_TRUE(*ended);
    EXPECT_FLOAT_EQ(overlay->progressBar()->progress(), 1.0f);

    EXPECT_FALSE(fs::exists(privateDocuments));
    EXPECT_FALSE(fs::exists(EncFileManagement::fileAppKeys()));
    std::vector<platform::KeychainItem> left;
    // A query without filters matches the items whatever their service or account. The data is not
    // asked for, as their existence is all that matters.
    platform::KeychainQuery everything;
    everything.returnData = false;
    // An empty keychain answers with the not-found status, so that is the success here.
    EXPECT_EQ(platform::Keychain::SecItemCopyAllMatching(everything, &left), platform::errSecItemNotFound);
    EXPECT_FALSE(fs::exists(sharedData));
    // The whole dictionary must be empty, including the auto-destruction setting that this test
    // switched on.
    EXPECT_TRUE(platform::NSUserDefaults::standardUserDefaults()->dictionaryRepresentation().empty());
    EXPECT_TRUE(platform::NSUserDefaults::suite(EncFileManagement::kAppGroupIdentifier)->dictionaryRepresentation().empty());
}

// A key file that no passcode can open is damage, not a wrong code: with
// auto-destruction on, the right passcode typed three times erases nothing,
// counts nothing and reports the damage each time; the file is kept aside
// byte for byte.
struct KeyFileDamageCase {
    const char* name;
    // Receives the bytes of the valid key file and returns those written in its place; a case may
    // ignore its input.
    std::function<platform::Bytes(platform::Bytes)> damage;
};

// Adds the parameter to the fixture, so the damage cases run with the same passcode and screen as
// the other tests.
class DamagedKeyFileTest : public WrongAttemptTest, public ::testing::WithParamInterface<KeyFileDamageCase> {};

TEST_P(DamagedKeyFileTest, TheRightPasscodeIsNeverCountedAndNothingIsErased) {
    setDefault(kSecurityAutodestructKey, true);
    const fs::path keys = EncFileManagement::fileAppKeys();
    const fs::path sharedData =
        platform::DeviceFolder::appGroupContainer(EncFileManagement::kAppGroupIdentifier) / AppDataEraser::kSharedDataFileName;
    fs::create_directories(sharedData.parent_path());
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(sharedData, platform::Bytes{1, 2, 3}));
    // Starts from the real key file, so a case such as CutInHalf damages content that had been
    // valid a moment before.
    const platform::Bytes damaged = GetParam().damage(*platform::NSFileManager::contentsAtPath(keys));
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(keys, damaged));

    showPinScreen();
    // The helper for wrong codes is used with the right passcode because the login is refused all
    // the same.
    for (int i = 0; i < 3; ++i) typeWrongCode(kPasscode);

    EXPECT_FALSE(screen->loginAutoDestructionViewController());
    EXPECT_FALSE(screen->loginLockedViewController());
    EXPECT_EQ(screen->triesCount(), 0);
    EXPECT_FALSE(delegate->loggedIn);
    EXPECT_FALSE(AuthenticationManagement::isAuthenticated());
    EXPECT_TRUE(fs::exists(sharedData));
    // The default context's folder stands for the vault: with auto-destruction on, three counted
    // failures would have removed it.
    EXPECT_TRUE(fs::exists(EncFileManagement::dirLibrary() / EncFileManagement::kPrivateDocumentsName /
                           EncFileManagement::kUserContextName / ContextManagement::kDefaultContextName));
    EXPECT_FALSE(fs::exists(keys));
    // The file has moved to the same path with .damaged appended, and its bytes equal what the
    // test wrote.
    EXPECT_EQ(platform::NSFileManager::contentsAtPath(keys.string() + ".damaged"), damaged);
    const auto reports = ErrorManagement::recordedReports();
    // Three entries, three reports: the damage is told at each attempt, even though the key file
    // ends up no longer at its path.
    ASSERT_EQ(reports.size(), 3u);
    for (const auto& report : reports) {
        EXPECT_EQ(report.context, AuthenticationManagement::kLoginErrorContext);
        ASSERT_TRUE(report.error);
        EXPECT_EQ(report.error->localizedDescription(), AuthenticationManagement::kDamagedKeyFileMessage);
    }
}

// Works on its own copy, so the caller's bytes stay whole. An odd length rounds down: 101 bytes
// leave 50.
platform::Bytes cutInHalf(platform::Bytes bytes) {
    bytes.resize(bytes.size() / 2);
    return bytes;
}

// Writes a well-formed list, so the cases built on it fail by their content and not by their
// syntax.
platform::Bytes propertyList(const platform::Value& root) {
    return platform::PropertyList::write(root, platform::PropertyList::Format::XML);
}

// The cases go from broken bytes to well-formed but useless content: half a file, no bytes, an
// array at the root, and a dictionary without entries. The last argument names the tests after the
// cases; googletest wants such names made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedKeyFileTest,
    ::testing::Values(KeyFileDamageCase{"CutInHalf", cutInHalf},
                      KeyFileDamageCase{"Empty", [](platform::Bytes) { return platform::Bytes{}; }},
                      KeyFileDamageCase{"NotADictionary",
                                        [](platform::Bytes) { return propertyList(platform::Value::Array{}); }},
                      KeyFileDamageCase{"NoKey",
                                        [](platform::Bytes) { return propertyList(platform::Value::Dictionary{}); }}),
    [](const ::testing::TestParamInfo<KeyFileDamageCase>& info) { return std::string(info.param.name); });

// A key file that cannot be read at the moment is no damaged one: the read
// error is reported, nothing is counted, and the file stays where it is (a
// folder in its place makes the read fail as an I/O error would).
TEST_F(WrongAttemptTest, AKeyFileThatCannotBeReadIsReportedAndLeftInPlace) {
    setDefault(kSecurityAutodestructKey, true);
    const fs::path keys = EncFileManagement::fileAppKeys();
    // The file has to go first, as a folder cannot be made where a file stands.
    fs::remove(keys);
    fs::create_directories(keys);

    showPinScreen();
    for (int i = 0; i < 3; ++i) typeWrongCode(kPasscode);

    EXPECT_FALSE(screen->loginAutoDestructionViewController());
    EXPECT_EQ(screen->triesCount(), 0);
    EXPECT_FALSE(AuthenticationManagement::isAuthenticated());
    // Still a folder at the same path, so nothing was moved aside; the next check confirms that no
    // .damaged copy was made.
    EXPECT_TRUE(fs::is_directory(keys));
    EXPECT_FALSE(fs::exists(keys.string() + ".damaged"));
    const auto reports = ErrorManagement::recordedReports();
    ASSERT_EQ(reports.size(), 3u);
    for (const auto& report : reports) {
        ASSERT_TRUE(report.error);
        // The report passes on the system's own error, here the one for reading a folder, so it
        // can be told from the damage message.
        EXPECT_EQ(report.error->domain, platform::NSPOSIXErrorDomain);
        EXPECT_EQ(report.error->code, EISDIR);
    }
}

// The records follow the logins: the main passcode opens them (the first time
// making their key), locking closes them, the decoy passcode never opens them;
// a wrong code typed in between waits sealed and joins the list at the next
// main unlock.
TEST_F(WrongAttemptTest, TheRecordsOpenWithTheMainPasscodeOnlyAndCloseWhenLocked) {
    setDefault(kWrongPasswordActivatedKey, true);
    // A decoy passcode of its own, different from the main one, so that the two logins can be told
    // apart.
    ASSERT_TRUE(PasswordClass::fakePassword()->setPasswordForTheFirstTime(
        std::string("1357"), std::string(PasswordTypes::kFourDigit), "", "", "", ""));
    showPinScreen();
    EXPECT_FALSE(records()->isOpen());
    typeCode(kPasscode);
    ASSERT_TRUE(AuthenticationManagement::isAuthenticated());
    EXPECT_TRUE(records()->isOpen());
    const fs::path folder = *EncFileManagement::dirLogWrongLoginAttemps();
    // The key file for the records appears with the first main unlock, which is why the records
    // were still closed before it.
    EXPECT_TRUE(fs::exists(folder / BreakInKeyFile::kFileName));

    AuthenticationManagement::logOut();
    EXPECT_FALSE(records()->isOpen());
    showPinScreen();
    typeWrongCode("8642");
    // The count includes the sealed attempt even though the records are closed and stay so.
    ASSERT_TRUE(waitFor([] { return records()->count() == 1; }));
    EXPECT_FALSE(records()->isOpen());

    // The decoy state is switched on before the decoy login and off again after logging out, so
    // that the main login below meets the ordinary vault.
    ContextManagement::sharedInstance()->setFakeSafeState(true);
    ASSERT_TRUE(AuthenticationManagement::authenticateWithFakePassword(std::string("1357")));
    EXPECT_FALSE(records()->isOpen());
    AuthenticationManagement::logOut();
    ContextManagement::sharedInstance()->setFakeSafeState(false);

    ASSERT_TRUE(AuthenticationManagement::authenticateWithMainPassword(std::string(kPasscode)));
    ASSERT_TRUE(records()->isOpen());
    // Still one: the sealed attempt has joined the list once, and its code can now be read.
    ASSERT_EQ(records()->count(), 1u);
    EXPECT_EQ(records()->arrayofWrongLogins()[0][WrongLoginItems::kPasswordKey].stringOr(), "8642");
}

}  // namespace
}  // namespace kestrin::test
