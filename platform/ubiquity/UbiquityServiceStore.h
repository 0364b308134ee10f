#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/ubiquity/UbiquityContentStore.h"

namespace platform {

class SQLiteConnection;

// The service copy of the cloud document container, in the shared cloud
// folder: a journal in SQLite (path, version, modification time, size,
// content hash, deletion, writing device, conflict versions) beside the
// contents. Several processes use it at once: one transaction per operation,
// a busy time-out. Every change takes the next number of the journal's
// sequence, so a device learns what changed after the last number it saw.
// Every row read back is checked (path, hash, sizes) and a row that fails is
// skipped. Used on one thread at a time; not copyable.
class UbiquityServiceStore {
public:
    // A version of a file that lost a conflict, kept until a device removes it.
    struct Conflict {
        int64_t identifier = 0;
        double modified = 0;
        int64_t size = 0;
        std::string hash;
        std::string device;
    };
    // One file as the service holds it.
    struct Record {
        std::string path;
        int64_t version = 0;
        double modified = 0;
        int64_t size = 0;
        std::string hash;
        bool deleted = false;
        std::string device;
        int64_t sequence = 0;
        std::vector<Conflict> conflicts;
    };
    // A device's change of one file, made on the version it knew (0: none).
    struct Write {
        std::string path;
        int64_t baseVersion = 0;
        double modified = 0;
        std::string device;
    };
    struct Outcome {
        Record record;         // the file as the service now holds it
        bool conflict = false;  // the write was made on an older version
    };

    // Opens (creating) the service in `folder`. A damaged journal is moved
    // aside and reported (UbiquityErrorDamagedJournal): nullptr.
    static std::unique_ptr<UbiquityServiceStore> open(const std::filesystem::path& folder, Error* error = nullptr);
    ~UbiquityServiceStore();
    UbiquityServiceStore(const UbiquityServiceStore&) = delete;
    UbiquityServiceStore& operator=(const UbiquityServiceStore&) = delete;

    // A random name of this journal, new when a journal is made anew: a
    // device that knew another one compares its files afresh.
    const std::string& incarnation() const { return incarnation_; }
    const UbiquityContentStore& contents() const { return contents_; }

    // Stores the file's content as the path's new version. Made on an older
    // version than the service's, with another content, it is a conflict:
    // the write with the later modification time is current (the incoming
    // one on a tie) and the other is kept as a conflict version. A write on a
    // file removed meanwhile brings it back.
    std::optional<Outcome> upload(const Write& write, const std::filesystem::path& file, Error* error = nullptr);
    // Marks the path removed. Made on an older version than the service's,
    // the removal is refused (conflict, the newer content stays).
    std::optional<Outcome> remove(const Write& write, Error* error = nullptr);
    // Drops conflict versions of the path (a device removed them).
    bool removeConflicts(const std::string& path, const std::vector<int64_t>& identifiers, Error* error = nullptr);

    // The files changed after `sequence`, in the order of their change, at
    // most `limit` rows read; rows that fail the checks are left out, and
    // `throughSequence` is the last number read (where the next call starts).
    struct Changes {
        std::vector<Record> records;
        int64_t throughSequence = 0;
    };
    std::optional<Changes> changesSince(int64_t sequence, size_t limit, Error* error = nullptr);
    // The file as held now; nullopt when the service never had it.
    std::optional<Record> record(const std::string& path, Error* error = nullptr);
    // The number of the last change.
    int64_t lastSequence();

private:
    UbiquityServiceStore(std::unique_ptr<SQLiteConnection> connection, std::filesystem::path folder);
    bool begin(Error* error);
    bool commit(Error* error);
    void rollback();
    int64_t nextSequence(Error* error);
    std::optional<Record> readRecord(const std::string& path, Error* error);
    bool writeRecord(const Record& record, Error* error);
    bool addConflict(const std::string& path, const Conflict& conflict, Error* error);
    bool loadConflicts(Record& record, Error* error);
    Error storeError(const std::string& context) const;

    std::unique_ptr<SQLiteConnection> connection_;
    UbiquityContentStore contents_;
    std::string incarnation_;
};

}  // namespace platform
