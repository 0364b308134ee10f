#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend-server/BackendAnswer.h"
#include "backend-server/BackendServerClock.h"

struct sqlite3;

namespace kestrin::backend {

// The service's records and files, in a folder of its own: "records.sqlite"
// (records by class, with the server's "objectId" and "createdAt", and the
// files' names, ends of life and sizes) and "files/" (one file per upload,
// named by its random url). Every file lives until its end of life: an hour
// after its upload while no record holds it, then the record's "createdAt"
// plus its "timeToLive" minutes (a day when absent or not positive, a week at
// most); none is served after it, and a sweep removes its bytes (at open,
// then at most once a minute of server clock, see sweepIfDue). Thread-safe.
class BackendRecordStore {
public:
    static constexpr double kDefaultLifetimeMinutes = 1440;
    static constexpr double kUnattachedLifetimeMinutes = 60;
    static constexpr double kSweepIntervalSeconds = 60;
    static constexpr double kLongestLifetimeMinutes = 10080;
    static constexpr const char* kFileType = "File";

    // Opens (or makes) the store in the folder; null with a message when the
    // database cannot be opened (a damaged one is left as it is).
    static std::unique_ptr<BackendRecordStore> open(const std::filesystem::path& folder,
                                                    const BackendServerClock& clock, std::string* message);
    ~BackendRecordStore();
    BackendRecordStore(const BackendRecordStore&) = delete;
    BackendRecordStore& operator=(const BackendRecordStore&) = delete;

    BackendAnswer createRecord(const std::string& className, const nlohmann::json& values);
    // Applies the changes to the stored record: values are set, "Delete" and
    // "AddUnique" operations are carried out on what is stored.
    BackendAnswer updateRecord(const std::string& className, const std::string& objectId, const nlohmann::json& changes);
    BackendAnswer fetchRecord(const std::string& className, const std::string& objectId);
    // The record with its "objectId" and "createdAt"; nullopt when there is none.
    std::optional<nlohmann::json> record(const std::string& className, const std::string& objectId);

    // Where an upload is written before it is added.
    std::filesystem::path uploadsFolder() const { return folder_ / "files"; }
    // Takes a finished upload (a file in uploadsFolder) as a new file.
    BackendAnswer addFile(const std::string& name, const std::filesystem::path& upload);
    // The path of a file that may still be served; nullopt otherwise.
    std::optional<std::filesystem::path> servableFile(const std::string& url);
    // Drops a record's file: its value and the stored bytes go, the record stays.
    BackendAnswer removeRecordFile(const std::string& className, const std::string& objectId, const std::string& key);

    // The bytes the store holds: the files' bytes still on disk and the records' bodies.
    std::uint64_t storedBytes();
    // Removes the bytes of every file past its end of life; the rows stay, so
    // that a url is never served or reused again.
    void sweepExpiredFiles();
    // Sweeps once at least kSweepIntervalSeconds of server clock have passed since the last sweep.
    void sweepIfDue();

    // Made by open only.
    struct Key {
    private:
        friend class BackendRecordStore;
        Key() = default;
    };
    BackendRecordStore(Key, std::filesystem::path folder, sqlite3* db, const BackendServerClock& clock);

private:
    BackendAnswer saveRecord(const std::string& className, const std::string& objectId, double createdAt,
                             const nlohmann::json& changes, bool create);
    bool attachFiles(const std::string& objectId, double createdAt, const nlohmann::json& values, std::string* message);
    bool exec(const std::string& sql);
    nlohmann::json withServerKeys(const nlohmann::json& values, const std::string& objectId, double createdAt) const;
    void sweepLocked();
    void dropBytesLocked(const std::string& url);
    void countStoredBytesLocked();

    std::filesystem::path folder_;
    sqlite3* db_;
    const BackendServerClock& clock_;
    std::mutex mutex_;
    std::uint64_t storedBytes_ = 0;  // guarded by mutex_
    double lastSweep_ = 0;           // guarded by mutex_
};

}  // namespace kestrin::backend
