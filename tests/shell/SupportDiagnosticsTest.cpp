/*
 * Checks what the support diagnostics report about iCloud Drive, depending on the iCloud setting,
 * the variant asked for and the device's cloud account. The fixture supplies a linked store and a
 * backup file in a local container folder; a test then switches the setting or the device profile
 * and gathers anew. These switches are shared state, so they must be set before gathering, and
 * what they leave behind carries over to the next gathering.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "crypto/iCloudKeyManagement.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSBundle.h"
#include "platform/ubiquity/UbiquityContainer.h"
#include "shell/ContextManagement+Support.h"
#include "shell/SupportDiagnostics.h"
#include "store/ContextObject.h"
#include "store/ContextObjectFactory.h"
#include "store/RemoteContextKind.h"
#include "sync/icloud-dropbox/ICloudContextUtils.h"
#include "tests/store/StoreRegistryFixture.h"
#include "tests/support/SettleUntil.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// The iCloud Drive kind as far as the diagnostics ask it: the linked store.
class LinkedStoreKind : public RemoteContextKind {
public:
    // A lookup by name finds nothing here; the store is handed out only as the available context.
    std::shared_ptr<ContextObject> contextWithName(const std::string&) const override { return nullptr; }
    std::shared_ptr<ContextObject> availableContext() const override { return linked; }
    // The diagnostics are expected to report this store as FileContextiCloudAB12, so the expected
    // names below carry that prefix.
    std::shared_ptr<ContextObject> linked = ContextObject::contextWithName("iCloudAB12");
};

class SupportDiagnosticsTest : public StoreRegistryTest {
protected:
    void SetUp() override {
        StoreRegistryTest::SetUp();
        ContextObjectFactory::registerRemoteKind(ContextObjectFactory::kiCloud, std::make_shared<LinkedStoreKind>());
        // Joining with an empty path adds a trailing separator, so the folder is handed over in
        // its directory form.
        iCloudKeyManagement::sharedInstance()->setICloudPath(
            (platform::UbiquityContainer::localFolder() / "").string(), {});
        // A backup in the container's Documents folder.
        writeFile(platform::UbiquityContainer::localFolder() / "Documents" / "Kestrin-Backup.vqbx", "backup");
    }
    void TearDown() override {
        // Puts null in place of the test's kind, so that later tests do not meet its linked store
        // in the factory.
        ContextObjectFactory::registerRemoteKind(ContextObjectFactory::kiCloud, nullptr);
        StoreRegistryTest::TearDown();
    }

    // Makes the callback's result a return value, and waits because the callback writes to a
    // local. If no answer comes, the expectation fails and default diagnostics are returned, so
    // the caller never reads an empty optional.
    static SupportDiagnostics gathered(SupportDiagnostics::Variant variant) {
        std::optional<SupportDiagnostics> out;
        SupportDiagnostics::gather(variant, "", [&](SupportDiagnostics d) { out = std::move(d); });
        EXPECT_TRUE(settleUntil([&] { return out.has_value(); }));
        return out.value_or(SupportDiagnostics{});
    }
};

TEST_F(SupportDiagnosticsTest, TheICloudDriveRowsFollowItsSettingTheLinkedStoreAndTheContainer) {
    // Looked up and not written out, so the comparison follows the language in use.
    const std::string none = platform::NSLocalizedString(Support::kNoBackupsFound);
    const std::string containerName = platform::UbiquityContainer::localFolder().filename().string();
    struct Case {
        bool on;
        SupportDiagnostics::Variant variant;
        const char* linkedName;
        std::string path;
        bool backupFound;
    };
    using Variant = SupportDiagnostics::Variant;
    // With the setting off, name and path are empty in both variants, and only the backup search
    // tells them apart. With it on, the two variants agree.
    const Case cases[] = {
        {false, Variant::Mail, "", "", false},
        // The status message looks for iCloud Drive backups whatever the setting.
        {false, Variant::StatusMessage, "", "", true},
        {true, Variant::Mail, "FileContextiCloudAB12", containerName, true},
        {true, Variant::StatusMessage, "FileContextiCloudAB12", containerName, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.on ? "on, " : "off, ") + (c.variant == Variant::Mail ? "mail" : "status message"));
        ICloudContextUtils::setICloudSettingActivated(c.on);
        const auto d = gathered(c.variant);
        EXPECT_EQ(d.iCloudActivated, c.on);
        EXPECT_EQ(d.iCloudActivatedContextName, c.linkedName);
        EXPECT_EQ(d.iCloudPath, c.path);
        if (c.backupFound) {
            EXPECT_NE(d.lastBackupIniCloudDrive, none);
            // The exact wording is left open; the row only has to differ from the text for no
            // backup and to hold a part in brackets after a comma.
            EXPECT_NE(d.lastBackupIniCloudDrive.find(", ("), std::string::npos) << d.lastBackupIniCloudDrive;
        } else {
            EXPECT_EQ(d.lastBackupIniCloudDrive, none);
        }
    }
    // Relies on the last case having left the setting on, which is why the status reads Activated.
    const std::string body = Support::htmlBody(gathered(Variant::Mail), Variant::Mail, std::nullopt);
    EXPECT_NE(body.find("iCloud Status</td><td>Activated</td>"), std::string::npos);
}

TEST_F(SupportDiagnosticsTest, WithoutACloudAccountNoICloudDriveBackupIsLookedFor) {
    // The setting is on, the backup file exists and the status message searches in either case, so
    // the missing account is the one reason left for finding nothing.
    ICloudContextUtils::setICloudSettingActivated(true);
    platform::DeviceProfile profile = platform::DeviceProfile::current();
    profile.iCloudAccountAvailable = false;
    platform::DeviceProfile::setCurrent(profile);
    EXPECT_EQ(gathered(SupportDiagnostics::Variant::StatusMessage).lastBackupIniCloudDrive,
              platform::NSLocalizedString(Support::kNoBackupsFound));
    // The current profile is shared, so a default one is put back. The check above is an EXPECT,
    // so this line runs even when it fails.
    platform::DeviceProfile::setCurrent(platform::DeviceProfile{});
}

}  // namespace
}  // namespace kestrin::test
