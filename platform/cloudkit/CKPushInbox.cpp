#include "platform/cloudkit/CKPushInbox.h"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "platform/cloudkit/CKPushPayload.h"
#include "platform/cloudkit/CKRecordID.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSFileManager.h"

namespace platform {
namespace {

constexpr const char* kPayloadExtension = ".push";

bool isPayloadName(const std::string& name) {
    return name.size() > 5 && name.ends_with(kPayloadExtension) && !NSFileManager::isAtomicWriteLeftoverName(name);
}

}  // namespace

bool CKPushInbox::deliver(const std::filesystem::path& containerFolder, const std::string& device, const Value& payload,
                          Error* error) {
    const auto folder = folderOf(containerFolder, device);
    if (!NSFileManager::createDirectoryAtPath(folder, error)) return false;
    // Nanoseconds of the wall clock, then a unique name: the order of sending.
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    const auto name = fmt::format("{:020d}-{}{}", nanoseconds, CKRecordID::makeRecordName(), kPayloadExtension);
    return NSFileManager::writeAtomically(folder / name, CKPushPayload::encode(payload),
                                          NSFileManager::Protection::Complete, error);
}

std::vector<Value> CKPushInbox::take(std::vector<Error>* damaged) const {
    std::vector<Value> payloads;
    std::vector<std::string> names;
    std::error_code listed;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, listed)) {
        const auto name = entry.path().filename().string();
        if (isPayloadName(name) && entry.is_regular_file()) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        const auto file = folder_ / name;
        Error error;
        std::optional<Value> payload;
        std::error_code sized;
        const auto size = std::filesystem::file_size(file, sized);
        if (!sized && size <= CKPushPayload::kMaxBytes) {
            if (auto bytes = NSFileManager::contentsAtPath(file, &error)) payload = CKPushPayload::read(*bytes, &error);
        } else {
            error = Error::withDescription(NSCocoaErrorDomain, NSFileReadCorruptFileError, "The push payload is too large");
        }
        if (payload) {
            std::error_code removed;
            std::filesystem::remove(file, removed);
            payloads.push_back(std::move(*payload));
            continue;
        }
        const auto aside = folder_ / "Damaged";
        NSFileManager::createDirectoryAtPath(aside);
        std::error_code moved;
        std::filesystem::rename(file, aside / name, moved);
        if (damaged) damaged->push_back(std::move(error));
    }
    return payloads;
}

}  // namespace platform
