/*
 * Reads and writes the per-file dates of the sync status as a property list. Loading runs from the
 * raw dictionary to the typed status, and saving goes the opposite way through the matching
 * converter. The object holds nothing but the path, so every call works on the file as it is at
 * that moment.
 */
#include "sync/icloud-dropbox/ICloudSyncStatusFile.h"

#include <system_error>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/log/DDLog.h"

namespace kestrin {

namespace fs = std::filesystem;
using platform::Value;

ICloudSyncStatusFile::ICloudSyncStatusFile(fs::path path) : path_(std::move(path)) {}

std::optional<Value> ICloudSyncStatusFile::lastSyncStatus() const {
    std::error_code ec;
    if (!fs::exists(path_, ec)) return Value(Value::Dictionary{});
    // Unreadable content and a root other than a dictionary both end as nothing, which load()
    // takes as the sign to move the file away.
    auto value = platform::PropertyList::readFile(path_);
    if (!value || !value->dictionary()) return std::nullopt;
    return value;
}

ICloudSyncStatusFile::Status ICloudSyncStatusFile::load() const {
    auto value = lastSyncStatus();
    if (value) return statusFromValue(*value);
    platform::Error error;
    if (auto aside = platform::NSFileManager::moveItemAsideAtPath(path_, &error))
        DDLogError("The unreadable sync status {} was kept aside as {}", path_.string(), aside->string());
    else
        DDLogError("The unreadable sync status {} could not be kept aside: {}", path_.string(),
                   error.localizedDescription());
    return {};
}

bool ICloudSyncStatusFile::save(const Status& status) const {
    platform::Error error;
    // The result is not checked here: without the folder the write below fails, and its error is
    // the one logged.
    platform::NSFileManager::createDirectoryAtPath(path_.parent_path());
    const auto bytes = platform::PropertyList::write(valueFromStatus(status), platform::PropertyList::Format::XML);
    if (platform::NSFileManager::writeAtomically(path_, bytes, platform::NSFileManager::Protection::Complete, &error))
        return true;
    DDLogError("The sync status {} could not be written: {}", path_.string(), error.localizedDescription());
    return false;
}

void ICloudSyncStatusFile::remove() const {
    std::error_code ec;
    fs::remove(path_, ec);
    // Removing a missing file leaves the error code clear, so only a real failure is logged.
    if (ec) DDLogError("The sync status {} could not be deleted: {}", path_.string(), ec.message());
}

ICloudSyncStatusFile::Status ICloudSyncStatusFile::statusFromValue(const Value& value) {
    Status status;
    const auto* dictionary = value.dictionary();
    if (!dictionary) return status;
    // With a date under "a" and a text under "b", the status holds "a" alone.
    for (const auto& [key, entry] : *dictionary)
        if (const auto* date = entry.date()) status.emplace(key, *date);
    return status;
}

Value ICloudSyncStatusFile::valueFromStatus(const Status& status) {
    Value::Dictionary dictionary;
    for (const auto& [key, date] : status) dictionary.emplace(key, Value(date));
    return Value(std::move(dictionary));
}

}  // namespace kestrin
