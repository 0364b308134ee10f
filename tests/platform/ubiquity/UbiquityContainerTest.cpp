/*
 * Checks what UbiquityContainer hands out on a device without and then with an iCloud account: the
 * container's URL, its Documents folder and the service folder. The test's steps run in order on
 * one device, with signIn flipping the account flag and containerURL turning the callback's answer
 * into a return value. The later path checks build on the URL obtained once signed in.
 */
#include "platform/ubiquity/UbiquityContainer.h"

#include <gtest/gtest.h>

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/ubiquity/UbiquitySyncAgent.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using platform::UbiquityContainer;

class UbiquityContainerTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        prepareMainQueue();
    }
    void TearDown() override {
        UbiquityContainer::stopSharedAgent();
        cleanUpMainQueue();
        TestDevice::TearDown();
    }
    void signIn(bool signedIn) {
        // Changes a copy of the current profile and sets it back, so that its other fields keep
        // their values.
        auto profile = platform::DeviceProfile::current();
        profile.iCloudAccountAvailable = signedIn;
        platform::DeviceProfile::setCurrent(profile);
    }
    std::optional<fs::path> containerURL(const std::string& identifier) {
        // The flag is needed because nullopt is itself an answer: url alone could not tell a
        // refusal from a callback that has not run yet.
        bool called = false;
        std::optional<fs::path> url;
        UbiquityContainer::URLForUbiquityContainerIdentifier(identifier, [&](std::optional<fs::path> found) {
            called = true;
            url = std::move(found);
        });
        EXPECT_TRUE(settleUntil([&] { return called; }));
        return url;
    }
};

TEST_F(UbiquityContainerTest, TheContainerURLComesOnTheMainQueueForThisAppsContainerWhenSignedIn) {
    signIn(false);
    EXPECT_EQ(containerURL(UbiquityContainer::kContainerIdentifier), std::nullopt);
    platform::Error error;
    EXPECT_FALSE(UbiquityContainer::documentsFolder(&error));
    EXPECT_EQ(error.code, platform::UbiquityErrorNoAccount);

    signIn(true);
    EXPECT_EQ(containerURL("iCloud.com.other.app"), std::nullopt);
    const auto url = containerURL(UbiquityContainer::kContainerIdentifier);
    ASSERT_TRUE(url);
    EXPECT_EQ(*url, UbiquityContainer::localFolder());
    EXPECT_EQ(containerURL(""), url);
    // The device's copy and the service copy are apart: one in the device
    // folder, one per account in the cloud folder.
    EXPECT_EQ(url->parent_path().parent_path(), platform::DeviceFolder::library());
    const auto service = UbiquityContainer::serviceFolder();
    ASSERT_TRUE(service);
    EXPECT_EQ(service->parent_path().parent_path().parent_path(), platform::DeviceFolder::cloud());

    const auto documents = UbiquityContainer::documentsFolder();
    ASSERT_TRUE(documents);
    EXPECT_EQ(*documents, *url / "Documents");
    // The mask drops the bits above 0777, such as set-group-ID, so that only the access bits are
    // compared: 0700, the owner alone.
    EXPECT_EQ(fs::status(*documents).permissions() & fs::perms::all, fs::perms::owner_all);
}

}  // namespace
}  // namespace kestrin::test
