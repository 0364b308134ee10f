#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/cloudkit/CKAssetStore.h"
#include "platform/cloudkit/CKQuery.h"
#include "platform/cloudkit/CKRecord.h"
#include "platform/cloudkit/CKRecordCoder.h"
#include "platform/cloudkit/CKServerChangeToken.h"
#include "platform/cloudkit/CKSubscription.h"
#include "platform/cloudkit/CKUnreadableRecord.h"
#include "platform/foundation/Error.h"

struct sqlite3_stmt;

namespace platform {

class SQLiteConnection;

// The database of one account and container: zones, records with their
// change log, subscriptions and the account's limits, in one SQLite file that
// several processes share (write-ahead log, a busy time-out, one transaction
// per operation). Every record version takes the next position of its zone's
// log, and only the newest version of each record (or its deletion mark) is
// kept there. A database found damaged (not a database, or its pages
// corrupt) fails every operation with CKError::serviceDamaged, never with an
// answer about its content; it stays in place, never replaced by an empty
// one, and a copy of it is kept beside it once ("records.sqlite.damaged").
// Used on one thread at a time; not copyable.
class CKDatabaseStore {
public:
    static constexpr const char* kDatabaseFileName = "records.sqlite";
    static constexpr const char* kDamagedCopySuffix = ".damaged";
    static constexpr int64_t kDefaultQuotaBytes = 5LL * 1024 * 1024 * 1024;
    static constexpr int64_t kDefaultAssetLimitBytes = 50LL * 1024 * 1024;
    static constexpr int kBusyTimeoutMilliseconds = 10000;

    // Opens (creating) the database in `folder`.
    static std::unique_ptr<CKDatabaseStore> open(const std::filesystem::path& folder, Error* error = nullptr);
    ~CKDatabaseStore();
    CKDatabaseStore(const CKDatabaseStore&) = delete;
    CKDatabaseStore& operator=(const CKDatabaseStore&) = delete;

    const CKAssetStore& assets() const { return assets_; }
    // An operation found the database damaged: the store is to be opened again.
    bool foundDamage() const { return foundDamage_; }
    int64_t assetLimitBytes();

    // A subscription of one device, as kept.
    struct DeviceSubscription {
        std::string device;
        CKSubscription subscription;
    };

    bool saveZone(const std::string& zoneName, Error* error);
    // Deletes the zone with its records and subscriptions; answers the
    // subscriptions it had (to tell their devices).
    std::optional<std::vector<DeviceSubscription>> deleteZone(const std::string& zoneName, Error* error);
    bool saveSubscription(const std::string& device, const CKSubscription& subscription, Error* error);
    bool deleteSubscription(const std::string& device, const std::string& subscriptionID, Error* error);
    // The subscriptions of a zone held by devices other than `device`.
    std::vector<DeviceSubscription> subscribersOf(const std::string& zoneName, const std::string& device);

    // Saves a record whose asset fields were stored already (`assets`, by
    // field name). Refused with 14 when the record's change tag is not the
    // server's, 26 without the zone, 27 over the record size, 25 over the
    // account's quota. Answers the record with its new server fields.
    std::shared_ptr<CKRecord> saveRecord(const CKRecord& record,
                                         const std::map<std::string, CKRecordCoder::StoredAsset>& assets,
                                         Error* error);
    // A record to save with its stored assets, and what its save answered:
    // the saved record, or why it was not saved.
    struct RecordSave {
        std::shared_ptr<CKRecord> record;
        std::map<std::string, CKRecordCoder::StoredAsset> assets;
        std::shared_ptr<CKRecord> saved;
        std::optional<Error> failure;
    };
    // Saves each record as saveRecord does, in order, in one transaction:
    // a record refused leaves the others saved, a failed commit fails them
    // all. Saves that carry a failure already are skipped.
    void saveRecords(std::vector<RecordSave>& saves);
    bool deleteRecord(const CKRecordID& recordID, Error* error);
    // The record with its fields; assets are checked out into `assetFolder`.
    // A record whose stored fields cannot be read comes with its server
    // fields alone (type, change tag, dates), so that an update mends it.
    std::shared_ptr<CKRecord> fetchRecord(const CKRecordID& recordID, const std::filesystem::path& assetFolder,
                                          Error* error);

    // One page of changes after `token` (from the beginning when absent),
    // oldest first: a changed record (with the desired fields only, all when
    // absent), a deleted record's ID, or a changed record whose stored fields
    // cannot be read (the page goes on past it). 21 when the token is not
    // one of the zone's kept log, 26 without the zone.
    struct Change {
        std::shared_ptr<CKRecord> record;
        std::optional<CKRecordID> deletedRecordID;
        std::optional<CKUnreadableRecord> unreadable;
    };
    struct ChangePage {
        std::vector<Change> changes;
        CKServerChangeToken token;
        bool moreComing = false;
    };
    std::optional<ChangePage> fetchChanges(const CKRecordZoneID& zoneID, const std::optional<CKServerChangeToken>& token,
                                           const std::optional<std::set<std::string>>& desiredKeys, size_t limit,
                                           const std::filesystem::path& assetFolder, Error* error);

    // The records matching the query, in the order of their last change,
    // from one zone or all of them.
    std::optional<std::vector<std::shared_ptr<CKRecord>>> query(
        const CKQuery& query, const std::optional<CKRecordZoneID>& zoneID,
        const std::optional<std::set<std::string>>& desiredKeys, const std::filesystem::path& assetFolder,
        Error* error);

    // ---- Account settings and maintenance (the service's tests and tools) ----
    bool setLimits(std::optional<int64_t> quotaBytes, std::optional<int64_t> assetLimitBytes, Error* error);
    // Drops the zone's log up to now (the zone moves on one position, kept
    // as the log's start): every token handed out before is too old.
    bool expireChangeTokens(const std::string& zoneName, Error* error);
    int64_t usedBytes();

private:
    CKDatabaseStore(std::unique_ptr<SQLiteConnection> connection, std::filesystem::path folder);
    struct Zone;
    // The zone's state; nullopt with 26 without the zone, or with why it could not be read.
    std::optional<Zone> zone(const std::string& zoneName, Error* error);
    int64_t meta(const std::string& key, int64_t fallback);
    bool setMeta(const std::string& key, int64_t value, Error* error);
    std::shared_ptr<CKRecord> readRecord(sqlite3_stmt* statement, const CKRecordZoneID& zoneID,
                                         const std::optional<std::set<std::string>>& desiredKeys,
                                         const std::filesystem::path& assetFolder, Error* error);
    // The rows of one record's save, inside the caller's transaction.
    std::shared_ptr<CKRecord> writeRecord(const CKRecord& record,
                                          const std::map<std::string, CKRecordCoder::StoredAsset>& assets,
                                          Error* error);
    std::set<std::string> indexedFields();
    // Makes a field queryable by value: its text values of every record are
    // indexed now, and those of every later save.
    bool indexField(const std::string& field, Error* error);
    bool indexString(const std::string& zoneName, const std::string& name, const std::string& type,
                     const std::string& field, const std::string& value, Error* error);
    bool begin(Error* error);
    bool commit(Error* error);
    void rollback();
    // The connection's last failure; a damaged database's when it is one.
    Error storeError(const std::string& context) const;
    static bool isDamage(int sqliteCode);
    // The error of the damaged database in `folder`, its copy kept first.
    static Error damaged(const std::filesystem::path& folder, const std::string& context);

    std::unique_ptr<SQLiteConnection> connection_;
    std::filesystem::path folder_;
    mutable bool foundDamage_ = false;
    CKAssetStore assets_;
};

}  // namespace platform
