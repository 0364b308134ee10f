#pragma once

#include <string>

// The descriptors of this device written with each per-device key record and
// used in cache identifiers, read from the device profile.
class iOSMacDevice {
public:
    static std::string deviceType();           // the localised model name ("iPhone")
    static std::string deviceDesc();           // the user-given device name
    static std::string deviceUserInterface();  // "iPad" on a tablet, else "iPhone"
    static std::string systemVersion();        // "10.0"
    static bool isRetinaDisplay();             // screen scale exactly 2 (3 answers false)
};
