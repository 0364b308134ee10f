#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The simulated device: a folder holding "Library", "Documents", "tmp" and the
// app-group containers. It is KESTRIN_HOME, by default
// $XDG_DATA_HOME/kestrin/device (or ~/.local/share/kestrin/device). The cloud
// services of every simulated device live in KESTRIN_CLOUD, by default
// $XDG_DATA_HOME/kestrin/cloud. Two devices are two folders sharing one cloud.
class DeviceFolder {
public:
    // The device folder, read from the environment on first use and created
    // with its sub-folders when missing.
    static std::filesystem::path home();
    static std::filesystem::path library();
    static std::filesystem::path documents();
    static std::filesystem::path tmp();
    static std::filesystem::path preferences();  // Library/Preferences
    static std::filesystem::path caches();       // Library/Caches
    // The container of an application group, created when missing.
    static std::filesystem::path appGroupContainer(const std::string& groupIdentifier);
    static std::filesystem::path cloud();

    // Moves this process to another device (tests, a second simulated device).
    // Shared instances that cache paths (user defaults) are reset by their own
    // reset functions; this only changes the folders.
    static void setHome(const std::filesystem::path& home);
    static void setCloud(const std::filesystem::path& cloud);
};

}  // namespace platform
