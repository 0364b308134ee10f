#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace platform {

class SQLiteConnection;

// What one device knows of its copy of the cloud document container, kept
// in SQLite in the device's folder: per file the latest version the service
// holds, the version the local copy holds and how the local copy looked when
// it was last in step (so that an edit shows without reading the file), and
// the conflict versions put beside it; the last change number learned and
// the service journal it came from. Rows read back are checked; a row that
// fails is dropped. Used on one thread at a time; not copyable.
class UbiquityLocalJournal {
public:
    struct Entry {
        std::string path;          // relative, checked
        int64_t version = 0;       // latest version on the service (0: never uploaded)
        int64_t size = 0;          // of that version
        double modified = 0;       // of that version, seconds since 1970
        std::string hash;          // of that version
        int64_t localVersion = 0;  // the version the local copy holds (0: none, or written here)
        // The local copy as last seen in step (localSize -1: no local copy expected).
        int64_t localModifiedNs = 0;
        int64_t localSize = -1;
        uint64_t localInode = 0;
        std::vector<int64_t> conflicts;  // conflict versions put beside the local copy

        bool expectsLocalCopy() const { return localSize >= 0; }
        bool operator==(const Entry&) const = default;
    };

    // Opens (creating) the journal in `folder`; a damaged one is moved aside
    // and reported (UbiquityErrorDamagedJournal): nullptr.
    static std::unique_ptr<UbiquityLocalJournal> open(const std::filesystem::path& folder, Error* error = nullptr);
    ~UbiquityLocalJournal();
    UbiquityLocalJournal(const UbiquityLocalJournal&) = delete;
    UbiquityLocalJournal& operator=(const UbiquityLocalJournal&) = delete;

    const std::map<std::string, Entry>& entries() const { return entries_; }
    const Entry* entry(const std::string& path) const;
    int64_t sequence() const { return sequence_; }
    const std::string& incarnation() const { return incarnation_; }
    // This device's name in the service's journal (random, made once).
    const std::string& deviceIdentifier() const { return device_; }

    // One change of the journal, applied in one transaction or not at all.
    struct Change {
        std::vector<Entry> puts;
        std::vector<std::string> erases;
        std::optional<int64_t> sequence;
        std::optional<std::string> incarnation;
        bool forgetAll = false;  // every entry goes first (another service journal)
        bool empty() const { return puts.empty() && erases.empty() && !sequence && !incarnation && !forgetAll; }
    };
    bool apply(const Change& change, Error* error = nullptr);

private:
    explicit UbiquityLocalJournal(std::unique_ptr<SQLiteConnection> connection);
    bool load(Error* error);
    bool setMeta(const std::string& key, const std::string& value, Error* error);

    std::unique_ptr<SQLiteConnection> connection_;
    std::map<std::string, Entry> entries_;
    int64_t sequence_ = 0;
    std::string incarnation_;
    std::string device_;
};

}  // namespace platform
