#include "common/SystemVersionManager.h"

#include <cmath>

#include "common/DeviceUtil.h"
#include "platform/foundation/DeviceProfile.h"

namespace {

// The status bar of the simulated device: never the taller in-call bar.
constexpr double kStatusBarHeight = 20.0;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Compares texts the way a numeric string search does: runs of digits by
// their value, every other character by its code; the shorter text is the
// smaller when one is the start of the other. Answers -1, 0 or 1.
int compareNumerically(const std::string& a, const std::string& b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            size_t endA = i;
            size_t endB = j;
            while (endA < a.size() && isDigit(a[endA])) ++endA;
            while (endB < b.size() && isDigit(b[endB])) ++endB;
            while (i + 1 < endA && a[i] == '0') ++i;  // leading zeros do not count
            while (j + 1 < endB && b[j] == '0') ++j;
            const size_t lengthA = endA - i;
            const size_t lengthB = endB - j;
            if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
            const int order = a.compare(i, lengthA, b, j, lengthB);
            if (order != 0) return order < 0 ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

const platform::DeviceProfile& profile() { return platform::DeviceProfile::current(); }

}  // namespace

bool SystemVersionManager::systemVersionIsGreaterThanOrEqualTo(const std::string& version) {
    return compareNumerically(profile().systemVersion, version) >= 0;
}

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

bool SystemVersionManager::is4InchesDisplay() {
    return !isIpad() && (profile().screenWidth > 480.0 || profile().screenHeight > 480.0);
}

bool SystemVersionManager::isIphone320() {
    return isIphone() && !DeviceUtil::isCurrentDeviceiPhone6() && !DeviceUtil::isCurrentDeviceiPhone6Plus();
}

bool SystemVersionManager::isIphone375() { return isIphone() && DeviceUtil::isCurrentDeviceiPhone6(); }
bool SystemVersionManager::isIphone414() { return isIphone() && DeviceUtil::isCurrentDeviceiPhone6Plus(); }

int SystemVersionManager::deviceHeight() {
    double height = profile().screenHeight;
    if (std::trunc(kStatusBarHeight) >= 21.0) height -= 20.0;
    return static_cast<int>(height);
}

bool SystemVersionManager::deviceRequieredLowQualityThumbnailOnScroll() {
    return DeviceUtil::isCurrentDeviceSlow();
}
