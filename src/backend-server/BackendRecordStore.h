#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend-server/BackendAnswer.h"
#include "backend-server/BackendSecret.h"
#include "backend-server/BackendServerClock.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

struct sqlite3;

namespace kestrin::backend {

// The service's records and files, in a folder of its own: "records.sqlite"
// (records by class, with the server's "objectId" and "createdAt", and the
// The service's records and files, in a folder of its own: "records.sqlite"
// (records by class, with the server's "objectId" and "createdAt", and the
// files' names, ends of life and sizes) and "files/" (one file per upload,
// named by its random url). Every file lives until its end of life: an hour
// after its upload while no record holds it, then the record's "createdAt"
// plus its "timeToLive" minutes (a day when absent or not positive, a week at
// most); none is served after it, and a sweep removes its bytes (at open,
// then at most once a minute of server clock, see sweepIfDue). A private
// table ("guards") keeps per record the SHA-256 of its write secret, its key
// verifier and its count of wrong key proofs, another ("mails") the mails
// sent; neither is ever part of a record's values. Thread-safe.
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

    // What the guards table holds of a record.
    struct Guard {
        BackendSecret writeSecretDigest;
        // SHA-256 of the proof of the share's access key; none for a record that takes no key.
        std::optional<BackendSecret> verifier;
        int wrongProofs = 0;
    };
    // How a mail's reservation ended.
    enum class MailReservation { Reserved, RecipientBound, HourBound, Failed };

    // Creates the record with a new random write secret (its digest and the
    // verifier go into the guards table, in the same transaction); the answer's
    // result holds the record and "writeSecret", the secret's hex.
    BackendAnswer createRecord(const std::string& className, const nlohmann::json& values,
                               const std::optional<BackendSecret>& verifier = std::nullopt);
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
    // The guard of a record; nullopt when it has none (no such record).
    std::optional<Guard> guard(const std::string& objectId);
    // Counts one wrong key proof on the record, atomically; the count after
    // it, nullopt when the record has no guard.
    std::optional<int> countWrongProof(const std::string& objectId);
    // The class and identifier of the record that holds the file; nullopt for
    // an unknown or unattached file.
    std::optional<std::pair<std::string, std::string>> fileRecord(const std::string& url);
    // Reserves one mail of the record to the address at the time, unless the
    // address had perRecipient of them already or the whole service sent
    // perHour in the hour before.
    MailReservation reserveMail(const std::string& objectId, const std::string& mail, int perRecipient, int perHour,
                                double now);
    // Gives back a reservation whose mail could not be written.
    void releaseMail(const std::string& objectId, const std::string& mail, double at);

    // Made by open only.
    struct Key {
    private:
        friend class BackendRecordStore;
        Key() = default;
    };
    BackendRecordStore(Key, std::filesystem::path folder, sqlite3* db, const BackendServerClock& clock);

private:
    BackendAnswer saveRecord(const std::string& className, const std::string& objectId, double createdAt,
                             const nlohmann::json& changes, bool create, const Guard* guard = nullptr)
        KESTRIN_REQUIRES(mutex_);
    bool attachFiles(const std::string& objectId, double createdAt, const nlohmann::json& values, std::string* message);
    bool exec(const std::string& sql);
    nlohmann::json withServerKeys(const nlohmann::json& values, const std::string& objectId, double createdAt) const;
    void sweepLocked() KESTRIN_REQUIRES(mutex_);
    void dropBytesLocked(const std::string& url) KESTRIN_REQUIRES(mutex_);
    void countStoredBytesLocked() KESTRIN_REQUIRES(mutex_);

    std::filesystem::path folder_;
    sqlite3* db_;
    const BackendServerClock& clock_;
    platform::Mutex mutex_;
    std::uint64_t storedBytes_ KESTRIN_GUARDED_BY(mutex_) = 0;
    double lastSweep_ KESTRIN_GUARDED_BY(mutex_) = 0;
};

}  // namespace kestrin::backend
