/*
 * Answers the device's identifier from memory, else from its file, else from a new one written to
 * disk. The form check decides whether stored text is used or its file moved aside. One lock spans
 * the whole sequence, so threads asking at once get the same identifier.
 */
#include "platform/cloudkit/CKDeviceIdentity.h"

#include <fstream>
#include <map>
#include <mutex>

#include "platform/cloudkit/CKError.h"
#include "platform/cloudkit/CKRecordID.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"

namespace platform {

bool CKDeviceIdentity::isIdentifier(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // Hexadecimal letters count in upper case only: "A" at index 0 passes, "a" is refused.
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

std::optional<std::string> CKDeviceIdentity::current(Error* error) {
    static std::mutex mutex;
    // Read once per device folder of the process.
    static std::map<std::filesystem::path, std::string> known;
    std::lock_guard lock(mutex);
    const auto folder = DeviceFolder::library() / "CloudKit";
    const auto file = folder / "device-identifier";
    if (const auto it = known.find(file); it != known.end()) return it->second;
    std::error_code ignored;
    if (std::filesystem::exists(file, ignored)) {
        std::ifstream in(file);
        std::string stored;
        std::getline(in, stored);
        // An empty file leaves `stored` empty, which fails the length check and takes the
        // move-aside path below.
        if (isIdentifier(stored)) return known[file] = stored;
        if (!NSFileManager::moveItemAsideAtPath(file, error)) return std::nullopt;
    }
    const std::string made = CKRecordID::makeRecordName();
    if (!NSFileManager::createDirectoryAtPath(folder, error) ||
        !NSFileManager::writeAtomically(file, toBytes(made + "\n"), NSFileManager::Protection::Complete, error)) {
        return std::nullopt;
    }
    // Remembered only once written: after a failed write the next call starts over.
    return known[file] = made;
}

}  // namespace platform
