/*
 * Tests how the decoy code is kept in the shared user defaults: as a dictionary with a salt, an
 * iteration count and a verifier, which can check a code but does not contain it. The tests call
 * the static functions of DecoyCodeVerifier and then read the same defaults directly to see what
 * was stored. Two older forms, clear text and an encrypted value, are planted by hand and have to
 * be converted by the first query. The last test covers where the key of the encrypted form comes
 * from.
 */
#include <algorithm>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "crypto/CryptoSettings.h"
#include "crypto/DecoyCodeVerifier.h"
#include "crypto/NSMutableData+Crypto.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/TestDevice.h"

namespace kestrin {
namespace {

using V = DecoyCodeVerifier;

std::shared_ptr<platform::NSUserDefaults> defaults() { return platform::NSUserDefaults::standardUserDefaults(); }

bool contains(const platform::Bytes& bytes, const std::string& text) {
    // An empty text would count as found in any non-empty bytes, so pass the text that must be
    // absent in full.
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

class DecoyCodeVerifierTest : public test::TestDevice {
protected:
    void TearDown() override {
        // The last test points the bundle at a folder under root(); without this reset, later
        // tests would go on looking there.
        platform::NSBundle::setResourcePath({});  // back to the app's resources
        test::TestDevice::TearDown();
    }
};

TEST_F(DecoyCodeVerifierTest, KeepsOnlyASaltedVerifier) {
    EXPECT_FALSE(V::hasCode());
    EXPECT_FALSE(V::matches(std::string("2580")));

    V::setCode(std::string("2580"));
    EXPECT_TRUE(V::hasCode());
    EXPECT_TRUE(V::matches(std::string("2580")));
    // One digit changed, one missing, one too many and no text at all: the whole code has to
    // agree, not just its beginning.
    for (const char* wrong : {"2581", "258", "25800", ""}) EXPECT_FALSE(V::matches(std::string(wrong))) << wrong;
    EXPECT_FALSE(V::matches(std::nullopt));

    const platform::Value stored = defaults()->objectForKey(V::kPasswordKey);
    ASSERT_TRUE(stored.dictionary());
    EXPECT_FALSE(contains(*stored["verifier"].data(), "2580"));
    EXPECT_EQ(stored["salt"].data()->size(), 16u);

    // Two codes stored one after the other have different salts.
    const platform::Bytes firstSalt = *stored["salt"].data();
    V::setCode(std::string("2580"));
    EXPECT_NE(*defaults()->objectForKey(V::kPasswordKey)["salt"].data(), firstSalt);

    // Storing nullopt removes the code, so even the code that matched before is refused.
    V::setCode(std::nullopt);
    EXPECT_FALSE(V::hasCode());
    EXPECT_FALSE(V::matches(std::string("2580")));
}

TEST_F(DecoyCodeVerifierTest, ClearCodeOfAnEarlierVersionIsReplacedOnFirstUse) {
    defaults()->setObject(platform::Value("7777"), V::kLegacyClearCodeKey);
    // This query does the conversion itself, so it has to come before the checks of what the
    // defaults hold.
    EXPECT_TRUE(V::hasCode());
    EXPECT_FALSE(defaults()->hasStoredValue(V::kLegacyClearCodeKey));
    EXPECT_TRUE(defaults()->objectForKey(V::kPasswordKey).dictionary());
    EXPECT_TRUE(V::matches(std::string("7777")));
}

TEST_F(DecoyCodeVerifierTest, EncryptedCodeOfAnEarlierVersionIsReplacedOnFirstUse) {
    // The older encrypted form sits under the same key as the new one, but as plain data instead
    // of a dictionary. The four digits are encrypted in place, so the bytes stored below are the
    // ciphertext.
    platform::Bytes encrypted = {'8', '8', '9', '9'};
    SecureBytes key = CryptoSettings::decoyCodeKey();
    ASSERT_TRUE(Crypto::encryptWithBinaryKey(encrypted, key.span()));
    defaults()->setObject(platform::Value(encrypted), V::kPasswordKey);

    EXPECT_TRUE(V::matches(std::string("8899")));
    EXPECT_TRUE(defaults()->objectForKey(V::kPasswordKey).dictionary());
    EXPECT_FALSE(V::matches(std::string("8898")));
}

TEST_F(DecoyCodeVerifierTest, UnreadableOrDamagedValuesMatchNothing) {
    defaults()->setObject(platform::Value(platform::Bytes{1, 2, 3}), V::kPasswordKey);
    // hasCode() also drops a value it cannot read, which is why the stored value is looked for
    // only afterwards.
    EXPECT_FALSE(V::hasCode());
    EXPECT_FALSE(defaults()->hasStoredValue(V::kPasswordKey));

    platform::Value damaged;
    damaged.set("salt", platform::Value(platform::Bytes(16, 1)));
    // The fields are all present and the salt has its usual 16 bytes, but the iteration count is
    // 0. Such an entry has to be refused.
    damaged.set("iterations", platform::Value(0));
    damaged.set("verifier", platform::Value(platform::Bytes(32, 2)));
    defaults()->setObject(damaged, V::kPasswordKey);
    EXPECT_FALSE(V::matches(std::string("1234")));
}

TEST_F(DecoyCodeVerifierTest, TheKeyOfTheEarlierFormComesFromTheInfoOrItsDefault) {
    // Taken while the app's own resources are still in use; it is the value that the cases below
    // must fall back to.
    const std::string fromApp = CryptoSettings::decoyCodeKey().toString();
    EXPECT_EQ(fromApp.size(), 32u);

    const auto folder = root() / "bundle";
    std::filesystem::create_directories(folder);
    platform::NSBundle::setResourcePath(folder);  // no Info.plist: the built-in default
    EXPECT_EQ(CryptoSettings::decoyCodeKey().toString(), fromApp);

    struct Case {
        const char* value;
        bool taken;
    };
    // The first and third values both have 32 characters, so only the tab can make the third one
    // fail. The second fails by its length. A refused value yields the default, not an empty or
    // shortened key.
    for (const Case& c : {Case{"decoy-key-for-tests-0123456789AB", true}, Case{"too short", false},
                          Case{"decoy-key-with-a-tab\t-0123456789", false}}) {
        platform::Value info;
        info.set(CryptoSettings::kDecoyCodeKeyInfoKey, platform::Value(c.value));
        ASSERT_TRUE(platform::PropertyList::writeFile(info, folder / "Info.plist", platform::PropertyList::Format::XML));
        // Set again after each write, so that a case does not rely on the bundle noticing the
        // changed file.
        platform::NSBundle::setResourcePath(folder);
        EXPECT_EQ(CryptoSettings::decoyCodeKey().toString(), c.taken ? std::string(c.value) : fromApp) << c.value;
    }
}

}  // namespace
}  // namespace kestrin
