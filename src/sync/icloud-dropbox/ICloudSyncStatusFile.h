#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

namespace kestrin {

// The sync status file of an iCloud Drive store ("lastSyncStatus" in the
// store's folder): an XML property list whose root dictionary maps the
// container path of each file applied to the store to the modification date
// of the version applied. The file is replaced atomically, owner-only. A
// file that cannot be read is kept aside ("<name>.damaged") and reported, and
// the status then starts empty; it is never overwritten in place.
class ICloudSyncStatusFile {
public:
    using Status = std::map<std::string, platform::Date>;

    explicit ICloudSyncStatusFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }

    // The saved dictionary as it stands: empty when there is no file, nothing
    // when the file exists but holds no dictionary.
    std::optional<platform::Value> lastSyncStatus() const;
    // The saved status, entries whose key is no text or whose value is no
    // date passed over; empty without a file. A damaged file is kept aside.
    Status load() const;
    // Writes the whole status, replacing the file; NO (logged) on failure.
    bool save(const Status& status) const;
    // Deletes the file; a missing file is no failure.
    void remove() const;

    // The status entries of a dictionary (outside input: anything else is dropped).
    static Status statusFromValue(const platform::Value& value);
    static platform::Value valueFromStatus(const Status& status);

private:
    std::filesystem::path path_;
};

}  // namespace kestrin
