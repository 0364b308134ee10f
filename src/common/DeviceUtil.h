#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Value.h"

namespace platform {
template <class T>
class Singleton;
}

// What the app needs to know about the hardware: the model identifier
// ("iPhone7,2"), device classes derived from it, its readable name and camera
// access. Answers come from the device profile (platform::DeviceProfile) and
// the model table, the resource "model-identifiers.plist": model identifier
// to "Device" (readable name) and "isSlow" (too slow for full-quality
// thumbnails while scrolling). Screen tests read the portrait screen.
class DeviceUtil {
public:
    // The shared instance, made once (thread-safe) with the model table.
    static std::shared_ptr<DeviceUtil> sharedInstance();
    // Drops the shared instance so that the next call reads the table again (tests).
    static void resetSharedInstance();

    // The model table; null when the resource is missing or unreadable, and
    // then every lookup finds nothing.
    const ::platform::Value& devicesDict() const { return devicesDict_; }

    // A system-information value by name ("hw.machine", "hw.model"); "" for
    // any other name.
    static std::string getSysInfoByName(const char* name);
    // "hw.machine", or "hw.model" when the machine names neither a phone nor a
    // tablet (an iPod touch, a simulator).
    static std::string platform();
    // The table's readable name of the model, else the model identifier itself.
    static std::string platformString();

    // Model tests on the identifier without its "iphone"/"ipad" prefix.
    static bool isCurrentDeviceiPhone6Plus();  // 7,1 or 8,2
    static bool isCurrentDeviceiPhone6();      // 7,2
    // The phone number read as a single-precision number is above 7.0 (7,1 and later).
    static bool isCurrentDeviceGreaterThanOrEqualToiPhone6();
    // The tablet number is above 5.0, or within 4.1 to 4.3 (iPad4,1 to iPad4,3).
    static bool isCurrentDeviceGreaterThanOrEqualToiPadAir();

    static bool isCurrentDeviceiPhone4S();  // screen exactly 480 points high
    static bool isCurrentDeviceiPhone5();   // screen exactly 568 points high
    static bool isCurrentDeviceiPhone();    // phone idiom
    static bool isCurrentDeviceiPad();      // tablet idiom
    // The table's "isSlow" for the model; false when the table has no entry.
    static bool isCurrentDeviceSlow();
    // Whether a camera can be opened; false without one or without permission.
    static bool isKestrinAuthorizedToAccessTheCamera();

    DeviceUtil(const DeviceUtil&) = delete;
    DeviceUtil& operator=(const DeviceUtil&) = delete;

private:
    DeviceUtil();
    static ::platform::Singleton<DeviceUtil>& shared();
    // The entry of the current model in the table; null when absent.
    ::platform::Value currentModelEntry() const;

    ::platform::Value devicesDict_;
};
