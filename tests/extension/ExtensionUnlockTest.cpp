// The passcode check against the app's shared file and the logins it opens.
#include <gtest/gtest.h>

#include "common/ExtensionSharedNames.h"
#include "crypto/PasswordTypes.h"
#include "extension/ExtensionCodeChecker.h"
#include "extension/ExtensionSharedGroupManager.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "tests/extension/ExtensionSharedContainer.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

using extension::ExtensionSharedGroupManager;

// Offers one manager per test, created before the test has written a shared file. Tests that write
// later through the same manager therefore rely on it reading the file again at each check.
class ExtensionUnlockTest : public TestDevice {
protected:
    void SetUp() override {
        // Comes first so that the shared path below is asked for only after the base fixture is
        // set up.
        TestDevice::SetUp();
        shared = std::make_unique<ExtensionSharedGroupManager>(ExtensionSharedGroupManager::dataURLInSharedContext());
    }
    ExtensionSharedGroupManager& manager() { return *shared; }

    std::unique_ptr<ExtensionSharedGroupManager> shared;
};

// C is added without field names, and the titles are not in alphabetical order, so callers can
// check both absent names and sorting.
ExtensionSharedContainer threeLogins(const std::string& passcode, const std::string& type) {
    ExtensionSharedContainer container(passcode, type);
    container.addLogin("A", "Example mail", "ann@example.org", "Mail-Pass-1", "https://mail.example.org", "email",
                       "pass");
    container.addLogin("B", "Shop", "ann.shop", "Shop-Pass-2", "https://www.shop.example.co.uk", "user", "secret");
    container.addLogin("C", "Forum", "annb", "Forum-Pass-3", "forum.test.org");
    return container;
}

// For each type, wrong codes are tried before the right one on the same manager, which shows that
// a refusal leaves no logins, sends no notification and does not block a later unlock.
TEST_F(ExtensionUnlockTest, EachPasscodeTypeOpensWithItsCodeOnlyAndPostsOnce) {
    struct Case {
        const char* type;
        const char* code;
        const char* wrong;
    };
    // The wrong codes are near misses where the type allows it: 0125 is the start of 01258, and
    // the kTriPin codes differ only in their last key.
    const Case cases[] = {
        {PasswordTypes::kFourDigit, "2468", "1357"},
        {PasswordTypes::kLongPassword, "Blue-Heron-77", "Blue-Heron-76"},
        {PasswordTypes::kPatternLock, "01258", "0125"},
        {PasswordTypes::kTriPin, "D-1C-RedS-StarD-4", "D-1C-RedS-StarD-5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        threeLogins(c.code, c.type).write();
        // A new manager for each case, because one that is already unlocked would start with
        // logins in its list.
        ExtensionSharedGroupManager fresh(ExtensionSharedGroupManager::dataURLInSharedContext());
        // Declared before observer, whose callback holds a reference to it, so it is destroyed
        // after observer.
        int posted = 0;
        auto observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
            kExtensionAuthenticatedNotification, nullptr,
            [&](const platform::NSNotification&) { ++posted; });
        EXPECT_FALSE(fresh.isPasswordGood(c.wrong));
        EXPECT_FALSE(fresh.isPasswordGood(""));
        EXPECT_TRUE(fresh.allItems().empty());
        EXPECT_EQ(posted, 0);
        EXPECT_TRUE(fresh.isPasswordGood(c.code));
        EXPECT_EQ(posted, 1);
        // Stops here on a wrong count, since the lines below index up to 2.
        ASSERT_EQ(fresh.allItems().size(), 3u);
        // Kept decrypted, in title order.
        EXPECT_EQ(fresh.allItems()[0].title, "Example mail");
        EXPECT_EQ(fresh.allItems()[1].title, "Forum");
        // Sorted by title, index 1 is C, which was added without field names, and index 2 is B,
        // the shop.
        EXPECT_EQ(fresh.allItems()[1].loginName, std::nullopt);
        EXPECT_EQ(fresh.allItems()[2].url, "https://www.shop.example.co.uk");
        EXPECT_EQ(fresh.getValueFromEncryptedData(*fresh.allItems()[2].encryptedPassword,
                                                  fresh.allItems()[2].deviceID),
                  "Shop-Pass-2");
    }
}

// Each of the four keys can be read as a digit, a colour or a shape, which makes 3 * 3 * 3 * 3 =
// 81 readings. The passcode is the last of them, so the checker has to go through the whole list.
TEST_F(ExtensionUnlockTest, TriPinReadingsAreTriedInOrderUpToTheLastOne) {
    // The 81st reading of four keys is the one made of their shapes.
    threeLogins("S-+S-FlagS-StarS-Heart", PasswordTypes::kTriPin).write();
    extension::ExtensionCodeChecker checker(std::make_shared<ExtensionSharedGroupManager>(
        ExtensionSharedGroupManager::dataURLInSharedContext()));
    const char* keys[4][3] = {{"D-1", "C-Red", "S-+"},
                              {"D-2", "C-Blue", "S-Flag"},
                              {"D-3", "C-Pink", "S-Star"},
                              {"D-4", "C-Gray", "S-Heart"}};
    std::vector<std::string> readings;
    for (int n = 0; n < 81; ++n) {
        std::string reading;
        // Takes n as a four-digit number in base 3, highest digit first, with weights 27, 9, 3 and
        // 1. For n = 5 the digits are 0, 0, 1, 2, giving D-1, D-2, C-Pink, S-Heart. The remainder
        // has to be taken before the weight shrinks. After the last place the weight becomes 0,
        // but the loop ends before dividing by it.
        for (int place = 0, rest = n, weight = 27; place < 4; ++place, rest %= weight, weight /= 3)
            reading += keys[place][rest / weight];
        readings.push_back(reading);
    }
    ASSERT_EQ(readings.back(), "S-+S-FlagS-StarS-Heart");
    std::string matched;
    EXPECT_EQ(checker.checkCandidates(readings, matched), LoginCodeChecker::Verdict::Good);
    EXPECT_EQ(matched, "S-+S-FlagS-StarS-Heart");
    // Leaves the 80 readings that do not open the file.
    readings.pop_back();
    // The checker has just accepted a code and matched still holds it, so this also shows that an
    // earlier success does not carry over and that matched is cleared.
    EXPECT_EQ(checker.checkCandidates(readings, matched), LoginCodeChecker::Verdict::Wrong);
    EXPECT_EQ(matched, "");
}

// A single bad entry refuses the right passcode for the whole file, even though the other device's
// key is intact.
TEST_F(ExtensionUnlockTest, AKeyThatIsNotADataKeyRefusesTheCodeAndKeepsNothing) {
    struct Case {
        const char* name;
        std::function<void(ExtensionSharedContainer&)> damage;
    };
    // Each damage adds OTHER beside the good entry the constructor made, so the master key itself
    // is still right.
    const Case cases[] = {
        // Bad padding: a block of another key's cipher text.
        {"bad padding", [](ExtensionSharedContainer& c) { c.setRawKey("OTHER", platform::Bytes(16, 0x5a)); }},
        // Good padding, but bytes no data key has (a control character).
        {"not a key", [](ExtensionSharedContainer& c) { c.setRawKey("OTHER", c.encryptWithMasterKey("key\x01")); }},
        {"empty key", [](ExtensionSharedContainer& c) { c.setRawKey("OTHER", c.encryptWithMasterKey("")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtensionSharedContainer container = threeLogins("2468", PasswordTypes::kFourDigit);
        c.damage(container);
        container.write();
        EXPECT_FALSE(manager().isPasswordGood("2468"));
        EXPECT_TRUE(manager().allItems().empty());
        // Asks for the undamaged device, whose key must not be kept from the refused attempt
        // either.
        EXPECT_FALSE(manager().dataKeyForDevice(ExtensionSharedContainer::kDeviceID));
    }
}

TEST_F(ExtensionUnlockTest, AMissingOrMalformedFileOffersNoLoginsAndOpensNothing) {
    // hasWebLogins needs no passcode: it is false while there is no file and true below as soon as
    // one is written.
    EXPECT_FALSE(manager().hasWebLogins());
    EXPECT_FALSE(manager().isPasswordGood("2468"));
    threeLogins("2468", PasswordTypes::kFourDigit).write();
    EXPECT_TRUE(manager().hasWebLogins());
    const auto path = ExtensionSharedGroupManager::dataURLInSharedContext();
    // In turn: text that does not parse, a dictionary whose keys entry has the wrong type, and a
    // root that is no dictionary.
    for (const char* content : {"not a property list", "<plist><dict><key>keys</key><string>x</string></dict></plist>",
                                "<plist><array/></plist>"}) {
        SCOPED_TRACE(content);
        const std::string text = content;
        ASSERT_TRUE(platform::NSFileManager::writeAtomically(path, platform::Bytes(text.begin(), text.end())));
        // The same manager saw a good file a moment ago, so an answer remembered from then would
        // fail here.
        EXPECT_FALSE(manager().hasWebLogins());
        EXPECT_FALSE(manager().isPasswordGood("2468"));
    }
}

}  // namespace
}  // namespace kestrin::test
