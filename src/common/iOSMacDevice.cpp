/*
 * Describes the device through single fields of the current profile, read afresh on each call.
 */
#include "common/iOSMacDevice.h"

#include "platform/foundation/DeviceProfile.h"

std::string iOSMacDevice::deviceType() { return platform::DeviceProfile::current().localizedModel; }

std::string iOSMacDevice::deviceDesc() { return platform::DeviceProfile::current().name; }

std::string iOSMacDevice::deviceUserInterface() {
    // An idiom other than Pad is reported as "iPhone", so the answer is one of two fixed words.
    return platform::DeviceProfile::current().idiom == platform::DeviceProfile::Idiom::Pad ? "iPad" : "iPhone";
}

std::string iOSMacDevice::systemVersion() { return platform::DeviceProfile::current().systemVersion; }

bool iOSMacDevice::isRetinaDisplay() { return platform::DeviceProfile::current().scale == 2.0; }
