/*
 * Makes a temporary folder for each test and points the device and cloud paths into it.
 */
#include "tests/support/TestDevice.h"

#include <cstdlib>
#include <string>

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSUserDefaults.h"

namespace kestrin::test {

void resetDeviceSharedState() {
    platform::NSUserDefaults::resetSharedInstances();
    platform::DeviceProfile::reload();
}

void useTabletDevice() {
    // Starts from a default profile, so fields not set below do not keep the current device's
    // values.
    platform::DeviceProfile profile;
    profile.idiom = platform::DeviceProfile::Idiom::Pad;
    profile.screenWidth = 768;
    profile.screenHeight = 1024;
    profile.model = "iPad";
    platform::DeviceProfile::setCurrent(profile);
}

void TestDevice::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrin-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's, so it needs a writable string.
    char* made = mkdtemp(pattern.data());
    ASSERT_NE(made, nullptr);
    root_ = made;
    platform::DeviceFolder::setHome(root_ / "device");
    platform::DeviceFolder::setCloud(root_ / "cloud");
    // Comes after the new paths are set, so that the reload does not work with the old ones.
    resetDeviceSharedState();
}

void TestDevice::TearDown() {
    resetDeviceSharedState();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

}  // namespace kestrin::test
