/*
 * Keeps the service's journal: one row per path with its latest version, the conflict versions
 * beside it, and the contents in a separate store. Upload, remove and removeConflicts each work in
 * one write transaction that reads the current row and, when something changes, writes it back
 * under the next number of a single sequence. changesSince hands out the rows above a given
 * number, so a device catches up by passing the number it last got. nextSequence, writeRecord and
 * addConflict open no transaction themselves and rely on their caller's.
 */
#include "platform/ubiquity/UbiquityServiceStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <random>

#include "platform/coredata/SQLiteConnection.h"
#include "platform/foundation/ByteCodec.h"
#include "platform/ubiquity/UbiquityContainer.h"
#include "platform/ubiquity/UbiquityJournalFile.h"
#include "platform/ubiquity/UbiquityRelativePath.h"

namespace platform {
namespace {

// Each statement can run again on an existing journal without changing it. The sequence starts at
// 0, so the first change gets 1. AUTOINCREMENT does not give a number again after its row is
// deleted, so a conflict number a device still holds cannot come to mean another version.
constexpr const char* kServiceSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS files(path TEXT PRIMARY KEY, version INTEGER NOT NULL, modified REAL NOT NULL,
  size INTEGER NOT NULL, hash TEXT NOT NULL, deleted INTEGER NOT NULL, device TEXT NOT NULL,
  seq INTEGER NOT NULL) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS files_by_change ON files(seq);
CREATE TABLE IF NOT EXISTS conflicts(id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL,
  modified REAL NOT NULL, size INTEGER NOT NULL, hash TEXT NOT NULL, device TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS conflicts_by_path ON conflicts(path);
INSERT OR IGNORE INTO meta(key, value) VALUES('sequence', '0');
)sql";

// A device name longer than this is cut (it is only shown).
constexpr size_t kMaxDeviceBytes = 128;

std::string newIncarnation() {
    std::random_device device;
    uint8_t bytes[16];
    for (auto& b : bytes) b = static_cast<uint8_t>(device());
    return ByteCodec::hexEncode(bytes);
}

// A NULL column gives an empty string. The length is asked for after the text, because
// sqlite3_column_text may convert the value and change its size.
std::string text(sqlite3_stmt* statement, int column) {
    const auto* value = sqlite3_column_text(statement, column);
    return value ? std::string(reinterpret_cast<const char*>(value),
                               static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                 : std::string();
}

// SQLITE_TRANSIENT makes SQLite take its own copy, so temporaries such as `std::to_string(next)`
// may be bound.
void bindServiceText(sqlite3_stmt* statement, int index, const std::string& value) {
    sqlite3_bind_text(statement, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
}

bool soundSize(int64_t size) { return size >= 0 && size <= UbiquityContentStore::kMaxFileBytes; }

Error refusedPath() {
    return Error::withDescription(kUbiquityErrorDomain, UbiquityErrorRefusedPath, "The path is not allowed in the cloud");
}

}  // namespace

UbiquityServiceStore::UbiquityServiceStore(std::unique_ptr<SQLiteConnection> connection, std::filesystem::path folder)
    : connection_(std::move(connection)), contents_(folder / "contents") {}

UbiquityServiceStore::~UbiquityServiceStore() = default;

std::unique_ptr<UbiquityServiceStore> UbiquityServiceStore::open(const std::filesystem::path& folder, Error* error) {
    auto connection = UbiquityJournalFile::open(folder / "journal.sqlite", kServiceSchema, error);
    if (!connection) return nullptr;
    std::unique_ptr<UbiquityServiceStore> store(new UbiquityServiceStore(std::move(connection), folder));
    // The incarnation is made once, by whichever process comes first.
    if (!store->begin(error)) return nullptr;
    {
        auto insert = store->connection_->statement("INSERT OR IGNORE INTO meta(key, value) VALUES('incarnation', ?)", error);
        if (!insert) return nullptr;
        SQLiteStatement::Use use(insert);
        bindServiceText(use.get(), 1, newIncarnation());
        sqlite3_step(use.get());
    }
    {
        // Read back and not kept from the insert, which does nothing when another process was
        // first. The write lock taken by begin puts the processes in order, so they end with the
        // same value.
        auto select = store->connection_->statement("SELECT value FROM meta WHERE key = 'incarnation'", error);
        if (!select) return nullptr;
        SQLiteStatement::Use use(select);
        if (sqlite3_step(use.get()) == SQLITE_ROW) store->incarnation_ = text(use.get(), 0);
    }
    if (!store->commit(error)) return nullptr;
    return store;
}

Error UbiquityServiceStore::storeError(const std::string& context) const {
    Error error = connection_->lastError(UbiquityErrorStorage, context);
    error.domain = kUbiquityErrorDomain;
    return error;
}

// IMMEDIATE takes the write lock at the start, so the version a method reads cannot be changed by
// another connection before it writes. SQLite does not nest BEGIN, so each one must end in commit
// or rollback before the next.
bool UbiquityServiceStore::begin(Error* error) {
    return connection_->execute("BEGIN IMMEDIATE", UbiquityErrorStorage, "begin a change", error);
}

bool UbiquityServiceStore::commit(Error* error) {
    if (connection_->execute("COMMIT", UbiquityErrorStorage, "commit a change", error)) return true;
    rollback();
    return false;
}

// SQLite ends the transaction itself on some errors, and a failed commit has already rolled back
// when upload calls this again; the check makes the extra call do nothing.
void UbiquityServiceStore::rollback() {
    if (!sqlite3_get_autocommit(connection_->handle()))
        connection_->execute("ROLLBACK", UbiquityErrorStorage, "roll back", nullptr);
}

int64_t UbiquityServiceStore::lastSequence() {
    auto statement = connection_->statement("SELECT CAST(value AS INTEGER) FROM meta WHERE key = 'sequence'", nullptr);
    if (!statement) return 0;
    SQLiteStatement::Use use(statement);
    return sqlite3_step(use.get()) == SQLITE_ROW ? sqlite3_column_int64(use.get(), 0) : 0;
}

// Call it inside a transaction, or two writers could read the same number. From 41 it stores and
// returns 42; after a rollback 41 is stored again and 42 goes to the next change. 0 means failure,
// as real numbers start at 1.
int64_t UbiquityServiceStore::nextSequence(Error* error) {
    const int64_t next = lastSequence() + 1;
    auto statement = connection_->statement("UPDATE meta SET value = ? WHERE key = 'sequence'", error);
    if (!statement) return 0;
    SQLiteStatement::Use use(statement);
    bindServiceText(use.get(), 1, std::to_string(next));
    if (sqlite3_step(use.get()) != SQLITE_DONE) {
        fail(error, storeError("number a change"));
        return 0;
    }
    return next;
}

// Appends to `record.conflicts`, oldest first, so the path must be set and the list empty
// beforehand. A row that fails the check is skipped without failing the call.
bool UbiquityServiceStore::loadConflicts(Record& record, Error* error) {
    auto statement = connection_->statement(
        "SELECT id, modified, size, hash, device FROM conflicts WHERE path = ? ORDER BY id", error);
    if (!statement) return false;
    SQLiteStatement::Use use(statement);
    bindServiceText(use.get(), 1, record.path);
    int step;
    while ((step = sqlite3_step(use.get())) == SQLITE_ROW) {
        Conflict conflict{sqlite3_column_int64(use.get(), 0), sqlite3_column_double(use.get(), 1),
                          sqlite3_column_int64(use.get(), 2), text(use.get(), 3), text(use.get(), 4)};
        if (conflict.identifier > 0 && soundSize(conflict.size) && UbiquityContentStore::isHash(conflict.hash))
            record.conflicts.push_back(std::move(conflict));
    }
    if (step != SQLITE_DONE) return fail(error, storeError("read the conflict versions"));
    return true;
}

namespace {

// A row as read, checked: nullopt for one that no device may apply.
std::optional<UbiquityServiceStore::Record> recordFromRow(sqlite3_stmt* row) {
    UbiquityServiceStore::Record record;
    const auto path = UbiquityRelativePath::normalised(text(row, 0));
    if (!path) return std::nullopt;
    record.path = *path;
    record.version = sqlite3_column_int64(row, 1);
    record.modified = sqlite3_column_double(row, 2);
    record.size = sqlite3_column_int64(row, 3);
    record.hash = text(row, 4);
    record.deleted = sqlite3_column_int64(row, 5) != 0;
    record.device = text(row, 6).substr(0, kMaxDeviceBytes);
    record.sequence = sqlite3_column_int64(row, 7);
    if (record.version <= 0 || record.sequence <= 0 || !soundSize(record.size)) return std::nullopt;
    // remove writes an empty hash, so only a live file must have a proper one.
    if (!record.deleted && !UbiquityContentStore::isHash(record.hash)) return std::nullopt;
    return record;
}

// recordFromRow reads these by position, and changesSince takes `seq` as column 7, so the order
// must change in all three places together.
constexpr const char* kRecordColumns = "path, version, modified, size, hash, deleted, device, seq";

}  // namespace

std::optional<UbiquityServiceStore::Record> UbiquityServiceStore::readRecord(const std::string& path, Error* error) {
    auto statement =
        connection_->statement(std::string("SELECT ") + kRecordColumns + " FROM files WHERE path = ?", error);
    if (!statement) return std::nullopt;
    SQLiteStatement::Use use(statement);
    bindServiceText(use.get(), 1, path);
    if (sqlite3_step(use.get()) != SQLITE_ROW) return std::nullopt;
    auto record = recordFromRow(use.get());
    if (record && !loadConflicts(*record, error)) return std::nullopt;
    return record;
}

std::optional<UbiquityServiceStore::Record> UbiquityServiceStore::record(const std::string& path, Error* error) {
    return readRecord(path, error);
}

// Replaces the row of that path, so a file appears in the changes only under its newest number:
// written as 5 and again as 9, it is found once after 4, at 9. The conflicts in `record` are not
// written; they live in their own table.
bool UbiquityServiceStore::writeRecord(const Record& record, Error* error) {
    auto statement = connection_->statement(
        "INSERT OR REPLACE INTO files(path, version, modified, size, hash, deleted, device, seq) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
        error);
    if (!statement) return false;
    SQLiteStatement::Use use(statement);
    bindServiceText(use.get(), 1, record.path);
    sqlite3_bind_int64(use.get(), 2, record.version);
    sqlite3_bind_double(use.get(), 3, record.modified);
    sqlite3_bind_int64(use.get(), 4, record.size);
    bindServiceText(use.get(), 5, record.hash);
    sqlite3_bind_int64(use.get(), 6, record.deleted ? 1 : 0);
    bindServiceText(use.get(), 7, record.device);
    sqlite3_bind_int64(use.get(), 8, record.sequence);
    if (sqlite3_step(use.get()) != SQLITE_DONE) return fail(error, storeError("write a file's record"));
    return true;
}

bool UbiquityServiceStore::addConflict(const std::string& path, const Conflict& conflict, Error* error) {
    auto statement = connection_->statement(
        "INSERT INTO conflicts(path, modified, size, hash, device) VALUES(?, ?, ?, ?, ?)", error);
    if (!statement) return false;
    SQLiteStatement::Use use(statement);
    bindServiceText(use.get(), 1, path);
    sqlite3_bind_double(use.get(), 2, conflict.modified);
    sqlite3_bind_int64(use.get(), 3, conflict.size);
    bindServiceText(use.get(), 4, conflict.hash);
    bindServiceText(use.get(), 5, conflict.device);
    if (sqlite3_step(use.get()) != SQLITE_DONE) return fail(error, storeError("keep a conflict version"));
    return true;
}

// A conflict is not a failure: both contents are kept, one as the new version and the other as a
// conflict version.
std::optional<UbiquityServiceStore::Outcome> UbiquityServiceStore::upload(const Write& write,
                                                                          const std::filesystem::path& file,
                                                                          Error* error) {
    const auto path = UbiquityRelativePath::normalised(write.path);
    if (!path) {
        fail(error, refusedPath());
        return std::nullopt;
    }
    // The content goes in first: a journal row never names a missing content.
    const auto stored = contents_.store(file, error);
    if (!stored || !begin(error)) return std::nullopt;
    Outcome outcome;
    const auto current = readRecord(*path, error);
    Record incoming{*path, 1, write.modified, stored->size, stored->hash, false,
                    write.device.substr(0, kMaxDeviceBytes), 0, {}};
    if (!current) {
        outcome.record = incoming;
    } else if (current->deleted || write.baseVersion == current->version || current->hash == stored->hash) {
        // A new version; a write on a removed file brings it back; the same
        // content written on an older version is no conflict.
        outcome.record = incoming;
        // Counting goes on from a removed row too: removed as version 6, the file comes back as 7.
        outcome.record.version = current->version + 1;
        outcome.record.conflicts = current->deleted ? std::vector<Conflict>{} : current->conflicts;
    } else {
        outcome.conflict = true;
        // The later modification time wins and a tie goes to the incoming write. Say the service
        // holds version 5, modified at 180, and a different content based on 3 comes in: modified
        // at 200 it becomes version 6 and the old content a conflict version; modified at 170 it
        // becomes the conflict version itself.
        const bool incomingWins = write.modified >= current->modified;
        const Record& loser = incomingWins ? *current : incoming;
        if (!addConflict(*path, Conflict{0, loser.modified, loser.size, loser.hash, loser.device}, error)) {
            rollback();
            return std::nullopt;
        }
        outcome.record = incomingWins ? incoming : *current;
        // The number rises even when the current content wins, so a later write still based on the
        // old number is a conflict unless its content is the same.
        outcome.record.version = current->version + 1;
    }
    outcome.record.sequence = nextSequence(error);
    if (outcome.record.sequence == 0 || !writeRecord(outcome.record, error)) {
        rollback();
        return std::nullopt;
    }
    // A new conflict got its number from SQLite, so the list is read again, and cleared first
    // since loadConflicts appends. Reading before the commit gives the state this very write made.
    outcome.record.conflicts.clear();
    if (!loadConflicts(outcome.record, error) || !commit(error)) {
        rollback();
        return std::nullopt;
    }
    return outcome;
}

std::optional<UbiquityServiceStore::Outcome> UbiquityServiceStore::remove(const Write& write, Error* error) {
    const auto path = UbiquityRelativePath::normalised(write.path);
    if (!path) {
        fail(error, refusedPath());
        return std::nullopt;
    }
    if (!begin(error)) return std::nullopt;
    Outcome outcome;
    auto current = readRecord(*path, error);
    // Already gone counts as success and takes no sequence number; the commit only ends the
    // transaction. For a path without a row the answer is built from the request, with sequence 0,
    // and is not stored.
    if (!current || current->deleted) {
        if (!commit(error)) return std::nullopt;
        if (current) outcome.record = *current;
        else outcome.record = Record{*path, write.baseVersion, write.modified, 0, "", true, write.device, 0, {}};
        return outcome;
    }
    // With the service at version 5, a removal based on 3 changes nothing and the caller gets the
    // record of version 5 back.
    if (write.baseVersion != current->version) {
        // Changed elsewhere since this device saw it: the newer content stays.
        outcome.conflict = true;
        outcome.record = *current;
        if (!commit(error)) return std::nullopt;
        return outcome;
    }
    // The row stays as a mark of the removal, one version up, so that changesSince can tell the
    // other devices; deleting it would leave them no sign.
    Record removed{*path, current->version + 1, write.modified, 0, "", true, write.device.substr(0, kMaxDeviceBytes),
                   0, {}};
    removed.sequence = nextSequence(error);
    // The conflict versions go in the same transaction; left behind, they would turn up again when
    // a later upload of this path reads its list.
    auto drop = connection_->statement("DELETE FROM conflicts WHERE path = ?", error);
    if (removed.sequence == 0 || !drop) {
        rollback();
        return std::nullopt;
    }
    {
        SQLiteStatement::Use use(drop);
        bindServiceText(use.get(), 1, *path);
        if (sqlite3_step(use.get()) != SQLITE_DONE) {
            fail(error, storeError("drop the conflict versions"));
            rollback();
            return std::nullopt;
        }
    }
    if (!writeRecord(removed, error) || !commit(error)) {
        rollback();
        return std::nullopt;
    }
    outcome.record = removed;
    return outcome;
}

bool UbiquityServiceStore::removeConflicts(const std::string& path, const std::vector<int64_t>& identifiers,
                                           Error* error) {
    // With nothing to drop no sequence number is spent, so devices are not sent the file again.
    if (identifiers.empty()) return true;
    if (!begin(error)) return false;
    auto current = readRecord(path, error);
    if (!current) {
        rollback();
        return true;
    }
    auto drop = connection_->statement("DELETE FROM conflicts WHERE path = ? AND id = ?", error);
    if (!drop) {
        rollback();
        return false;
    }
    // An identifier already gone deletes no row and is no error. Matching the path as well keeps a
    // number that belongs to another file from being dropped.
    for (const int64_t identifier : identifiers) {
        SQLiteStatement::Use use(drop);
        bindServiceText(use.get(), 1, path);
        sqlite3_bind_int64(use.get(), 2, identifier);
        if (sqlite3_step(use.get()) != SQLITE_DONE) {
            fail(error, storeError("drop a conflict version"));
            rollback();
            return false;
        }
    }
    // The file moves on in the sequence, so that every device learns it.
    current->sequence = nextSequence(error);
    // The version stays, as the content is the same. `current` still lists the dropped conflicts,
    // but writeRecord does not write that list.
    if (current->sequence == 0 || !writeRecord(*current, error)) {
        rollback();
        return false;
    }
    return commit(error);
}

// With rows at 11, 14 and 15, asking after 10 with a limit of 2 reads up to 14, and the next call
// passes 14. Gaps are normal, since a rewritten row leaves its old number.
std::optional<UbiquityServiceStore::Changes> UbiquityServiceStore::changesSince(int64_t sequence, size_t limit,
                                                                            Error* error) {
    auto statement = connection_->statement(
        std::string("SELECT ") + kRecordColumns + " FROM files WHERE seq > ? ORDER BY seq LIMIT ?", error);
    if (!statement) return std::nullopt;
    Changes changes;
    changes.throughSequence = sequence;
    {
        SQLiteStatement::Use use(statement);
        sqlite3_bind_int64(use.get(), 1, sequence);
        sqlite3_bind_int64(use.get(), 2, static_cast<int64_t>(limit));
        int step;
        while ((step = sqlite3_step(use.get())) == SQLITE_ROW) {
            // Taken before the check, so a refused row is passed over and not read again on the
            // next call. Fewer records than `limit` therefore do not prove that the end was
            // reached.
            changes.throughSequence = std::max<int64_t>(changes.throughSequence, sqlite3_column_int64(use.get(), 7));
            if (auto record = recordFromRow(use.get())) changes.records.push_back(std::move(*record));
        }
        if (step != SQLITE_DONE) {
            fail(error, storeError("read the changes"));
            return std::nullopt;
        }
    }
    for (auto& record : changes.records)
        if (!loadConflicts(record, error)) return std::nullopt;
    return changes;
}

}  // namespace platform
