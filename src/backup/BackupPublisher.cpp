/*
 * Copies finished backups into a folder and removes old automatic ones from it. Publishing goes
 * through a hidden temporary file that takes the final name last. Pruning reads the device out of
 * each file name and compares it with the name the caller passes, so that name must have the form
 * that backup file names use.
 */
#include "backup/BackupPublisher.h"

#include <algorithm>
#include <regex>
#include <system_error>

#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/log/DDLog.h"

namespace fs = std::filesystem;

namespace kestrin {

namespace {

constexpr const char* kPublishSuffix = ".publishing";

// A name with a slash could leave the folder, since appending "/x" to a path replaces the whole
// path. A NUL would cut the name short in system calls.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

bool BackupPublisher::publishFile(const fs::path& file, const fs::path& folder, const std::string& targetName,
                                  platform::Error* error) {
    const std::string name = targetName.empty() ? file.filename().string() : targetName;
    if (!isPlainFileName(name)) {
        return platform::fail(error, platform::Error::withDescription(platform::NSCocoaErrorDomain, 4,
                                                                      "Not a file name: " + name));
    }
    if (!platform::NSFileManager::createDirectoryAtPath(folder, error)) return false;
    const fs::path target = folder / name;
    // The temporary file lies in the target folder itself, so the rename does not cross file
    // systems. For "a.vqbx" it is ".a.vqbx.publishing".
    const fs::path temporary = folder / ("." + name + kPublishSuffix);
    std::error_code ignored;
    fs::remove(temporary, ignored);  // a leftover of an interrupted copy
    if (!platform::NSFileManager::copyItemAtPath(file, temporary, error)) {
        fs::remove(temporary, ignored);
        return false;
    }
    // The protection is set before the rename, so the new copy does not appear under its final
    // name without it.
    if (!platform::NSFileManager::setProtection(temporary, platform::NSFileManager::Protection::Complete, error) ||
        !platform::NSFileManager::renameIntoPlace(temporary, target, error)) {
        fs::remove(temporary, ignored);
        return false;
    }
    return true;
}

// The greedy group runs to the last item count, so a device name may hold "_":
// "3-1-16_My_Phone_(42_items)_2-05-09 PM.vqbd" gives "My_Phone".
std::optional<std::string> BackupPublisher::deviceNameOfAutomaticBackup(const std::string& fileName) {
    // The date and the time hold no "_"; the device field is everything
    // between the date and the last "_(<N>_items)_".
    static const std::regex pattern(R"(^[^_]*_(.*)_\([0-9]+_items\)_[^_]*\.vqbd$)");
    std::smatch match;
    if (!std::regex_match(fileName, match, pattern)) return std::nullopt;
    return match[1].str();
}

std::string BackupPublisher::currentDeviceNameForBackups() {
    std::string device = platform::DeviceProfile::current().name;
    // Only the space character is dropped. Tabs, underscores and the rest stay, and the comparison
    // while pruning is exact.
    device.erase(std::remove(device.begin(), device.end(), ' '), device.end());
    return device;
}

std::optional<fs::path> BackupPublisher::removeOldestAutomaticBackupIfNeeded(const fs::path& folder,
                                                                              const std::string& deviceName) {
    // A file name with nothing between the date and the count yields an empty device field, which
    // an empty argument would match.
    if (deviceName.empty()) return std::nullopt;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    size_t count = 0;
    std::optional<fs::path> oldest;
    fs::file_time_type oldestDate;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != std::string(".") + kAutomaticBackupExtension) continue;
        if (!entry.is_regular_file(ec)) continue;
        const auto device = deviceNameOfAutomaticBackup(name);
        if (!device || *device != deviceName) continue;
        const auto date = entry.last_write_time(ec);
        // A file whose date cannot be read is not counted either, so it cannot push the count to
        // the limit.
        if (ec) continue;
        ++count;
        // The strict comparison keeps the first file listed when dates are equal.
        if (!oldest || date < oldestDate) {
            oldest = entry.path();
            oldestDate = date;
        }
    }
    // With three matching files one goes and two stay. With five, four stay until the next call.
    if (count < kAutomaticBackupsKept || !oldest) return std::nullopt;
    platform::Error error;
    if (!platform::NSFileManager::removeItemAtPath(*oldest, &error)) {
        DDLogWarn("backup: the oldest automatic backup could not be removed: {}", error.localizedDescription());
        return std::nullopt;
    }
    return oldest;
}

}  // namespace kestrin
