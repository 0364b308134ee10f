#include "common/iOSMacDevice.h"

#include <gtest/gtest.h>

#include "platform/foundation/DeviceProfile.h"
#include "tests/support/TestDevice.h"

namespace {

using platform::DeviceProfile;

class iOSMacDeviceTest : public kestrin::test::TestDevice {};

TEST_F(iOSMacDeviceTest, DescriptorsComeFromTheDevice) {
    DeviceProfile profile;
    profile.idiom = DeviceProfile::Idiom::Pad;
    profile.name = "Ann's tablet";
    profile.localizedModel = "iPad";
    profile.systemVersion = "9.3.5";
    profile.scale = 2.0;
    DeviceProfile::setCurrent(profile);
    EXPECT_EQ(iOSMacDevice::deviceType(), "iPad");
    EXPECT_EQ(iOSMacDevice::deviceDesc(), "Ann's tablet");
    EXPECT_EQ(iOSMacDevice::deviceUserInterface(), "iPad");
    EXPECT_EQ(iOSMacDevice::systemVersion(), "9.3.5");
    EXPECT_TRUE(iOSMacDevice::isRetinaDisplay());

    profile.idiom = DeviceProfile::Idiom::Phone;
    profile.localizedModel = "iPhone";
    profile.scale = 3.0;  // only a scale of exactly 2 counts
    DeviceProfile::setCurrent(profile);
    EXPECT_EQ(iOSMacDevice::deviceType(), "iPhone");
    EXPECT_EQ(iOSMacDevice::deviceUserInterface(), "iPhone");
    EXPECT_FALSE(iOSMacDevice::isRetinaDisplay());
    profile.scale = 1.0;
    DeviceProfile::setCurrent(profile);
    EXPECT_FALSE(iOSMacDevice::isRetinaDisplay());
}

}  // namespace
