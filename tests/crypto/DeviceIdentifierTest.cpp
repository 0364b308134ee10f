#include "crypto/DeviceIdentifier.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/DeviceIdentifierCopy.h"
#include "crypto/PasswordTypes.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/PropertyList.h"
#include "store/EncFileManagement.h"
#include "store/FirstKeyFile.h"
#include "store/Vault.h"
#include "tests/support/TestDevice.h"

namespace kestrin {
namespace {

using platform::NSFileManager;
using platform::NSUserDefaults;

const std::string A = "A0A0A0A0-1111-4111-8111-AAAAAAAAAAAA";
const std::string B = "B0B0B0B0-2222-4222-8222-BBBBBBBBBBBB";
const std::string C = "C0C0C0C0-3333-4333-8333-CCCCCCCCCCCC";
const std::string kJunk = "junk";  // a key file or copy that is not one
const std::string kNew = "new";    // a fresh UUID is expected

std::optional<std::string> copyText() {
    auto bytes = NSFileManager::contentsAtPath(DeviceIdentifier::copyPath());
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

struct Place {
    const char* name;
    std::optional<std::vector<std::string>> keyFile;  // entries; nullopt: no key file; {kJunk}: damaged
    std::optional<std::string> copy;                  // nullopt: none
    std::optional<std::string> stored;                // the default; nullopt: none
    std::string expected;                             // kNew, or "" when nothing can be recovered
    std::optional<std::string> copyAfter;             // nullopt: no copy afterwards
};

class DeviceIdentifierTest : public test::TestDevice, public ::testing::WithParamInterface<Place> {
protected:
    static void writeKeyFile(const std::vector<std::string>& entries) {
        const auto path = DataKeyFactory::mainKeyFilePath();
        ASSERT_TRUE(NSFileManager::createDirectoryAtPath(path.parent_path()));
        if (entries == std::vector<std::string>{kJunk}) {
            ASSERT_TRUE(NSFileManager::writeAtomically(path, platform::toBytes("<plist><dict>cut")));
            return;
        }
        platform::Value::Dictionary keys;
        for (const auto& id : entries) keys[id] = platform::Value(platform::Bytes(48, 0x5A));
        ASSERT_TRUE(platform::PropertyList::writeFile(platform::Value(keys), path, platform::PropertyList::Format::XML));
    }
    static std::optional<std::string> copyOnDisk() {
        auto bytes = NSFileManager::contentsAtPath(DeviceIdentifier::copyPath());
        if (!bytes) return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    }
};

TEST_P(DeviceIdentifierTest, IsRecoveredNeverInventedWhileAKeyFileExists) {
    const Place& p = GetParam();
    if (p.keyFile) writeKeyFile(*p.keyFile);
    if (p.copy == kJunk) {
        ASSERT_TRUE(NSFileManager::createDirectoryAtPath(DeviceIdentifier::copyPath().parent_path()));
        ASSERT_TRUE(NSFileManager::writeAtomically(DeviceIdentifier::copyPath(), platform::toBytes("not an id")));
    } else if (p.copy) {
        ASSERT_TRUE(DeviceIdentifier::keepCopy(*p.copy));
    }
    if (p.stored) NSUserDefaults::standardUserDefaults()->setObject(platform::Value(*p.stored), CryptoHelper::kDeviceUUIDKey);
    NSUserDefaults::resetSharedInstances();  // a new launch

    const std::string answer = CryptoHelper::getDeviceID();
    if (p.expected == kNew) {
        EXPECT_TRUE(DeviceIdentifier::isWellFormed(answer)) << answer;
        for (const auto& known : {A, B, C}) EXPECT_NE(answer, known);
    } else {
        EXPECT_EQ(answer, p.expected);
    }
    EXPECT_EQ(CryptoHelper::getDeviceID(), answer) << "the same on the next call";

    // What was answered is what the defaults hold now (nothing when nothing
    // could be recovered), and the next launch answers it again.
    NSUserDefaults::resetSharedInstances();
    const auto stored = NSUserDefaults::standardUserDefaults()->stringForKey(CryptoHelper::kDeviceUUIDKey);
    if (answer.empty()) EXPECT_EQ(stored, p.stored);
    else EXPECT_EQ(stored, answer);
    EXPECT_EQ(CryptoHelper::getDeviceID(), answer);
    EXPECT_EQ(copyOnDisk(), p.copyAfter == kJunk ? std::optional<std::string>("not an id") : p.copyAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Places, DeviceIdentifierTest,
    ::testing::Values(
        // No key file: today's rules; the copy comes with the key file.
        Place{"NothingAnywhere", std::nullopt, std::nullopt, std::nullopt, kNew, std::nullopt},
        Place{"OnlyTheDefault", std::nullopt, std::nullopt, A, A, std::nullopt},
        Place{"OnlyTheCopy", std::nullopt, A, std::nullopt, A, A},
        // A key file and its copy: the copy wins over a lost or different default.
        Place{"DefaultLost", std::vector<std::string>{A}, A, std::nullopt, A, A},
        Place{"DefaultReplacedByANewOne", std::vector<std::string>{A}, A, B, A, A},
        Place{"DefaultNamesAnotherDeviceOfTheFile", std::vector<std::string>{A, B}, A, B, A, A},
        Place{"KeyFileDamaged", std::vector<std::string>{kJunk}, A, std::nullopt, A, A},
        // A copy the key file does not name, beside a default it names, is the stale one.
        Place{"StaleCopy", std::vector<std::string>{B}, A, B, B, B},
        // A key file without a copy (made before copies were kept).
        Place{"CopyMadeForAnOlderVault", std::vector<std::string>{A}, std::nullopt, A, A, A},
        Place{"DeviceJoinedWithAnotherDevicesKeys", std::vector<std::string>{C}, std::nullopt, A, A, std::nullopt},
        Place{"OnlyEntryOfTheKeyFile", std::vector<std::string>{A}, std::nullopt, std::nullopt, A, A},
        Place{"DamagedCopyAndTheOnlyEntry", std::vector<std::string>{A}, kJunk, std::nullopt, A, A},
        Place{"SeveralEntriesAndNothingElse", std::vector<std::string>{A, B}, std::nullopt, std::nullopt, "",
              std::nullopt},
        Place{"DamagedKeyFileAndNothingElse", std::vector<std::string>{kJunk}, std::nullopt, std::nullopt, "",
              std::nullopt}),
    [](const ::testing::TestParamInfo<Place>& info) { return std::string(info.param.name); });

// The kept copy as earlier versions and this one write it, and damaged ones.
TEST(DeviceIdentifierCopyForm, ReadsEveryFormAndRefusesDamage) {
    struct Case {
        std::string text;
        std::optional<std::string> deviceID;  // nullopt: refused as damaged
        std::optional<std::string> type;
    };
    const std::vector<Case> cases{
        {A, A, std::nullopt},
        {A + "\n", A, std::nullopt},
        {A + "\nLongPasswordController", A, "LongPasswordController"},
        {A + "\nDad-UveViewController\n", A, "Dad-UveViewController"},
        {A + "\nWheelController", A, "WheelController"},
        {A + "\nSomethingElse", A, "SomethingElse"},
        {A + "\nFour\tDigit", A, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"not an id\nFourDigitController", std::nullopt, std::nullopt},
        {A.substr(0, 20), std::nullopt, std::nullopt},
        {A + "\n" + std::string(200, 'x'), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto copy = DeviceIdentifierCopy::parse(platform::toBytes(c.text));
        ASSERT_EQ(copy.has_value(), c.deviceID.has_value()) << c.text;
        if (!copy) continue;
        EXPECT_EQ(copy->deviceID, *c.deviceID) << c.text;
        EXPECT_EQ(copy->passwordType, c.type) << c.text;
        const auto again = DeviceIdentifierCopy::parse(copy->format());
        ASSERT_TRUE(again) << c.text;
        EXPECT_EQ(again->deviceID, copy->deviceID);
        EXPECT_EQ(again->passwordType, copy->passwordType);
    }
    EXPECT_EQ((DeviceIdentifierCopy{A, std::nullopt}.format()), platform::toBytes(A)) << "the form of earlier versions";
}

// What is kept reads back whole, or is not written: a type that parse() would
// drop or refuse never takes the identifier with it.
TEST(DeviceIdentifierCopyForm, AWrittenCopyReadsBackOrIsRefused) {
    struct Case {
        DeviceIdentifierCopy copy;
        bool readsBack;
    };
    const std::vector<Case> cases{
        {{A, std::nullopt}, true},
        {{A, "FourDigitController"}, true},
        {{A, std::string(DeviceIdentifierCopy::kReadLimit - A.size() - 1, 'x')}, true},
        {{A, std::string(DeviceIdentifierCopy::kReadLimit - A.size(), 'x')}, false},
        {{A, "Four\nDigit"}, false},
        {{A, ""}, false},
        {{"not an id", std::nullopt}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copy.passwordType.value_or("<none>"));
        EXPECT_EQ(c.copy.readsBack(), c.readsBack);
        const auto again = DeviceIdentifierCopy::parse(c.copy.format());
        if (c.readsBack) {
            ASSERT_TRUE(again);
            EXPECT_EQ(again->deviceID, c.copy.deviceID);
            EXPECT_EQ(again->passwordType, c.copy.passwordType);
        }
    }
}

// The passcode type lives beside the key files too: a lost default comes back
// from the copy while the key file is in place, a copy of an earlier version
// knows none, and keeping the identifier again keeps the type.
class KeptPasswordTypeTest : public test::TestDevice {};

TEST_F(KeptPasswordTypeTest, ALostDefaultComesBackFromTheCopy) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(platform::Value(A), CryptoHelper::kDeviceUUIDKey);
    ASSERT_TRUE(DeviceIdentifier::keepCopy(A));
    EXPECT_EQ(DeviceIdentifier::keptPasswordType(), std::nullopt) << "a copy of an earlier version";
    NSUserDefaults::resetSharedInstances();
    EXPECT_EQ(PasswordTypes::mainPasswordType(), std::nullopt);

    ASSERT_TRUE(DeviceIdentifier::keepPasswordType(std::string(PasswordTypes::kTriPin)));
    ASSERT_TRUE(DeviceIdentifier::keepCopy(A));
    EXPECT_EQ(DeviceIdentifier::keptPasswordType(), PasswordTypes::kTriPin);
    NSUserDefaults::resetSharedInstances();
    EXPECT_EQ(PasswordTypes::mainPasswordType(), std::nullopt) << "no vault in place: a set-up that failed";
    const platform::Value::Dictionary keys{{A, platform::Value(platform::Bytes(48, 0x5A))}};
    ASSERT_TRUE(platform::PropertyList::writeFile(platform::Value(keys), DataKeyFactory::mainKeyFilePath(),
                                                  platform::PropertyList::Format::XML));
    NSUserDefaults::resetSharedInstances();
    EXPECT_EQ(CryptoHelper::getDeviceID(), A);
    EXPECT_EQ(PasswordTypes::mainPasswordType(), PasswordTypes::kTriPin);
    NSUserDefaults::resetSharedInstances();
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey(PasswordTypes::kPasswordTypeKey),
              PasswordTypes::kTriPin)
        << "the default was set back";

    // A default that is there wins; a type dropped is dropped from the copy too.
    NSUserDefaults::standardUserDefaults()->setObject(platform::Value(std::string(PasswordTypes::kWheel)),
                                                      PasswordTypes::kPasswordTypeKey);
    EXPECT_EQ(PasswordTypes::mainPasswordType(), PasswordTypes::kLongPassword);
    ASSERT_TRUE(DeviceIdentifier::keepPasswordType(std::nullopt));
    EXPECT_EQ(DeviceIdentifier::keptPasswordType(), std::nullopt);
    EXPECT_EQ(copyText(), A);
}

// The copy of an earlier vault may still be in place when a new one is made:
// the new key file keeps the new vault's type beside it, never the old one,
// which would derive the wrong key once the defaults are lost.
TEST_F(KeptPasswordTypeTest, ANewMainVaultKeepsItsOwnTypeBesideItsKeyFile) {
    NSUserDefaults::standardUserDefaults()->setObject(platform::Value(A), CryptoHelper::kDeviceUUIDKey);
    ASSERT_TRUE(DeviceIdentifier::keepPasswordType(std::string(PasswordTypes::kTriPin)));
    ASSERT_TRUE(createFirstKeyFile(*Vault::app()->dataKeys(), EncFileManagement::fileAppKeys(),
                                   std::string("1234"), std::string(PasswordTypes::kFourDigit), "test"));
    EXPECT_EQ(DeviceIdentifier::keptPasswordType(), PasswordTypes::kFourDigit);
}

TEST(DeviceIdentifierForm, OnlyUUIDTextsAreWellFormed) {
    EXPECT_TRUE(DeviceIdentifier::isWellFormed(A));
    EXPECT_TRUE(DeviceIdentifier::isWellFormed(CryptoHelper::getUUID()));
    EXPECT_TRUE(DeviceIdentifier::isWellFormed("a0a0a0a0-1111-4111-8111-aaaaaaaaaaaa"));
    for (const char* bad : {"", "RXDJ-CTH", "A0A0A0A0-1111-4111-8111-AAAAAAAAAAA", "A0A0A0A0-1111-4111-8111-AAAAAAAAAAAAA",
                            "A0A0A0A0_1111-4111-8111-AAAAAAAAAAAA", "G0A0A0A0-1111-4111-8111-AAAAAAAAAAAA"})
        EXPECT_FALSE(DeviceIdentifier::isWellFormed(bad)) << bad;
}

}  // namespace
}  // namespace kestrin
