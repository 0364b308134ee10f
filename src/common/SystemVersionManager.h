#pragma once

#include <string>

// System-version, idiom and screen-size tests, read from the device profile
// (platform::DeviceProfile) in portrait.
class SystemVersionManager {
public:
    // The system version compared with `version` number by number ("10.10" is
    // above "10.9") is not smaller.
    static bool systemVersionIsGreaterThanOrEqualTo(const std::string& version);
    static bool isIOS7();           // at least "7.0"
    static bool isOSXMavericks();   // at least "10.9"
    static bool isOSXYosemite();    // at least "10.10"
    static bool isIOS5();           // the ubiquity container lookup exists: always
    static bool isIOSDevice();      // true
    static bool isMacDevice();      // false
    static bool isMac();            // false
    static bool isIpad();
    static bool isIphone();
    static bool isiPadRetinaDisplay();  // tablet with a screen scale of exactly 2
    static bool is4InchesDisplay();     // not a tablet, and a screen side above 480 points
    // Phone width classes by model: 320 (neither 6 nor 6 Plus), 375 (6), 414 (6 Plus).
    static bool isIphone320();
    static bool isIphone375();
    static bool isIphone414();
    // The screen height in whole points, less 20 while a double-height status
    // bar shows (one at least 21 points high). The status bar is always the
    // normal 20 points here: there is no in-call bar.
    static int deviceHeight();
    static bool deviceRequieredLowQualityThumbnailOnScroll();  // the device is slow
};
