#pragma once

#include <string>

namespace platform {

// What the app may ask about the simulated hardware: idiom, screen, names and
// system values. Read from "device.plist" in the device folder when present
// (keys "idiom" = "phone" | "pad", "screenWidth", "screenHeight", "scale",
// "name", "model", "localizedModel", "systemVersion", "hw.machine",
// "hw.model", "cameraAvailable", "iCloudAccountAvailable", "iCloudAccountName",
// "wifiInterface"), else the defaults of a 375-point phone.
struct DeviceProfile {
    enum class Idiom { Phone, Pad };

    Idiom idiom = Idiom::Phone;
    double screenWidth = 375;   // points, portrait
    double screenHeight = 667;  // points, portrait
    double scale = 2.0;
    std::string name = "Kestrin Device";
    std::string model = "iPhone";
    std::string localizedModel = "iPhone";
    std::string systemVersion = "10.0";
    std::string machine = "iPhone7,2";  // "hw.machine"
    std::string hwModel = "N61AP";      // "hw.model"
    bool cameraAvailable = true;
    bool iCloudAccountAvailable = true;  // a cloud account is signed in
    // The signed-in cloud account (two devices with one name share their cloud data).
    std::string iCloudAccountName = "kestrin.user@icloud.test";
    // The network interface that plays the Wi-Fi ("lo" in tests); empty
    // means the first non-loopback IPv4 interface that is up.
    std::string wifiInterface;

    // The profile of this device (read once; see reload()).
    static const DeviceProfile& current();
    // Reads the device folder's profile again (after setHome or a write).
    static void reload();
    // Replaces the current profile in memory (tests).
    static void setCurrent(const DeviceProfile& profile);
    // Writes a profile to the device folder so that the next reload picks it up.
    static bool save(const DeviceProfile& profile);
};

}  // namespace platform
