/*
 * Works out where the simulated device and its cloud live on disk, and makes the folders as they
 * are asked for. Both roots sit in one mutex-guarded state, and the environment is read only while
 * a stored root is empty, so a setter called first wins over the variables. The sub-folder calls
 * all go through home(), which makes the standard folders once per home.
 */
#include "platform/foundation/DeviceFolder.h"

#include <cstdlib>
#include <mutex>

#include "platform/foundation/NSFileManager.h"

namespace platform {
namespace {

struct Folders {
    std::mutex mutex;
    std::filesystem::path home;
    std::filesystem::path cloud;
    // The folders below are made once per home the process is given: every
    // call otherwise checked four folders, several times per file operation.
    bool homeEnsured = false;
};

Folders& folders() {
    static Folders f;
    return f;
}

std::filesystem::path dataHome() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share";
    return std::filesystem::temp_directory_path();
}

// The variable's value is used as it stands; an unset or empty one falls back. With HOME=/home/u
// and no XDG_DATA_HOME, "device" gives /home/u/.local/share/kestrin/device.
std::filesystem::path fromEnvironment(const char* name, const char* fallbackLeaf) {
    if (const char* value = std::getenv(name); value && *value) return value;
    return dataHome() / "kestrin" / fallbackLeaf;
}

std::filesystem::path ensured(const std::filesystem::path& path) {
    // Owner-only folders; one that cannot be made shows up at first use.
    NSFileManager::createDirectoryAtPath(path);
    return path;
}

}  // namespace

std::filesystem::path DeviceFolder::home() {
    auto& f = folders();
    std::lock_guard lock(f.mutex);
    if (f.home.empty()) f.home = fromEnvironment("KESTRIN_HOME", "device");
    if (!f.homeEnsured) {
        ensured(f.home / "Library" / "Preferences");
        ensured(f.home / "Library" / "Caches");
        ensured(f.home / "Documents");
        ensured(f.home / "tmp");
        f.homeEnsured = true;
    }
    return f.home;
}

std::filesystem::path DeviceFolder::library() { return home() / "Library"; }
std::filesystem::path DeviceFolder::documents() { return home() / "Documents"; }
std::filesystem::path DeviceFolder::tmp() { return home() / "tmp"; }
std::filesystem::path DeviceFolder::preferences() { return library() / "Preferences"; }
std::filesystem::path DeviceFolder::caches() { return library() / "Caches"; }

std::filesystem::path DeviceFolder::appGroupContainer(const std::string& groupIdentifier) {
    // home() has released the mutex by the time it returns, so the container is made outside the
    // lock.
    return ensured(home() / "AppGroup" / groupIdentifier);
}

std::filesystem::path DeviceFolder::cloud() {
    auto& f = folders();
    std::lock_guard lock(f.mutex);
    if (f.cloud.empty()) f.cloud = fromEnvironment("KESTRIN_CLOUD", "cloud");
    return ensured(f.cloud);
}

void DeviceFolder::setHome(const std::filesystem::path& home) {
    auto& f = folders();
    std::lock_guard lock(f.mutex);
    f.home = home;
    // The new home has to get its own standard folders on the next home() call. An empty path
    // makes that call read the environment again.
    f.homeEnsured = false;
}

void DeviceFolder::setCloud(const std::filesystem::path& cloud) {
    auto& f = folders();
    std::lock_guard lock(f.mutex);
    f.cloud = cloud;
}

}  // namespace platform
