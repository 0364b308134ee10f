#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"

namespace kestrin {

// The fetched records that this device could not read or apply, each parked
// with why. A parked record stops no fetch: the fetch goes on past it and its
// change token moves on. Parking answers whether that version of the record
// is new here, so that it is reported once, not again when the same version
// comes back (a fetch from the start, a later launch). A later version that
// is applied, or the record's deletion, takes it out. The list is kept in
// its own file (a property list, written atomically, owner-only); a damaged
// file is kept aside and the list starts empty. Without a file the list
// lives as long as the object. Main thread.
class SyncParkedRecords {
public:
    struct Entry {
        std::string recordName;
        std::string recordType;
        std::string recordChangeTag;
        // Why it could not be read or applied.
        std::string reason;
        platform::Date parkedOn;
    };

    explicit SyncParkedRecords(std::optional<std::filesystem::path> file) : file_(std::move(file)) {}
    SyncParkedRecords(const SyncParkedRecords&) = delete;
    SyncParkedRecords& operator=(const SyncParkedRecords&) = delete;

    // Parks that version of the record; true when it was not parked yet.
    bool park(const std::string& recordName, const std::string& recordType, const std::string& recordChangeTag,
              const std::string& reason);
    // Takes the record out, whatever its version; nothing when it is not parked.
    void unpark(const std::string& recordName);
    bool isParked(const std::string& recordName) const;
    std::size_t count() const;
    // Oldest first.
    std::vector<Entry> entries() const;

private:
    void load() const;
    void save() const;

    std::optional<std::filesystem::path> file_;
    mutable bool loaded_ = false;
    mutable std::map<std::string, Entry> entries_;
};

}  // namespace kestrin
