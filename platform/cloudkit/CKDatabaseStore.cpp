/*
 * Keeps the record service's zones, records, subscriptions and account limits in one SQLite
 * database, with asset files in a folder beside it. Each zone counts its changes: a save or delete
 * of a record takes the zone's next sequence number, and a change fetch reads the rows after the
 * number held in a token. Writes made of several steps run between begin() and commit(), with
 * rollback() on failure, so the counters, the record rows and the text index move together. Reads
 * go through readRecord(), which decodes the stored fields and hands out assets. The error helpers
 * read the connection's last error, so they must run straight after the call that failed.
 */
#include "platform/cloudkit/CKDatabaseStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <random>

#include <fmt/format.h>

#include "platform/cloudkit/CKChangeTokenCoder.h"
#include "platform/cloudkit/CKError.h"
#include "platform/coredata/SQLiteConnection.h"
#include "platform/foundation/ByteCodec.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/log/DDLog.h"

namespace platform {
namespace {

// Runs at each open, hence IF NOT EXISTS throughout. A record has one row per zone and name, and a
// deleted one stays as a row with deleted = 1 so that change fetches can report it. The strings
// table holds values only for the fields listed in indexed_fields; writers have to keep the two in
// step.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS zones(name TEXT PRIMARY KEY, incarnation TEXT NOT NULL,
  next_seq INTEGER NOT NULL, log_floor INTEGER NOT NULL, used_bytes INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS records(zone TEXT NOT NULL, name TEXT NOT NULL, type TEXT NOT NULL,
  tag TEXT NOT NULL, created REAL NOT NULL, modified REAL NOT NULL, seq INTEGER NOT NULL,
  deleted INTEGER NOT NULL, bytes INTEGER NOT NULL, fields BLOB NOT NULL, PRIMARY KEY(zone, name)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS records_by_change ON records(zone, seq);
CREATE TABLE IF NOT EXISTS indexed_fields(field TEXT PRIMARY KEY) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS strings(zone TEXT NOT NULL, name TEXT NOT NULL, type TEXT NOT NULL,
  field TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY(zone, name, field)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS strings_by_value ON strings(field, value);
CREATE TABLE IF NOT EXISTS subscriptions(device TEXT NOT NULL, id TEXT NOT NULL, zone TEXT NOT NULL,
  alert_body TEXT, sound_name TEXT, PRIMARY KEY(device, id)) WITHOUT ROWID;
)sql";

constexpr int kServiceCacheKiB = 16 * 1024;

// Text fields up to this length are indexed for queries by value, once a
// query has asked for the field.
constexpr size_t kIndexedTextBytes = 256;

// Marks one life of a zone. A zone deleted and made again under the same name starts counting at 1
// again, so a token from its earlier life could hold a number that looks valid; the differing
// random value is what gives it away in fetchChanges().
std::string newIncarnation() {
    std::random_device device;
    uint8_t bytes[16];
    for (auto& b : bytes) b = static_cast<uint8_t>(device());
    return ByteCodec::hexEncode(bytes);
}

// The text is asked for before its byte count, because SQLite may convert the value on the first
// call and the count then belongs to the converted text. Passing the length keeps embedded zero
// bytes. NULL comes back as an empty string; use columnOptionalText() where the two must differ.
std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = sqlite3_column_text(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

// The type is checked before the value is read, since reading may convert the column and make its
// reported type meaningless.
std::optional<std::string> columnOptionalText(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) return std::nullopt;
    return columnText(statement, column);
}

// SQLITE_TRANSIENT makes SQLite copy the text during the call, so a temporary such as the result
// of newIncarnation() may be passed. Parameter indexes start at 1, whereas the column indexes of
// the readers above start at 0.
void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Stores an absent text as NULL, which columnOptionalText() turns back into an absent one; an
// empty text stays an empty text on the way through.
void bindOptionalText(sqlite3_stmt* statement, int index, const std::optional<std::string>& text) {
    if (text) bindText(statement, index, *text);
    else sqlite3_bind_null(statement, index);
}

}  // namespace

// A snapshot of a zone's row. Inside a transaction started by begin() no other connection can
// change the row, so a writer may compute from these numbers; outside one they may already be out
// of date.
struct CKDatabaseStore::Zone {
    std::string incarnation;
    // The number the next change will take, so the newest one handed out is nextSequence - 1.
    // Counting starts at 1, which leaves 0 to mean "before the first change".
    int64_t nextSequence = 1;
    // The lowest sequence a token may carry and still be accepted. It is 0 for a new zone and is
    // raised by expireChangeTokens().
    int64_t logFloor = 0;
};

CKDatabaseStore::CKDatabaseStore(std::unique_ptr<SQLiteConnection> connection, std::filesystem::path folder)
    : connection_(std::move(connection)), folder_(folder), assets_(folder / "Assets") {}

CKDatabaseStore::~CKDatabaseStore() = default;

// Returns a store only once the folder, the connection settings and the schema are all in place;
// on failure the result is null and the connection is closed with its owner. Errors here cannot go
// through storeError(), which needs a finished store.
std::unique_ptr<CKDatabaseStore> CKDatabaseStore::open(const std::filesystem::path& folder, Error* error) {
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) {
        fail(error, CKError::make(CKErrorInternalError, "The record database's folder cannot be made"));
        return nullptr;
    }
    ::chmod(folder.c_str(), 0700);
    auto connection = SQLiteConnection::open(folder / kDatabaseFileName, false, error);
    if (!connection) return nullptr;
    // Runs one script and turns its failure into the caller's error. The connection's error code
    // is looked at right after the failing call, before another statement can overwrite it, to
    // tell a damaged file from other failures.
    auto setUp = [&](const std::string& sql, const std::string& context) {
        Error failure;
        if (connection->execute(sql, CKErrorInternalError, context, &failure)) return true;
        fail(error, isDamage(sqlite3_errcode(connection->handle())) ? damaged(folder, context) : failure);
        return false;
    };
    // Set before the scripts below, so that the schema's BEGIN IMMEDIATE waits for another
    // process's write lock instead of failing at once.
    sqlite3_busy_timeout(connection->handle(), kBusyTimeoutMilliseconds);
    // The service's page cache holds the record and index pages that saves
    // land on at random (record names are identifiers): a batch of saves
    // then reads each page once and writes it once.
    connection->setPageCacheKiB(kServiceCacheKiB);
    // Every save rewrites the same few pages (the zone's counters, the change
    // index's tail, the header): the log is folded into the database every
    // 4,000 pages rather than every 1,000, so those pages are written back
    // (and the database synchronised) a quarter as often.
    const std::string setup = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=4000;";
    // With a write-ahead log and NORMAL, commits do not synchronise the file, only checkpoints do:
    // a power cut may lose the last commits but leaves the database consistent. This script runs
    // outside a transaction because the journal mode cannot be switched within one.
    if (!setUp(setup, "open the record database")) return nullptr;
    // Two processes opening a new file at once: the schema is made by one.
    const std::string schema = std::string("BEGIN IMMEDIATE;") + kSchema + "COMMIT;";
    // The script stops at its first failing statement, which can leave the transaction open; the
    // ROLLBACK closes it. Its own outcome is ignored, since the error worth reporting is already
    // set and there may be no transaction if BEGIN was what failed.
    if (!setUp(schema, "prepare the record database")) {
        connection->execute("ROLLBACK", CKErrorInternalError, "roll back", nullptr);
        return nullptr;
    }
    return std::unique_ptr<CKDatabaseStore>(new CKDatabaseStore(std::move(connection), folder));
}

// Describes the last SQLite failure on this connection, so call it before any further statement or
// rollback. In the calls of the form abandon(storeError(...)) the argument is built first, and
// only then does abandon roll back. Damage is also remembered in foundDamage_, which is why a
// const method changes it.
Error CKDatabaseStore::storeError(const std::string& context) const {
    if (isDamage(sqlite3_errcode(connection_->handle()))) {
        foundDamage_ = true;
        return damaged(folder_, context);
    }
    Error error = connection_->lastError(CKErrorInternalError, context);
    // The domain is set here so that store failures reach callers under the same domain as the
    // service's other errors.
    error.domain = CKErrorDomain;
    return error;
}

// Extended result codes carry the primary code in their low byte, so the mask makes both forms
// compare alike: SQLITE_CORRUPT_VTAB is 267, and 267 & 0xff is 11, which is SQLITE_CORRUPT.
bool CKDatabaseStore::isDamage(int sqliteCode) {
    const int primary = sqliteCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Builds the error for a damaged database and, the first time, copies the files aside. It is
// static because open() needs it before a store exists. Failing to copy does not change the kind
// of error, only its message and the log.
Error CKDatabaseStore::damaged(const std::filesystem::path& folder, const std::string& context) {
    // The files stay where they are, never replaced by an empty database:
    // the devices fail with this error until the database is mended. A copy
    // of them is kept beside, once.
    const auto database = folder / kDatabaseFileName;
    const auto copy = folder / (std::string(kDatabaseFileName) + kDamagedCopySuffix);
    std::string kept;
    // An existing copy is left as it is, so repeated failures neither overwrite the first copy nor
    // fill the disk with more.
    if (NSFileManager::fileExistsAtPath(copy)) {
        kept = copy.filename().string();
    } else {
        Error copyError;
        bool copied = true;
        // Commits that have not been checkpointed yet live only in the "-wal" file, so the main
        // file alone could lack the latest changes.
        for (const char* journal : {"", "-wal"}) {
            const auto from = folder / (std::string(kDatabaseFileName) + journal);
            // A file that does not exist is no failure: without a log there is nothing more to
            // copy, and the copy still counts as complete.
            if (!NSFileManager::fileExistsAtPath(from)) continue;
            const auto to = folder / (std::string(kDatabaseFileName) + journal + kDamagedCopySuffix);
            // The copy stands on the left of && so that it is attempted for the second file even
            // when the first one failed.
            copied = NSFileManager::copyItemAtPath(from, to, &copyError) && copied;
            ::chmod(to.c_str(), 0600);
        }
        if (copied) kept = copy.filename().string();
        else DDLogError("No copy of the damaged record database could be kept: {}", copyError.localizedDescription());
    }
    DDLogError("The record database {} is damaged ({}); {}", database.string(), context,
               kept.empty() ? "no copy was kept" : "a copy is kept as " + kept);
    return CKError::serviceDamaged("The record service's database is damaged and cannot be read" +
                                   (kept.empty() ? std::string() : " (a copy is kept as " + kept + ")"));
}

// IMMEDIATE takes the write lock at the start. What a writer then reads, such as a zone's next
// sequence, cannot be changed by another process before it writes, and the transaction cannot fail
// later while moving from reading to writing.
bool CKDatabaseStore::begin(Error* error) {
    return connection_->execute("BEGIN IMMEDIATE", CKErrorInternalError, "begin a change", error);
}

// A COMMIT that fails may leave the transaction open, and the next begin() would then fail inside
// it. Rolling back here means callers have nothing to clean up, whether this returns true or
// false.
bool CKDatabaseStore::commit(Error* error) {
    if (connection_->execute("COMMIT", CKErrorInternalError, "commit a change", error)) return true;
    rollback();
    return false;
}

// May be called whether or not a transaction is open. SQLite ends a transaction by itself after
// some errors, for example a full disk, and a ROLLBACK after that would be an error of its own;
// the autocommit flag is zero only while a transaction is open.
void CKDatabaseStore::rollback() {
    if (!sqlite3_get_autocommit(connection_->handle())) {
        connection_->execute("ROLLBACK", CKErrorInternalError, "roll back", nullptr);
    }
}

// The fallback stands in both for a key that was never written and for a read that fails; no error
// is reported. Limits are read from the table on each use, so a change made by setLimits() counts
// from the next save.
int64_t CKDatabaseStore::meta(const std::string& key, int64_t fallback) {
    auto statement = connection_->statement("SELECT value FROM meta WHERE key = ?", nullptr);
    if (!statement) return fallback;
    SQLiteStatement::Use use(statement);
    bindText(use.get(), 1, key);
    return sqlite3_step(use.get()) == SQLITE_ROW ? sqlite3_column_int64(use.get(), 0) : fallback;
}

// Opens no transaction itself; setLimits() wraps its calls in one so that both limits change or
// neither does.
bool CKDatabaseStore::setMeta(const std::string& key, int64_t value, Error* error) {
    auto statement = connection_->statement("INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)", error);
    if (!statement) return false;
    SQLiteStatement::Use use(statement);
    bindText(use.get(), 1, key);
    sqlite3_bind_int64(use.get(), 2, value);
    if (sqlite3_step(use.get()) == SQLITE_DONE) return true;
    return fail(error, storeError("write the account settings"));
}

int64_t CKDatabaseStore::assetLimitBytes() { return meta("asset_limit", kDefaultAssetLimitBytes); }
// Adds up the per-zone counters that saves and deletes maintain, instead of scanning the records:
// zones holding 100 and 250 bytes give 350. SUM over no rows is NULL, which COALESCE turns into 0
// for an account without zones.
int64_t CKDatabaseStore::usedBytes() {
    auto statement = connection_->statement("SELECT COALESCE(SUM(used_bytes), 0) FROM zones", nullptr);
    if (!statement) return 0;
    SQLiteStatement::Use use(statement);
    return sqlite3_step(use.get()) == SQLITE_ROW ? sqlite3_column_int64(use.get(), 0) : 0;
}

// Read from the table each time rather than remembered, so that a field another process has begun
// to index is kept up to date by saves from this process too.
std::set<std::string> CKDatabaseStore::indexedFields() {
    std::set<std::string> fields;
    auto statement = connection_->statement("SELECT field FROM indexed_fields", nullptr);
    if (!statement) return fields;
    SQLiteStatement::Use use(statement);
    while (sqlite3_step(use.get()) == SQLITE_ROW) fields.insert(columnText(use.get(), 0));
    return fields;
}

// Writes one value into the text index, within the caller's transaction. The key is zone, name and
// field, so a record has at most one value per field.
bool CKDatabaseStore::indexString(const std::string& zoneName, const std::string& name, const std::string& type,
                                  const std::string& field, const std::string& value, Error* error) {
    // Success without a row: the record is stored all the same, but a query by this value will not
    // find it. The length is in bytes, so text with multi-byte characters reaches the limit with
    // fewer than 256 characters.
    if (value.size() > kIndexedTextBytes) return true;
    auto statement = connection_->statement(
        "INSERT OR REPLACE INTO strings(zone, name, type, field, value) VALUES(?, ?, ?, ?, ?)", error);
    if (!statement) return false;
    SQLiteStatement::Use use(statement);
    bindText(use.get(), 1, zoneName);
    bindText(use.get(), 2, name);
    bindText(use.get(), 3, type);
    bindText(use.get(), 4, field);
    bindText(use.get(), 5, value);
    if (sqlite3_step(use.get()) == SQLITE_DONE) return true;
    return fail(error, storeError("index a record"));
}

// Starts indexing a field the first time a query asks for it. The field's entry and the values of
// the existing records are committed together, so a listed field has its index filled; from then
// on writeRecord() and deleteRecord() keep it current. It opens its own transaction and so must
// not be called inside one.
bool CKDatabaseStore::indexField(const std::string& field, Error* error) {
    if (indexedFields().contains(field)) return true;
    if (!begin(error)) return false;
    auto abandon = [&](Error failure) {
        fail(error, std::move(failure));
        rollback();
        return false;
    };
    // Another process may have indexed it meanwhile: the insert tells.
    auto insert = connection_->statement("INSERT OR IGNORE INTO indexed_fields(field) VALUES(?)", error);
    if (!insert) return abandon(storeError("index a field"));
    {
        SQLiteStatement::Use use(insert);
        bindText(use.get(), 1, field);
        if (sqlite3_step(use.get()) != SQLITE_DONE) return abandon(storeError("index a field"));
    }
    // Zero changed rows means the insert was ignored because the field is already listed, and
    // whoever listed it filled the index in the same transaction. The count belongs to the latest
    // insert, so no other write may come between.
    if (sqlite3_changes(connection_->handle()) == 0) {
        rollback();
        return true;
    }
    // Covers every zone and type, though the query at hand may want only one: the entry in
    // indexed_fields speaks for the whole database, and later queries will not fill the index
    // again.
    auto records = connection_->statement("SELECT zone, name, type, fields FROM records WHERE deleted = 0", error);
    if (!records) return abandon(storeError("index a field"));
    SQLiteStatement::Use use(records);
    int step = SQLITE_DONE;
    while ((step = sqlite3_step(use.get())) == SQLITE_ROW) {
        const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(use.get(), 3));
        const Bytes bytes(blob, blob + sqlite3_column_bytes(use.get(), 3));
        // A record that cannot be read has no value to index: no query finds it.
        const auto fields = CKRecordCoder::decode(bytes, nullptr);
        // Only text is indexed. For another kind of value the pointer is null and the record is
        // passed over.
        const auto* text = fields ? (*fields)[field].string() : nullptr;
        if (text && !indexString(columnText(use.get(), 0), columnText(use.get(), 1), columnText(use.get(), 2), field,
                                 *text, error)) {
            // indexString() has already put its reason into *error when the caller gave one. It is
            // copied into the argument before abandon writes to the same place.
            return abandon(error ? *error : storeError("index a field"));
        }
    }
    // A scan that broke off would leave a partly filled index behind a listed field, and queries
    // would silently miss records. Rolling back drops the entry too, so the next query starts
    // afresh.
    if (step != SQLITE_DONE) return abandon(storeError("index a field"));
    return commit(error);
}

// Reads the zone's current counters and doubles as the check that the zone exists. A writer must
// call it after begin(), or the numbers may be stale by the time it uses them.
std::optional<CKDatabaseStore::Zone> CKDatabaseStore::zone(const std::string& zoneName, Error* error) {
    // A read that fails is no answer that the zone is gone.
    auto statement = connection_->statement("SELECT incarnation, next_seq, log_floor FROM zones WHERE name = ?", nullptr);
    if (!statement) {
        fail(error, storeError("read a zone"));
        return std::nullopt;
    }
    SQLiteStatement::Use use(statement);
    bindText(use.get(), 1, zoneName);
    const int step = sqlite3_step(use.get());
    if (step == SQLITE_ROW)
        return Zone{columnText(use.get(), 0), sqlite3_column_int64(use.get(), 1), sqlite3_column_int64(use.get(), 2)};
    fail(error, step == SQLITE_DONE ? CKError::make(CKErrorZoneNotFound, "Zone does not exist") : storeError("read a zone"));
    return std::nullopt;
}

// An existing zone keeps its row untouched through INSERT OR IGNORE, including its incarnation and
// counters, so tokens already handed out for it stay valid. The freshly made incarnation is simply
// dropped in that case.
bool CKDatabaseStore::saveZone(const std::string& zoneName, Error* error) {
    if (zoneName.empty()) return fail(error, CKError::make(CKErrorInvalidArguments, "A zone needs a name"));
    if (!begin(error)) return false;
    auto statement = connection_->statement(
        "INSERT OR IGNORE INTO zones(name, incarnation, next_seq, log_floor, used_bytes) VALUES(?, ?, 1, 0, 0)", error);
    if (!statement) return rollback(), false;
    {
        SQLiteStatement::Use use(statement);
        bindText(use.get(), 1, zoneName);
        bindText(use.get(), 2, newIncarnation());
        if (sqlite3_step(use.get()) != SQLITE_DONE) {
            fail(error, storeError("save a zone"));
            rollback();
            return false;
        }
    }
    return commit(error);
}

// Removes the zone with everything in it and returns who had subscribed, so that the caller can
// tell them. No deleted rows are left behind as with single records: later fetches fail because
// the zone is missing, or because a new zone of that name has another incarnation.
std::optional<std::vector<CKDatabaseStore::DeviceSubscription>> CKDatabaseStore::deleteZone(const std::string& zoneName,
                                                                                           Error* error) {
    if (!begin(error)) return std::nullopt;
    auto abandon = [&](Error failure) -> std::optional<std::vector<DeviceSubscription>> {
        fail(error, std::move(failure));
        rollback();
        return std::nullopt;
    };
    if (Error zoneError; !zone(zoneName, &zoneError)) return abandon(zoneError);
    // Gathered before the loop below deletes the subscription rows; afterwards there would be
    // nobody to find.
    auto subscribers = subscribersOf(zoneName, std::string());
    for (const char* sql : {"DELETE FROM records WHERE zone = ?", "DELETE FROM strings WHERE zone = ?",
                            "DELETE FROM subscriptions WHERE zone = ?", "DELETE FROM zones WHERE name = ?"}) {
        auto statement = connection_->statement(sql, error);
        if (!statement) return abandon(storeError("delete a zone"));
        SQLiteStatement::Use use(statement);
        bindText(use.get(), 1, zoneName);
        if (sqlite3_step(use.get()) != SQLITE_DONE) return abandon(storeError("delete a zone"));
    }
    if (!commit(error)) return std::nullopt;
    return subscribers;
}

// The key is device and identifier: saving the same identifier again from one device replaces its
// subscription, even if it now names another zone, while two devices can use the same identifier
// independently.
bool CKDatabaseStore::saveSubscription(const std::string& device, const CKSubscription& subscription, Error* error) {
    if (subscription.subscriptionID().empty()) {
        return fail(error, CKError::make(CKErrorInvalidArguments, "A subscription needs an identifier"));
    }
    if (!begin(error)) return false;
    // Checked inside the write transaction, so the zone cannot be deleted between the check and
    // the insert.
    if (Error zoneError; !zone(subscription.zoneID().zoneName(), &zoneError)) {
        rollback();
        return fail(error, zoneError);
    }
    auto statement = connection_->statement(
        "INSERT OR REPLACE INTO subscriptions(device, id, zone, alert_body, sound_name) VALUES(?, ?, ?, ?, ?)", error);
    if (!statement) return rollback(), false;
    {
        SQLiteStatement::Use use(statement);
        bindText(use.get(), 1, device);
        bindText(use.get(), 2, subscription.subscriptionID());
        bindText(use.get(), 3, subscription.zoneID().zoneName());
        bindOptionalText(use.get(), 4, subscription.notificationInfo().alertBody);
        bindOptionalText(use.get(), 5, subscription.notificationInfo().soundName);
        if (sqlite3_step(use.get()) != SQLITE_DONE) {
            fail(error, storeError("save a subscription"));
            rollback();
            return false;
        }
    }
    return commit(error);
}

// A single statement is a transaction of its own, so no begin() is needed. Removing a subscription
// that does not exist deletes no row and counts as success.
bool CKDatabaseStore::deleteSubscription(const std::string& device, const std::string& subscriptionID, Error* error) {
    auto statement = connection_->statement("DELETE FROM subscriptions WHERE device = ? AND id = ?", error);
    if (!statement) return false;
    SQLiteStatement::Use use(statement);
    bindText(use.get(), 1, device);
    bindText(use.get(), 2, subscriptionID);
    if (sqlite3_step(use.get()) != SQLITE_DONE) return fail(error, storeError("delete a subscription"));
    return true;
}

// Lists the zone's subscriptions on devices other than the given one, so that a device is not told
// of its own change. There is one entry per subscription: a device with two on the same zone
// appears twice, next to each other because of the ordering. A failing read is not reported; the
// list then holds what was read so far.
std::vector<CKDatabaseStore::DeviceSubscription> CKDatabaseStore::subscribersOf(const std::string& zoneName,
                                                                                const std::string& device) {
    std::vector<DeviceSubscription> found;
    auto statement = connection_->statement(
        "SELECT device, id, alert_body, sound_name FROM subscriptions WHERE zone = ? AND device <> ? ORDER BY device",
        nullptr);
    if (!statement) return found;
    SQLiteStatement::Use use(statement);
    bindText(use.get(), 1, zoneName);
    bindText(use.get(), 2, device);
    while (sqlite3_step(use.get()) == SQLITE_ROW) {
        CKSubscription subscription(CKRecordZoneID(zoneName), columnText(use.get(), 1));
        subscription.setNotificationInfo({columnOptionalText(use.get(), 2), columnOptionalText(use.get(), 3)});
        found.push_back({columnText(use.get(), 0), std::move(subscription)});
    }
    return found;
}

// Builds a record from the statement's current row without stepping it. Callers must select the
// six columns in the order given below and may add their own from index 6 on, as the change fetch
// and the query do. Null means the row's fields or one of its assets could not be read.
std::shared_ptr<CKRecord> CKDatabaseStore::readRecord(sqlite3_stmt* statement, const CKRecordZoneID& zoneID,
                                                      const std::optional<std::set<std::string>>& desiredKeys,
                                                      const std::filesystem::path& assetFolder, Error* error) {
    // Columns: name, type, tag, created, modified, fields.
    auto record = std::make_shared<CKRecord>(columnText(statement, 1), CKRecordID(columnText(statement, 0), zoneID));
    record->setServerFields(columnText(statement, 2), Date::fromTimeIntervalSince1970(sqlite3_column_double(statement, 3)),
                            Date::fromTimeIntervalSince1970(sqlite3_column_double(statement, 4)));
    // An empty set of keys, unlike an absent one, means the server fields alone. Returning before
    // the fields are decoded lets this succeed for a record whose fields are damaged, which
    // fetchRecord() relies on.
    if (desiredKeys && desiredKeys->empty()) return record;
    const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(statement, 5));
    // Copied because SQLite's pointer is valid only until the statement moves on or the column is
    // converted.
    const Bytes bytes(blob, blob + sqlite3_column_bytes(statement, 5));
    auto fields = CKRecordCoder::decode(bytes, error);
    if (!fields) return nullptr;
    // Without a folder to hand them out in, assets are left out. An asset
    // that cannot be handed out is never left out silently: the record
    // without it would read as one whose file was removed.
    CKRecordCoder::AssetCheckOut checkOut;
    std::optional<Error> assetError;
    if (!assetFolder.empty()) {
        checkOut = [this, &assetFolder, &assetError](const CKRecordCoder::StoredAsset& asset) -> std::optional<CKAsset> {
            // After a first failure no more files are handed out, since the record will be given
            // up anyway, and the first reason is the one reported.
            if (assetError) return std::nullopt;
            Error why;
            auto handed = assets_.checkOut(asset, assetFolder, &why);
            if (!handed) assetError = std::move(why);
            return handed;
        };
    }
    const bool applied = CKRecordCoder::applyFields(*record, *fields, desiredKeys, checkOut);
    // The asset's own reason is preferred over the general one, because a refused asset may also
    // be why the fields could not be applied.
    if (!applied || assetError) {
        // The files already handed out for it go with it.
        for (const auto& [key, field] : record->fields()) {
            std::error_code ignored;
            if (const auto* asset = field.asset()) std::filesystem::remove(asset->fileURL(), ignored);
        }
        fail(error, assetError ? *assetError : CKError::make(CKErrorInternalError, "A stored record is damaged"));
        return nullptr;
    }
    return record;
}

// Saves one record in a transaction of its own; saveRecords() does the same for many in a shared
// one. When the commit fails the record is not returned, as nothing was stored.
std::shared_ptr<CKRecord> CKDatabaseStore::saveRecord(const CKRecord& record,
                                                      const std::map<std::string, CKRecordCoder::StoredAsset>& assets,
                                                      Error* error) {
    if (!begin(error)) return nullptr;
    auto saved = writeRecord(record, assets, error);
    if (!saved) {
        rollback();
        return nullptr;
    }
    return commit(error) ? saved : nullptr;
}

// Writes a batch in one transaction, with a savepoint around each record so that a refusal undoes
// that record alone. Each save sees the writes before it: with the next sequence at 7 and the
// second of three refused, the first takes 7, the refused one's count is undone, and the third
// takes 8. Every outcome is left in the save itself.
void CKDatabaseStore::saveRecords(std::vector<RecordSave>& saves) {
    Error error;
    if (!begin(&error)) {
        for (auto& save : saves)
            if (!save.failure) save.failure = error;
        return;
    }
    for (auto& save : saves) {
        // A save that already carries a failure keeps it and is not attempted.
        if (save.failure || !save.record) continue;
        Error refusal;
        if (!connection_->execute("SAVEPOINT record", CKErrorInternalError, "save a record", &refusal)) {
            save.failure = refusal;
            continue;
        }
        save.saved = writeRecord(*save.record, save.assets, &refusal);
        if (!save.saved) {
            save.failure = refusal;
            // ROLLBACK TO undoes the writes but leaves the savepoint in place, so the RELEASE
            // below is needed after a refusal as well as after a success.
            connection_->execute("ROLLBACK TO record", CKErrorInternalError, "save a record", nullptr);
        }
        connection_->execute("RELEASE record", CKErrorInternalError, "save a record", nullptr);
    }
    if (commit(&error)) return;
    // Without the commit nothing of the batch was stored, so saves that had looked successful lose
    // their record and take the commit's error. Those refused earlier keep their own reason.
    for (auto& save : saves) {
        if (save.failure) continue;
        save.saved.reset();
        save.failure = error;
    }
}

// The common part of the single and batch saves. It needs an open transaction and never ends it:
// on null, the caller must undo whatever was written, as some steps may already have been done.
// The checks on tag and quota come before the first write.
std::shared_ptr<CKRecord> CKDatabaseStore::writeRecord(const CKRecord& record,
                                                       const std::map<std::string, CKRecordCoder::StoredAsset>& assets,
                                                       Error* error) {
    const auto& zoneName = record.recordID().zoneID().zoneName();
    const auto& name = record.recordID().recordName();
    if (name.empty() || record.recordType().empty()) {
        fail(error, CKError::make(CKErrorInvalidArguments, "A record needs a name and a type"));
        return nullptr;
    }
    const Bytes encoded = CKRecordCoder::encode(CKRecordCoder::encodeFields(record, assets));
    // Limits the encoded fields only. The sizes of the asset files are added below for the quota
    // and do not count here.
    if (encoded.size() > CKRecordCoder::kMaxFieldBytes) {
        fail(error, CKError::make(CKErrorLimitExceeded, "The record is larger than the service takes"));
        return nullptr;
    }
    int64_t bytes = static_cast<int64_t>(encoded.size());
    for (const auto& [key, asset] : assets) bytes += asset.size;

    // The caller's transaction is rolled back on a refusal.
    auto abandon = [&](Error failure) -> std::shared_ptr<CKRecord> {
        fail(error, std::move(failure));
        return nullptr;
    };
    Error zoneError;
    const auto zoneState = zone(zoneName, &zoneError);
    if (!zoneState) return abandon(zoneError);
    int64_t previousBytes = 0;
    std::optional<double> created;
    {
        auto statement = connection_->statement(
            "SELECT name, type, tag, created, modified, fields, deleted, bytes FROM records WHERE zone = ? AND name = ?",
            error);
        if (!statement) return abandon(storeError("save a record"));
        SQLiteStatement::Use use(statement);
        bindText(use.get(), 1, zoneName);
        bindText(use.get(), 2, name);
        // A row marked deleted is treated like no row: no tag is compared, no earlier bytes are
        // subtracted, and the record gets a new creation date.
        if (sqlite3_step(use.get()) == SQLITE_ROW && sqlite3_column_int(use.get(), 6) == 0) {
            // An existing record can be overwritten only by a holder of its current tag; a record
            // without a tag is refused too. When the tags match, the stored fields are not
            // decoded, so saving over a record with unreadable fields works and replaces them.
            if (!record.recordChangeTag() || *record.recordChangeTag() != columnText(use.get(), 2)) {
                Error readError;
                // The server's record is returned with all its fields but, for want of a folder,
                // without its assets.
                auto serverRecord = readRecord(use.get(), record.recordID().zoneID(), std::nullopt, {}, &readError);
                if (!serverRecord) return abandon(readError);
                return abandon(CKError::serverRecordChanged(*serverRecord));
            }
            previousBytes = sqlite3_column_int64(use.get(), 7);
            created = sqlite3_column_double(use.get(), 3);
        }
    }
    const int64_t used = usedBytes();
    // The earlier version's bytes are taken off first, as this save replaces them. With a quota of
    // 1,000, 900 used, 200 for the old version and 250 for the new one, the result is 950 and the
    // save passes; reaching the quota exactly passes too.
    if (used - previousBytes + bytes > meta("quota_bytes", kDefaultQuotaBytes)) {
        return abandon(CKError::make(CKErrorQuotaExceeded, "The account's storage is full"));
    }
    const int64_t sequence = zoneState->nextSequence;
    // The tag is the change's sequence in hexadecimal, for example "ff" for 255. As the sequence
    // only grows within a zone's life, each save gives the record a tag it has not had before.
    const std::string tag = fmt::format("{:x}", sequence);
    const double now = Date::now().timeIntervalSince1970();
    {
        // Replacing the row moves the record to its new sequence instead of adding an entry, so a
        // change fetch meets a record once, at its latest change, however often it was saved.
        auto statement = connection_->statement(
            "INSERT OR REPLACE INTO records(zone, name, type, tag, created, modified, seq, deleted, bytes, fields) "
            "VALUES(?, ?, ?, ?, ?, ?, ?, 0, ?, ?)",
            error);
        if (!statement) return abandon(storeError("save a record"));
        SQLiteStatement::Use use(statement);
        bindText(use.get(), 1, zoneName);
        bindText(use.get(), 2, name);
        bindText(use.get(), 3, record.recordType());
        bindText(use.get(), 4, tag);
        sqlite3_bind_double(use.get(), 5, created.value_or(now));
        sqlite3_bind_double(use.get(), 6, now);
        sqlite3_bind_int64(use.get(), 7, sequence);
        sqlite3_bind_int64(use.get(), 8, bytes);
        // SQLITE_STATIC spares a copy of the fields. It is allowed because encoded outlives the
        // use of this statement, which ends with the block.
        sqlite3_bind_blob(use.get(), 9, encoded.data(), static_cast<int>(encoded.size()), SQLITE_STATIC);
        if (sqlite3_step(use.get()) != SQLITE_DONE) return abandon(storeError("save a record"));
    }
    const auto indexed = indexedFields();
    // Old index rows must go even though indexString() replaces them, because the new version may
    // lack the field or hold a value that is not indexed. Only an update can have such rows:
    // created is set just for a live earlier version, and deleteRecord() removes them with the
    // record.
    if (created && !indexed.empty()) {
        auto statement = connection_->statement("DELETE FROM strings WHERE zone = ? AND name = ?", error);
        if (!statement) return abandon(storeError("save a record"));
        SQLiteStatement::Use use(statement);
        bindText(use.get(), 1, zoneName);
        bindText(use.get(), 2, name);
        if (sqlite3_step(use.get()) != SQLITE_DONE) return abandon(storeError("save a record"));
    }
    for (const auto& field : indexed) {
        const auto* value = record.objectForKey(field);
        const auto* text = value ? value->string() : nullptr;
        Error indexError;
        if (text && !indexString(zoneName, name, record.recordType(), field, *text, &indexError)) {
            return abandon(indexError);
        }
    }
    {
        // Moves the counters in the same transaction as the row. Only the difference is added, so
        // going from 200 to 250 bytes adds 50, and MAX keeps the total from dropping below zero.
        auto statement = connection_->statement(
            "UPDATE zones SET next_seq = ?, used_bytes = MAX(0, used_bytes + ?) WHERE name = ?", error);
        if (!statement) return abandon(storeError("save a record"));
        SQLiteStatement::Use use(statement);
        sqlite3_bind_int64(use.get(), 1, sequence + 1);
        sqlite3_bind_int64(use.get(), 2, bytes - previousBytes);
        bindText(use.get(), 3, zoneName);
        if (sqlite3_step(use.get()) != SQLITE_DONE) return abandon(storeError("save a record"));
    }
    // A copy of the caller's record, which stays unchanged, with the new tag and dates. The copy
    // can be changed and saved again; the original still carries the old tag and would be refused.
    auto saved = std::make_shared<CKRecord>(record);
    saved->setServerFields(tag, Date::fromTimeIntervalSince1970(created.value_or(now)), Date::fromTimeIntervalSince1970(now));
    return saved;
}

// Turns the record's row into a mark of its deletion and gives it a new sequence, so devices with
// older tokens learn of it. No change tag is compared: the delete applies to whatever version is
// stored.
bool CKDatabaseStore::deleteRecord(const CKRecordID& recordID, Error* error) {
    const auto& zoneName = recordID.zoneID().zoneName();
    if (!begin(error)) return false;
    auto abandon = [&](Error failure) {
        fail(error, std::move(failure));
        rollback();
        return false;
    };
    Error zoneError;
    const auto zoneState = zone(zoneName, &zoneError);
    if (!zoneState) return abandon(zoneError);
    int64_t previousBytes = 0;
    {
        auto statement = connection_->statement(
            "SELECT bytes FROM records WHERE zone = ? AND name = ? AND deleted = 0", error);
        if (!statement) return abandon(storeError("delete a record"));
        SQLiteStatement::Use use(statement);
        bindText(use.get(), 1, zoneName);
        bindText(use.get(), 2, recordID.recordName());
        // A record already deleted is not found either, so a second delete takes no sequence
        // number and frees no bytes twice.
        if (sqlite3_step(use.get()) != SQLITE_ROW) return abandon(CKError::make(CKErrorUnknownItem, "Record not found"));
        previousBytes = sqlite3_column_int64(use.get(), 0);
    }
    const int64_t sequence = zoneState->nextSequence;
    // The numbered parameters let the three statements share one set of bindings; binding a number
    // a statement does not have is refused by SQLite without effect, and that result is not looked
    // at. With the next sequence at 12, the row gets 12 and the zone moves on to 13.
    for (const char* sql : {"UPDATE records SET deleted = 1, bytes = 0, fields = x'', seq = ?3 WHERE zone = ?1 AND name = ?2",
                            "DELETE FROM strings WHERE zone = ?1 AND name = ?2",
                            "UPDATE zones SET next_seq = ?3 + 1, used_bytes = MAX(0, used_bytes - ?4) WHERE name = ?1"}) {
        auto statement = connection_->statement(sql, error);
        if (!statement) return abandon(storeError("delete a record"));
        SQLiteStatement::Use use(statement);
        bindText(use.get(), 1, zoneName);
        bindText(use.get(), 2, recordID.recordName());
        sqlite3_bind_int64(use.get(), 3, sequence);
        sqlite3_bind_int64(use.get(), 4, previousBytes);
        if (sqlite3_step(use.get()) != SQLITE_DONE) return abandon(storeError("delete a record"));
    }
    return commit(error);
}

std::shared_ptr<CKRecord> CKDatabaseStore::fetchRecord(const CKRecordID& recordID,
                                                       const std::filesystem::path& assetFolder, Error* error) {
    // Asked first so that a missing zone is reported as such and not as a missing record.
    if (!zone(recordID.zoneID().zoneName(), error)) return nullptr;
    auto statement = connection_->statement(
        "SELECT name, type, tag, created, modified, fields FROM records WHERE zone = ? AND name = ? AND deleted = 0",
        error);
    if (!statement) return nullptr;
    SQLiteStatement::Use use(statement);
    bindText(use.get(), 1, recordID.zoneID().zoneName());
    bindText(use.get(), 2, recordID.recordName());
    const int step = sqlite3_step(use.get());
    if (step != SQLITE_ROW) {
        fail(error, step == SQLITE_DONE ? CKError::make(CKErrorUnknownItem, "Record not found") : storeError("fetch a record"));
        return nullptr;
    }
    Error readError;
    if (auto record = readRecord(use.get(), recordID.zoneID(), std::nullopt, assetFolder, &readError)) return record;
    // Its server fields alone: the save of an update, which writes every
    // field, mends it.
    DDLogWarn("Stored record {} cannot be read, it comes without its fields: {}", recordID.recordName(),
              readError.localizedDescription());
    // Reads the same row again, as the statement has not been stepped since. The empty key set
    // skips the fields, and the tag that comes back is what a repairing save needs.
    return readRecord(use.get(), recordID.zoneID(), std::set<std::string>{}, assetFolder, error);
}

// Returns up to limit changes after the token's position, with a token for where the page ends.
// The transaction is only for reading: a change committed meanwhile by another process is left for
// a later fetch, not half seen by this one.
std::optional<CKDatabaseStore::ChangePage> CKDatabaseStore::fetchChanges(
    const CKRecordZoneID& zoneID, const std::optional<CKServerChangeToken>& token,
    const std::optional<std::set<std::string>>& desiredKeys, size_t limit, const std::filesystem::path& assetFolder,
    Error* error) {
    // One read transaction: the page and its token see the same state.
    if (!connection_->execute("BEGIN", CKErrorInternalError, "read changes", nullptr)) {
        fail(error, storeError("read changes"));
        return std::nullopt;
    }
    auto abandon = [&](Error failure) -> std::optional<ChangePage> {
        fail(error, std::move(failure));
        rollback();
        return std::nullopt;
    };
    Error zoneError;
    const auto zoneState = zone(zoneID.zoneName(), &zoneError);
    if (!zoneState) return abandon(zoneError);
    int64_t after = 0;
    if (token) {
        const auto position = CKChangeTokenCoder::decode(*token);
        // A token is refused if it cannot be decoded, comes from another life of the zone, lies
        // below the floor, or names a sequence not yet given out. With a floor of 10 and a next
        // sequence of 15, positions 10 to 14 are accepted.
        if (!position || position->incarnation != zoneState->incarnation || position->sequence < zoneState->logFloor ||
            position->sequence >= zoneState->nextSequence) {
            return abandon(CKError::make(CKErrorChangeTokenExpired, "The change token is older than the zone's log"));
        }
        after = position->sequence;
    }
    ChangePage page;
    int64_t last = after;
    {
        auto statement = connection_->statement(
            "SELECT name, type, tag, created, modified, fields, deleted, seq FROM records "
            "WHERE zone = ? AND seq > ? ORDER BY seq LIMIT ?",
            error);
        if (!statement) return abandon(storeError("read changes"));
        SQLiteStatement::Use use(statement);
        bindText(use.get(), 1, zoneID.zoneName());
        sqlite3_bind_int64(use.get(), 2, after);
        sqlite3_bind_int64(use.get(), 3, static_cast<int64_t>(limit));
        // Counts the rows read, not the changes handed out: deleted rows left out of a first fetch
        // still fill the page, and counting only the changes would end the fetch too early.
        size_t rows = 0;
        int step = SQLITE_DONE;
        while ((step = sqlite3_step(use.get())) == SQLITE_ROW) {
            ++rows;
            // Moves on for every row, including skipped and unreadable ones, so the next page does
            // not start on them again.
            last = sqlite3_column_int64(use.get(), 7);
            if (sqlite3_column_int(use.get(), 6) != 0) {
                // A fetch from the beginning has nothing to forget.
                if (token) page.changes.push_back({nullptr, CKRecordID(columnText(use.get(), 0), zoneID), std::nullopt});
                continue;
            }
            Error readError;
            auto record = readRecord(use.get(), zoneID, desiredKeys, assetFolder, &readError);
            if (!record) {
                // One record that cannot be read stops no fetch: it comes as
                // such, and the page goes on past it.
                DDLogWarn("Stored record {} cannot be read: {}", columnText(use.get(), 0), readError.localizedDescription());
                page.changes.push_back({nullptr, std::nullopt,
                                        CKUnreadableRecord{CKRecordID(columnText(use.get(), 0), zoneID),
                                                           columnText(use.get(), 1), columnText(use.get(), 2),
                                                           std::move(readError)}});
                continue;
            }
            page.changes.push_back({std::move(record), std::nullopt, std::nullopt});
        }
        // A read that breaks off is no end of the changes.
        if (step != SQLITE_DONE) return abandon(storeError("read changes"));
        // A full page is taken to mean that more may follow. With exactly 400 changes and a limit
        // of 400, this page says so and the next one comes back empty with moreComing false.
        page.moreComing = rows == limit;
    }
    // A last page brings the holder to the zone's newest position.
    if (!page.moreComing) last = std::max(last, zoneState->nextSequence - 1);
    // Ends the read transaction; nothing was written, so there is nothing to lose.
    rollback();
    page.token = CKChangeTokenCoder::encode({zoneState->incarnation, last});
    return page;
}

// Finds records by one text value through the index, or lists them all without a predicate. The
// statement is put together from fixed pieces with numbered parameters, so type, field, value and
// zone keep their numbers whichever pieces are left out.
std::optional<std::vector<std::shared_ptr<CKRecord>>> CKDatabaseStore::query(
    const CKQuery& query, const std::optional<CKRecordZoneID>& zoneID,
    const std::optional<std::set<std::string>>& desiredKeys, const std::filesystem::path& assetFolder, Error* error) {
    const bool anyType = query.recordType().empty();
    std::string sql;
    if (query.predicate()) {
        sql = "SELECT r.name, r.type, r.tag, r.created, r.modified, r.fields, r.zone FROM strings s "
              "JOIN records r ON r.zone = s.zone AND r.name = s.name "
              "WHERE s.field = ?2 AND s.value = ?3 AND r.deleted = 0";
        // The index keeps its own copy of the type, so other types can be ruled out without
        // looking up their records.
        if (!anyType) sql += " AND s.type = ?1";
    } else {
        sql = "SELECT r.name, r.type, r.tag, r.created, r.modified, r.fields, r.zone FROM records r WHERE r.deleted = 0";
        if (!anyType) sql += " AND r.type = ?1";
    }
    if (zoneID) sql += " AND r.zone = ?4";
    sql += " ORDER BY r.seq";
    if (zoneID && !zone(zoneID->zoneName(), error)) return std::nullopt;
    // Must come before the search, which sees only what is in the index. The first query for a
    // field therefore reads through all records, and later ones go straight to the matches. It
    // also has to run outside a transaction, as it begins one.
    if (query.predicate() && !indexField(query.predicate()->key, error)) return std::nullopt;
    auto statement = connection_->statement(sql, error);
    if (!statement) return std::nullopt;
    SQLiteStatement::Use use(statement);
    bindText(use.get(), 1, query.recordType());
    if (query.predicate()) {
        bindText(use.get(), 2, query.predicate()->key);
        bindText(use.get(), 3, query.predicate()->value);
    }
    if (zoneID) bindText(use.get(), 4, zoneID->zoneName());
    std::vector<std::shared_ptr<CKRecord>> records;
    int step = SQLITE_DONE;
    while ((step = sqlite3_step(use.get())) == SQLITE_ROW) {
        Error readError;
        // The zone comes from the row, because a query over all zones can meet a different one
        // each time.
        auto record = readRecord(use.get(), CKRecordZoneID(columnText(use.get(), 6)), desiredKeys, assetFolder, &readError);
        if (!record) {
            // As in a change fetch, a record that cannot be read stops no query.
            DDLogWarn("Stored record {} cannot be read: {}", columnText(use.get(), 0), readError.localizedDescription());
            continue;
        }
        records.push_back(std::move(record));
    }
    // Records collected before a failing step are dropped, so a caller never takes a partial
    // result for the whole.
    if (step != SQLITE_DONE) {
        fail(error, storeError("run a query"));
        return std::nullopt;
    }
    return records;
}

// An absent limit keeps its present value. Lowering the quota below what is in use removes
// nothing; it makes saves fail until they fit again.
bool CKDatabaseStore::setLimits(std::optional<int64_t> quotaBytes, std::optional<int64_t> assetLimitBytes, Error* error) {
    if (!begin(error)) return false;
    if ((quotaBytes && !setMeta("quota_bytes", *quotaBytes, error)) ||
        (assetLimitBytes && !setMeta("asset_limit", *assetLimitBytes, error))) {
        rollback();
        return false;
    }
    return commit(error);
}

// With a next sequence of 12, the newest token holds 11. Both assignments use the old value, so
// the floor becomes 12 and the next sequence 13: 11 is now too low, while 12, given by the last
// page of a fresh fetch, is accepted. Rows of deleted records can go, since a device has to start
// from the beginning, where deletions are not reported.
bool CKDatabaseStore::expireChangeTokens(const std::string& zoneName, Error* error) {
    if (!begin(error)) return false;
    for (const char* sql : {"UPDATE zones SET log_floor = next_seq, next_seq = next_seq + 1 WHERE name = ?",
                            "DELETE FROM records WHERE zone = ? AND deleted = 1"}) {
        auto statement = connection_->statement(sql, error);
        if (!statement) return rollback(), false;
        SQLiteStatement::Use use(statement);
        bindText(use.get(), 1, zoneName);
        if (sqlite3_step(use.get()) != SQLITE_DONE) {
            fail(error, storeError("expire the change log"));
            rollback();
            return false;
        }
    }
    return commit(error);
}

}  // namespace platform
