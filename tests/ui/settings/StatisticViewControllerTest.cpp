/*
 * Checks that the statistics screen and the key detail screen tell the length of a data key
 * without ever showing its text. The fixture fills the vault with a master key and three device
 * keys, then each test opens the screens and compares rows, masks and visible text. A replaceable
 * link stands in for iCloud, so its answer can be chosen by the test. The last test covers the
 * length rule on raw bytes.
 */
#include <gtest/gtest.h>

#include "crypto/DataKeyFactory.h"
#include "crypto/MasterKeyManagement.h"
#include "crypto/SecureBytes.h"
#include "store/Vault.h"
#include "sync/icloud-dropbox/ICloudContextUtils.h"
#include "ui/settings/KeyTextLength.h"
#include "ui/settings/SettingKeyDetailViewController.h"
#include "ui/settings/StatisticViewController.h"
#include "store/EncFileManagement.h"
#include "tests/ui/settings/SettingsTabTestCase.h"

namespace kestrin {
namespace {

// Four characters repeated eight times give the length of 32 that the tests expect.
constexpr const char* kPlainKey = "k3Y!k3Y!k3Y!k3Y!k3Y!k3Y!k3Y!k3Y!";
// The letter t is no hex digit, so it ends the escape before it and the literal needs no
// splitting.
constexpr const char* kAccentedKey = "\xC3\xA9t\xC3\xA9";  // "été": 3 characters in 5 bytes

class StatisticViewControllerTest : public test::SettingsTabTestCase {
protected:
    // Two keys are saved to the app key file, and all three are then made available in memory. The
    // master key has to be set first, because saving the keys takes it as an argument.
    void SetUp() override {
        SettingsTabTestCase::SetUp();
        Vault::app()->masterKeys()->setMasterKey(SecureBytes(std::vector<uint8_t>(32, 7)));
        DataKeyFactory::KeyMap keys;
        keys.emplace("DEVICE-A", SecureBytes::fromString(kPlainKey));
        keys.emplace("DEVICE-B", SecureBytes::fromString(kAccentedKey));
        const auto master = Vault::app()->masterKeys()->masterKey();
        platform::Error error;
        // The folder is created beforehand so that the save does not depend on an earlier test
        // having made it.
        std::filesystem::create_directories(EncFileManagement::fileAppKeys().parent_path());
        ASSERT_TRUE(Vault::app()->dataKeys()->saveDataKeys(keys, *master, EncFileManagement::fileAppKeys(),
                                                                   &error))
            << error.localizedDescription();
        // Added after the save, so this key exists in memory but not in the file. Its bytes are
        // not valid UTF-8, which gives it a text length of 0.
        keys.emplace("DEVICE-C", SecureBytes(std::vector<uint8_t>{0xFF, 0xFE, 0x41}));
        Vault::app()->dataKeys()->setAvailableKeys(std::make_shared<DataKeyFactory::KeyMap>(std::move(keys)));
    }
    void TearDown() override {
        // The keys live in the shared vault, so they are removed before the base class cleans up.
        Vault::app()->dataKeys()->removeDataKeyFromMemory();
        Vault::app()->masterKeys()->unloadMasterKeyFromMemory();
        SettingsTabTestCase::TearDown();
    }
};

TEST_F(StatisticViewControllerTest, KeyRowsHoldTheDeviceAndTheLengthOnly) {
    auto screen = std::make_shared<StatisticViewController>();
    auto navigation = host(screen);
    ASSERT_FALSE(screen->sectionContent().empty());
    const auto& keys = screen->sectionContent().back();
    // Three keys are available, but only the two with readable text appear as rows.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].title, "DEVICE-A");
    EXPECT_EQ(keys[0].keyLength, std::optional<size_t>(32));
    EXPECT_EQ(keys[1].title, "DEVICE-B");
    // The accented key counts 3, its characters, and not 5, its bytes.
    EXPECT_EQ(keys[1].keyLength, std::optional<size_t>(3));
    EXPECT_EQ(screen->headerTextForSection(static_cast<long>(screen->sectionContent().size()) - 1), "KEYS");
    EXPECT_TRUE(shows("DEVICE-A"));
    EXPECT_FALSE(shows(kPlainKey));
    screenshot("statistics");

    run("tap DEVICE-A");
    auto detail = std::dynamic_pointer_cast<SettingKeyDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->deviceID(), "DEVICE-A");
    EXPECT_TRUE(shows("Key Info"));
    EXPECT_TRUE(shows(SettingKeyDetailViewController::maskedKey(32)));
    // The mask must be visible and the key text must not, so both are checked on the same screen.
    EXPECT_FALSE(shows(kPlainKey));
    screenshot("key-detail");
}

// A key that is not valid text and a device that has no key both end in an empty mask. The screen
// still shows its two rows, the device and the mask, in each case.
TEST_F(StatisticViewControllerTest, TheMaskHasOneDotPerCharacterOfTheKeyText) {
    const struct {
        const char* device;
        size_t dots;
    } cases[] = {{"DEVICE-A", 32}, {"DEVICE-B", 3}, {"DEVICE-C", 0}, {"UNKNOWN", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        auto detail = std::make_shared<SettingKeyDetailViewController>(c.device);
        host(detail);
        ASSERT_EQ(detail->content().size(), 1u);
        ASSERT_EQ(detail->content()[0].size(), 2u);
        EXPECT_EQ(detail->content()[0][0].detail, c.device);
        EXPECT_EQ(detail->content()[0][1].detail, SettingKeyDetailViewController::maskedKey(c.dots));
    }
    EXPECT_EQ(SettingKeyDetailViewController::maskedKey(2), "\u25CF\u25CF");
}

TEST_F(StatisticViewControllerTest, WithICloudDriveOnTheKeyDetailShowsICloudsRecordOnceItAnswers) {
    using Record = SettingKeyDetailViewController::ICloudKeyRecord;
    // The list is shared with the closure, while held is captured by reference, so the test can
    // change the answer between openings. The link must therefore not be called after this test
    // body ends; TearDown() resets the links.
    auto asked = std::make_shared<std::vector<std::string>>();
    std::optional<Record> held;
    SettingsTabLinks::sharedInstance()->fetchICloudKeyRecord =
        [asked, &held](const std::string& device, SettingKeyDetailViewController::ICloudKeyRecordAnswer answer) {
            asked->push_back(device);
            // The answer is given within the call itself, before the fetch returns.
            answer(held);
        };
    // Builds and hosts a new statistics screen each time, so every opening reads the current
    // setting and the current answer. The cast gives null if the tap led elsewhere, hence the
    // assertions after each call.
    auto openKeyOfDeviceA = [this] {
        auto screen = std::make_shared<StatisticViewController>();
        auto navigation = host(screen);
        run("tap DEVICE-A");
        settle(1);
        return std::dynamic_pointer_cast<SettingKeyDetailViewController>(navigation->topViewController());
    };

    // Storage off: iCloud is not asked and the screen has one section.
    auto detail = openKeyOfDeviceA();
    ASSERT_TRUE(detail);
    EXPECT_TRUE(asked->empty());
    EXPECT_EQ(detail->content().size(), 1u);

    defaults()->setBool(true, ICloudContextUtils::kActivatedKey);
    detail = openKeyOfDeviceA();
    ASSERT_TRUE(detail);
    // One entry proves that iCloud was asked once for this opening and not at all for the one
    // before.
    EXPECT_EQ(*asked, std::vector<std::string>{"DEVICE-A"});
    ASSERT_EQ(detail->content().size(), 2u);
    ASSERT_EQ(detail->content()[1].size(), 1u);
    EXPECT_EQ(detail->content()[1][0].title, "iCloud");
    // An empty answer still adds the second section, with a single row that says so.
    EXPECT_EQ(detail->content()[1][0].detail, "Not Available");
    EXPECT_TRUE(shows("Not Available"));

    held = Record{platform::Date::fromTimeIntervalSince1970(1700000000), "Office iPad", "iPad"};
    detail = openKeyOfDeviceA();
    ASSERT_TRUE(detail);
    ASSERT_EQ(detail->content().size(), 2u);
    ASSERT_EQ(detail->content()[1].size(), 3u);
    EXPECT_EQ(detail->content()[1][0].title, "Updated:");
    // Only the presence of a date is checked, not its wording.
    EXPECT_FALSE(detail->content()[1][0].detail.empty());
    EXPECT_EQ(detail->content()[1][1].detail, "Office iPad");
    EXPECT_EQ(detail->content()[1][2].title, "Type");
    EXPECT_EQ(detail->content()[1][2].detail, "iPad");
    // The key itself stays masked.
    EXPECT_TRUE(shows(SettingKeyDetailViewController::maskedKey(32)));
    EXPECT_FALSE(shows(kPlainKey));
    screenshot("key-detail-icloud");
}

// The length is counted in UTF-16 units, so F0 9F 94 91 gives 2. One bad sequence makes the whole
// text count 0: 'a' followed by a cut C3 gives 0, not 1.
TEST_F(StatisticViewControllerTest, KeyLengthCountsTextUnitsOfValidUTF8Only) {
    const struct {
        std::vector<unsigned char> bytes;
        size_t length;
    } cases[] = {{{'a', 'b', 'c'}, 3},
                 {{0xC3, 0xA9}, 1},
                 {{0xF0, 0x9F, 0x94, 0x91}, 2},  // one character outside the basic plane: two units
                 {{'a', 0xC3}, 0},               // cut sequence
                 {{0xED, 0xA0, 0x80}, 0},        // surrogate
                 {{}, 0}};
    for (const auto& c : cases) EXPECT_EQ(keyTextLength(c.bytes), c.length);
}

}  // namespace
}  // namespace kestrin
