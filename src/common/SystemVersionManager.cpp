/*
 * Answers questions about the device from its current profile, with nothing cached here. Version
 * tests go through one numeric comparison, and idiom tests feed the screen and width classes. The
 * phone models themselves are told apart by DeviceUtil.
 */
#include "common/SystemVersionManager.h"

#include <cmath>

#include "common/BuildNumberComparison.h"
#include "common/DeviceUtil.h"
#include "platform/foundation/DeviceProfile.h"

namespace {

// The status bar of the simulated device: never the taller in-call bar.
constexpr double kStatusBarHeight = 20.0;

const platform::DeviceProfile& profile() { return platform::DeviceProfile::current(); }

}  // namespace

bool SystemVersionManager::systemVersionIsGreaterThanOrEqualTo(const std::string& version) {
    return BuildNumberComparison::compare(profile().systemVersion, version) >= 0;
}

// These three tests read the same system version: "10.0" passes "7.0" but not "10.9", because 0 is
// below 9 in the second part.
bool SystemVersionManager::isIOS7() { return systemVersionIsGreaterThanOrEqualTo("7.0"); }
bool SystemVersionManager::isOSXMavericks() { return systemVersionIsGreaterThanOrEqualTo("10.9"); }
bool SystemVersionManager::isOSXYosemite() { return systemVersionIsGreaterThanOrEqualTo("10.10"); }
bool SystemVersionManager::isIOS5() { return true; }
bool SystemVersionManager::isIOSDevice() { return true; }
bool SystemVersionManager::isMacDevice() { return false; }
bool SystemVersionManager::isMac() { return false; }

bool SystemVersionManager::isIpad() { return profile().idiom == platform::DeviceProfile::Idiom::Pad; }
bool SystemVersionManager::isIphone() { return profile().idiom == platform::DeviceProfile::Idiom::Phone; }

bool SystemVersionManager::isiPadRetinaDisplay() { return isIpad() && profile().scale == 2.0; }

// Either side may exceed the limit, so orientation does not matter: 320 by 568 passes, 320 by 480
// does not.
bool SystemVersionManager::is4InchesDisplay() {
    return !isIpad() && (profile().screenWidth > 480.0 || profile().screenHeight > 480.0);
}

// Defined by exclusion: a phone that DeviceUtil recognises as neither model lands here, whatever
// its real width.
bool SystemVersionManager::isIphone320() {
    return isIphone() && !DeviceUtil::isCurrentDeviceiPhone6() && !DeviceUtil::isCurrentDeviceiPhone6Plus();
}

bool SystemVersionManager::isIphone375() { return isIphone() && DeviceUtil::isCurrentDeviceiPhone6(); }
bool SystemVersionManager::isIphone414() { return isIphone() && DeviceUtil::isCurrentDeviceiPhone6Plus(); }

int SystemVersionManager::deviceHeight() {
    double height = profile().screenHeight;
    // With the bar fixed at 20 the condition is false, so a height of 568 is returned as 568.
    if (std::trunc(kStatusBarHeight) >= 21.0) height -= 20.0;
    return static_cast<int>(height);
}

bool SystemVersionManager::deviceRequieredLowQualityThumbnailOnScroll() {
    return DeviceUtil::isCurrentDeviceSlow();
}
