/*
 * Checks that four crypto settings come from the bundle's Info.plist when well formed and from
 * built-in defaults otherwise. Each test points the bundle at a folder under the device root,
 * reads all four settings as one Values snapshot and compares snapshots. The resource path is
 * global to the bundle class, so TearDown resets it before the base class cleans up.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "crypto/CryptoSettings.h"
#include "crypto/DataKeyFactory.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/PropertyList.h"
#include "store/Vault.h"
#include "tests/support/TestDevice.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using platform::Value;

class CryptoSettingsTest : public test::TestDevice {
protected:
    void TearDown() override {
        platform::NSBundle::setResourcePath({});  // back to the app's resources
        test::TestDevice::TearDown();
    }
    // Points the bundle at a folder whose Info.plist holds `info` (none when null).
    void useBundle(const Value& info) {
        fs::path folder = root() / "bundle";
        fs::create_directories(folder);
        // A second call in the same test reuses the folder, so the earlier Info.plist must go
        // first or a null `info` would still find it.
        fs::remove(folder / "Info.plist");
        if (!info.isNull()) {
            ASSERT_TRUE(platform::PropertyList::writeFile(info, folder / "Info.plist", platform::PropertyList::Format::XML));
        }
        platform::NSBundle::setResourcePath(folder);
    }
    struct Values {
        std::string configuration, digest, legacy, question;
        bool operator==(const Values&) const = default;
    };
    static Values current() {
        return {CryptoSettings::configurationKey().toString(), CryptoSettings::digestConstant(),
                CryptoSettings::legacyBackupKey(), CryptoSettings::securityQuestionKey()};
    }
};

TEST_F(CryptoSettingsTest, AppInfoAndBuiltInDefaultsAgree) {
    // Must be read before useBundle, while the app's own resources still apply.
    const Values fromApp = current();
    EXPECT_EQ(fromApp.configuration.size(), 30u);
    EXPECT_EQ(fromApp.digest.size(), 36u);
    EXPECT_EQ(fromApp.legacy.size(), 32u);
    EXPECT_EQ(fromApp.question.size(), 35u);
    useBundle(Value());
    EXPECT_EQ(current(), fromApp);
}

TEST_F(CryptoSettingsTest, InfoValuesOverrideAndMalformedOnesFallBack) {
    useBundle(Value());
    const Values defaults = current();

    Value info;
    info.set(CryptoSettings::kConfigurationKeyInfoKey, "abcdefghijklmnopqrstuvwxyz0123");
    info.set(CryptoSettings::kDigestConstantInfoKey, "01234567-89AB-CDEF-0123-456789ABCDEF");
    info.set(CryptoSettings::kLegacyBackupKeyInfoKey, "LEGACY-key-for-tests-0123456789!");
    info.set(CryptoSettings::kSecurityQuestionKeyInfoKey, "0123456789abcdefghijklmnopqrstuvwxy");
    useBundle(info);
    EXPECT_EQ(current(), (Values{"abcdefghijklmnopqrstuvwxyz0123", "01234567-89AB-CDEF-0123-456789ABCDEF",
                                 "LEGACY-key-for-tests-0123456789!", "0123456789abcdefghijklmnopqrstuvwxy"}));
    // The override reaches the key factory too: this ID is answered with the configuration key,
    // though the test loads no keys.
    EXPECT_EQ(Vault::app()->dataKeys()->getDataKeyForDevice("RXDJ-CTH"),
              SecureBytes::fromString("abcdefghijklmnopqrstuvwxyz0123"));

    // Each entry breaks one rule. "too short" has 9 characters instead of 30, 42 is not text, and
    // the last has the right 35 characters but capitals.
    Value malformed;
    malformed.set(CryptoSettings::kConfigurationKeyInfoKey, "too short");
    malformed.set(CryptoSettings::kDigestConstantInfoKey, "01234567-89ab-cdef-0123-456789abcdef");  // lower case
    malformed.set(CryptoSettings::kLegacyBackupKeyInfoKey, 42);
    malformed.set(CryptoSettings::kSecurityQuestionKeyInfoKey, "UPPER-CASE-IS-NOT-ALLOWED-HERE-0123");
    useBundle(malformed);
    EXPECT_EQ(current(), defaults);
}

}  // namespace
}  // namespace kestrin
