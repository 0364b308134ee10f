// The extension's lock-out of wrong passcodes on the virtual clock: the
// series of lock-outs, the refusal past the app's auto-destruction limit and
// the app's unlock that lifts it, and the record that removing, damaging or
// putting back an older copy of never gives more tries.
#include <gtest/gtest.h>

#include "auth/AppUnlockMark.h"
#include "extension/ExtensionLockOut.h"
#include "extension/ExtensionLockOutRecord.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/security/Keychain.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

using extension::ExtensionLockOut;
using extension::ExtensionLockOutRecord;
using Verdict = ExtensionLockOut::Verdict;

class ExtensionLockOutTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        platform::Clock::useVirtual();
    }
    void TearDown() override {
        platform::Clock::useReal();
        TestDevice::TearDown();
    }

    // A new launch of the extension: nothing is held in memory between two.
    ExtensionLockOut launch() const {
        return ExtensionLockOut(ExtensionLockOutRecord(ExtensionLockOutRecord::defaultPath()),
                                {[this] { return autoDestruction; }, &AppUnlockMark::lastUnlock});
    }
    // Three wrong codes, a second apart; answers the state after the third.
    ExtensionLockOut::Status threeWrongCodes() const {
        ExtensionLockOut::Status status;
        for (int code = 1; code <= 3; ++code) {
            platform::Clock::advance(1);
            status = launch().wrongCode();
            if (code < 3) {
                EXPECT_EQ(status.verdict, Verdict::Open) << code;
                EXPECT_EQ(status.triesSinceLockOut, code);
            }
        }
        return status;
    }
    static platform::Bytes recordBytes() {
        return platform::NSFileManager::contentsAtPath(ExtensionLockOutRecord::defaultPath()).value_or(platform::Bytes{});
    }

    bool autoDestruction = false;
};

TEST_F(ExtensionLockOutTest, EachLockOutOfARowLastsTwiceTheOneBeforeUpToAnHour) {
    const double lengths[] = {16, 32, 64, 128, 256, 512, 1024, 2048, 3600, 3600, 3600};
    for (const double length : lengths) {
        SCOPED_TRACE(length);
        const ExtensionLockOut::Status locked = threeWrongCodes();
        ASSERT_EQ(locked.verdict, Verdict::LockedOut);
        EXPECT_EQ(locked.remainingSeconds, static_cast<long>(length));
        // A code during the lock-out is neither checked nor counted.
        EXPECT_EQ(launch().wrongCode().verdict, Verdict::LockedOut);
        platform::Clock::advance(length - 1);
        EXPECT_EQ(launch().status().remainingSeconds, 1);
        platform::Clock::advance(1);
        EXPECT_EQ(launch().status().verdict, Verdict::Open);
        EXPECT_EQ(launch().status().triesSinceLockOut, 0);
    }
    // A good code ends the row: the next lock-out is the first again.
    launch().goodCode();
    EXPECT_EQ(threeWrongCodes().remainingSeconds, 16);
}

TEST_F(ExtensionLockOutTest, PastTheAppsAutoDestructionLimitEveryCodeIsRefusedUntilTheAppIsUnlocked) {
    // An unlock of the app before the wrong codes lifts nothing.
    ASSERT_TRUE(AppUnlockMark::record(platform::Clock::now()));
    autoDestruction = true;
    EXPECT_EQ(threeWrongCodes().verdict, Verdict::Refused);
    // However long one waits, and with the switch turned off since.
    platform::Clock::advance(7 * 24 * 3600);
    autoDestruction = false;
    EXPECT_EQ(launch().status().verdict, Verdict::Refused);
    EXPECT_EQ(launch().wrongCode().verdict, Verdict::Refused);
    // The app opens its vault: the row is over.
    platform::Clock::advance(1);
    ASSERT_TRUE(AppUnlockMark::record(platform::Clock::now()));
    EXPECT_EQ(launch().status().verdict, Verdict::Open);
    EXPECT_EQ(threeWrongCodes().remainingSeconds, 16);

    // The switch turned on in the middle of a row: the next wrong code is past the limit.
    platform::Clock::advance(16);
    autoDestruction = true;
    platform::Clock::advance(1);
    EXPECT_EQ(launch().wrongCode().verdict, Verdict::Refused);
}

TEST_F(ExtensionLockOutTest, AnUnlockOfTheAppEndsARunningLockOutAndItsRow) {
    for (int lockOut = 0; lockOut < 3; ++lockOut) {
        threeWrongCodes();
        platform::Clock::advance(ExtensionLockOut::lockLength(lockOut + 1));
    }
    EXPECT_EQ(threeWrongCodes().remainingSeconds, 128);
    platform::Clock::advance(1);
    ASSERT_TRUE(AppUnlockMark::record(platform::Clock::now()));
    EXPECT_EQ(launch().status().verdict, Verdict::Open);
    EXPECT_EQ(threeWrongCodes().remainingSeconds, 16);
}

TEST_F(ExtensionLockOutTest, ARecordRemovedDamagedOrPutBackOlderIsTheStrictestState) {
    const auto path = ExtensionLockOutRecord::defaultPath();
    struct Case {
        const char* name;
        bool autoDestruction;
        std::function<void(const platform::Bytes& older)> tamper;
        Verdict verdict;
    };
    const auto write = [path](const platform::Bytes& bytes) {
        ASSERT_TRUE(platform::NSFileManager::writeAtomically(path, bytes));
    };
    const Case cases[] = {
        {"removed", false, [path](const platform::Bytes&) { std::filesystem::remove(path); }, Verdict::LockedOut},
        {"removed, auto-destruction on", true, [path](const platform::Bytes&) { std::filesystem::remove(path); },
         Verdict::Refused},
        {"a flipped byte", false,
         [write](const platform::Bytes&) {
             platform::Bytes bytes = recordBytes();
             bytes[bytes.size() / 2] ^= 0x01;
             write(bytes);
         },
         Verdict::LockedOut},
        {"cut short", false,
         [write](const platform::Bytes&) {
             const platform::Bytes bytes = recordBytes();
             write(platform::Bytes(bytes.begin(), bytes.begin() + 20));
         },
         Verdict::LockedOut},
        {"a plain record", false,
         [write](const platform::Bytes&) {
             const std::string plain = "<plist><dict><key>wrongCodes</key><integer>0</integer></dict></plist>";
             write(platform::Bytes(plain.begin(), plain.end()));
         },
         Verdict::LockedOut},
        {"an older copy put back", false, [write](const platform::Bytes& older) { write(older); }, Verdict::LockedOut},
        {"key removed", false,
         [](const platform::Bytes&) {
             platform::KeychainQuery query;
             query.service = ExtensionLockOutRecord::kKeyService;
             ASSERT_EQ(platform::Keychain::SecItemDelete(query), platform::errSecSuccess);
         },
         Verdict::LockedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh install: neither record nor key, and no lock-out.
        std::filesystem::remove(path);
        platform::KeychainQuery all;
        platform::Keychain::SecItemDelete(all);
        autoDestruction = c.autoDestruction;
        EXPECT_EQ(launch().status().verdict, Verdict::Open);
        EXPECT_FALSE(std::filesystem::exists(path));
        // One wrong code: the copy taken now is older than the record after the next.
        platform::Clock::advance(1);
        ASSERT_EQ(launch().wrongCode().verdict, Verdict::Open);
        const platform::Bytes older = recordBytes();
        platform::Clock::advance(1);
        ASSERT_EQ(launch().wrongCode().triesSinceLockOut, 2);
        c.tamper(older);

        const ExtensionLockOut::Status status = launch().status();
        EXPECT_EQ(status.verdict, c.verdict);
        if (c.verdict == Verdict::LockedOut) {
            EXPECT_EQ(status.remainingSeconds, 3600);
            // After the hour the row goes on at its longest.
            platform::Clock::advance(3600);
            EXPECT_EQ(threeWrongCodes().remainingSeconds, 3600);
        }
        // What was there and is not a record is kept aside for a look.
        std::filesystem::path aside = path;
        aside += ".damaged";
        EXPECT_EQ(std::filesystem::exists(aside), std::string(c.name).rfind("removed", 0) != 0);
        std::filesystem::remove(aside);
    }
}

TEST_F(ExtensionLockOutTest, TheRecordIsOwnerOnlyAndSurvivesARelaunchWithoutStretching) {
    threeWrongCodes();
    const auto path = ExtensionLockOutRecord::defaultPath();
    std::error_code ignored;
    EXPECT_EQ(std::filesystem::status(path, ignored).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    platform::Clock::advance(10);
    EXPECT_EQ(launch().status().remainingSeconds, 6);
    // Nothing of the count is readable in the file.
    const platform::Bytes bytes = recordBytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("wrongCodes"), std::string::npos);
    // A clock set back a day: what is left is the lock-out's length, no more.
    platform::Clock::useVirtual(platform::Clock::now() - 24 * 3600);
    EXPECT_EQ(launch().status().remainingSeconds, 16);
    platform::Clock::advance(16);
    EXPECT_EQ(launch().status().verdict, Verdict::Open);
}

}  // namespace
}  // namespace kestrin::test
