#include "common/SystemVersionManager.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/DeviceProfile.h"
#include "tests/support/TestDevice.h"

namespace {

using platform::DeviceProfile;

class SystemVersionManagerTest : public kestrin::test::TestDevice {};

void useSystemVersion(const std::string& version) {
    DeviceProfile profile;
    profile.systemVersion = version;
    DeviceProfile::setCurrent(profile);
}

TEST_F(SystemVersionManagerTest, VersionsCompareNumberByNumber) {
    struct Case {
        const char* system;
        const char* asked;
        bool expected;
    };
    const Case cases[] = {
        {"10.0", "9.3", true},
        {"9.3", "10.0", false},
        {"10.10", "10.9", true},
        {"10.9", "10.10", false},
        {"10.0", "10.0", true},
        {"10.0", "10", true},
        {"10", "10.0", false},
        {"9.3.5", "9.3", true},
        {"11.0.1", "11.0.2", false},
        {"11.0.10", "11.0.9", true},
        {"7.0", "7.0", true},
        {"6.1.3", "7.0", false},
    };
    for (const Case& c : cases) {
        useSystemVersion(c.system);
        EXPECT_EQ(SystemVersionManager::systemVersionIsGreaterThanOrEqualTo(c.asked), c.expected)
            << c.system << " >= " << c.asked;
    }
}

TEST_F(SystemVersionManagerTest, NamedSystemTests) {
    useSystemVersion("10.9");
    EXPECT_TRUE(SystemVersionManager::isOSXMavericks());
    EXPECT_FALSE(SystemVersionManager::isOSXYosemite());
    useSystemVersion("10.10");
    EXPECT_TRUE(SystemVersionManager::isOSXYosemite());
    useSystemVersion("9.3");
    EXPECT_TRUE(SystemVersionManager::isIOS7());
    EXPECT_FALSE(SystemVersionManager::isOSXMavericks());
    useSystemVersion("6.1");
    EXPECT_FALSE(SystemVersionManager::isIOS7());

    EXPECT_TRUE(SystemVersionManager::isIOS5());
    EXPECT_TRUE(SystemVersionManager::isIOSDevice());
    EXPECT_FALSE(SystemVersionManager::isMacDevice());
    EXPECT_FALSE(SystemVersionManager::isMac());
}

TEST_F(SystemVersionManagerTest, IdiomAndScreen) {
    struct Case {
        DeviceProfile::Idiom idiom;
        double width;
        double height;
        double scale;
        bool iPadRetina;
        bool fourInches;
    };
    const Case cases[] = {
        {DeviceProfile::Idiom::Phone, 320, 480, 2, false, false},
        {DeviceProfile::Idiom::Phone, 320, 568, 2, false, true},
        {DeviceProfile::Idiom::Phone, 414, 736, 3, false, true},
        {DeviceProfile::Idiom::Pad, 768, 1024, 2, true, false},
        {DeviceProfile::Idiom::Pad, 768, 1024, 1, false, false},
        {DeviceProfile::Idiom::Pad, 1024, 1366, 3, false, false},
    };
    for (const Case& c : cases) {
        DeviceProfile profile;
        profile.idiom = c.idiom;
        profile.screenWidth = c.width;
        profile.screenHeight = c.height;
        profile.scale = c.scale;
        DeviceProfile::setCurrent(profile);
        const bool pad = c.idiom == DeviceProfile::Idiom::Pad;
        EXPECT_EQ(SystemVersionManager::isIpad(), pad);
        EXPECT_EQ(SystemVersionManager::isIphone(), !pad);
        EXPECT_EQ(SystemVersionManager::isiPadRetinaDisplay(), c.iPadRetina) << c.width << "x" << c.height;
        EXPECT_EQ(SystemVersionManager::is4InchesDisplay(), c.fourInches) << c.width << "x" << c.height;
        // The status bar is always the normal 20 points: the whole screen height.
        EXPECT_EQ(SystemVersionManager::deviceHeight(), static_cast<int>(c.height));
    }
}

TEST_F(SystemVersionManagerTest, PhoneWidthClassesFollowTheModel) {
    struct Case {
        DeviceProfile::Idiom idiom;
        const char* machine;
        bool is320;
        bool is375;
        bool is414;
    };
    const Case cases[] = {
        {DeviceProfile::Idiom::Phone, "iPhone7,1", false, false, true},
        {DeviceProfile::Idiom::Phone, "iPhone8,2", false, false, true},
        {DeviceProfile::Idiom::Phone, "iPhone7,2", false, true, false},
        {DeviceProfile::Idiom::Phone, "iPhone8,1", true, false, false},
        {DeviceProfile::Idiom::Phone, "iPhone6,2", true, false, false},
        {DeviceProfile::Idiom::Pad, "iPad4,1", false, false, false},
    };
    for (const Case& c : cases) {
        DeviceProfile profile;
        profile.idiom = c.idiom;
        profile.machine = c.machine;
        DeviceProfile::setCurrent(profile);
        EXPECT_EQ(SystemVersionManager::isIphone320(), c.is320) << c.machine;
        EXPECT_EQ(SystemVersionManager::isIphone375(), c.is375) << c.machine;
        EXPECT_EQ(SystemVersionManager::isIphone414(), c.is414) << c.machine;
    }
}

TEST_F(SystemVersionManagerTest, LowQualityThumbnailsOnSlowDevices) {
    DeviceProfile profile;
    profile.machine = "iPhone4,1";
    DeviceProfile::setCurrent(profile);
    EXPECT_TRUE(SystemVersionManager::deviceRequieredLowQualityThumbnailOnScroll());
    profile.machine = "iPhone8,1";
    DeviceProfile::setCurrent(profile);
    EXPECT_FALSE(SystemVersionManager::deviceRequieredLowQualityThumbnailOnScroll());
}

}  // namespace
