/*
 * Keeps the sync state of each file in SQLite with a full copy in memory. Opening loads the tables
 * once, and lookups then read only the memory. A change is written in one transaction and reaches
 * the memory only after the commit, so a failed change leaves the memory as it was. What is read
 * back is checked first, and entries that do not hold together are left out.
 */
#include "platform/ubiquity/UbiquityLocalJournal.h"

#include <sqlite3.h>

#include <random>
#include <sstream>

#include "platform/coredata/SQLiteConnection.h"
#include "platform/foundation/ByteCodec.h"
#include "platform/ubiquity/UbiquityContainer.h"
#include "platform/ubiquity/UbiquityContentStore.h"
#include "platform/ubiquity/UbiquityJournalFile.h"
#include "platform/ubiquity/UbiquityRelativePath.h"

namespace platform {
namespace {

// IF NOT EXISTS lets this run at each opening. The meta table holds the sequence, the incarnation
// and the device identifier as text, and conflicts is a comma-separated list of numbers.
constexpr const char* kLocalSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS entries(path TEXT PRIMARY KEY, version INTEGER NOT NULL, size INTEGER NOT NULL,
  modified REAL NOT NULL, hash TEXT NOT NULL, local_version INTEGER NOT NULL, local_mtime INTEGER NOT NULL,
  local_size INTEGER NOT NULL, local_inode INTEGER NOT NULL, conflicts TEXT NOT NULL) WITHOUT ROWID;
)sql";

// At most this many conflict versions are kept per file.
constexpr size_t kMaxConflicts = 64;

// Copies the text, since SQLite's pointer lasts only until the statement moves on. A NULL column
// becomes an empty string.
std::string journalText(sqlite3_stmt* statement, int column) {
    const auto* value = sqlite3_column_text(statement, column);
    return value ? std::string(reinterpret_cast<const char*>(value),
                               static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                 : std::string();
}

// SQLITE_TRANSIENT makes SQLite take its own copy, which temporaries need: the result of joined()
// is gone before the statement runs.
void bindJournalText(sqlite3_stmt* statement, int index, const std::string& value) {
    sqlite3_bind_text(statement, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
}

// The numbers 3 and 7 become "3,7"; no numbers become an empty string.
std::string joined(const std::vector<int64_t>& numbers) {
    std::string out;
    for (const int64_t n : numbers) out += (out.empty() ? "" : ",") + std::to_string(n);
    return out;
}

// The numbers of a list as written by joined(); nullopt when it is not one.
std::optional<std::vector<int64_t>> numbers(const std::string& list) {
    std::vector<int64_t> out;
    // An empty text is a valid list without numbers, not a failure.
    if (list.empty()) return out;
    std::istringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        // Eighteen digits stay below 10^18 and fit an int64_t, so stoll cannot throw. Signs and
        // spaces are refused, and so is "3,,7" for its empty item.
        if (item.empty() || item.size() > 18 || item.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        out.push_back(std::stoll(item));
        if (out.size() > kMaxConflicts) return std::nullopt;
    }
    return out;
}

// Eight random bytes give 16 hexadecimal digits, the length that load() demands of a stored
// identifier; change both together.
std::string newDeviceIdentifier() {
    std::random_device device;
    uint8_t bytes[8];
    for (auto& b : bytes) b = static_cast<uint8_t>(device());
    return ByteCodec::hexEncode(bytes);
}

}  // namespace

UbiquityLocalJournal::UbiquityLocalJournal(std::unique_ptr<SQLiteConnection> connection)
    : connection_(std::move(connection)) {}

UbiquityLocalJournal::~UbiquityLocalJournal() = default;

std::unique_ptr<UbiquityLocalJournal> UbiquityLocalJournal::open(const std::filesystem::path& folder, Error* error) {
    auto connection = UbiquityJournalFile::open(folder / "journal.sqlite", kLocalSchema, error);
    if (!connection) return nullptr;
    std::unique_ptr<UbiquityLocalJournal> journal(new UbiquityLocalJournal(std::move(connection)));
    if (!journal->load(error)) return nullptr;
    // Empty in a new journal, or when the stored value had the wrong length. The identifier is
    // saved before the journal is handed out, so the next opening finds the same one.
    if (journal->device_.empty()) {
        journal->device_ = newDeviceIdentifier();
        if (!journal->setMeta("device", journal->device_, error)) return nullptr;
    }
    return journal;
}

// The pointer leads into entries_, so a later apply() may change the entry behind it or remove it;
// do not keep it across one.
const UbiquityLocalJournal::Entry* UbiquityLocalJournal::entry(const std::string& path) const {
    const auto found = entries_.find(path);
    return found == entries_.end() ? nullptr : &found->second;
}

bool UbiquityLocalJournal::load(Error* error) {
    {
        auto statement = connection_->statement("SELECT key, value FROM meta", error);
        if (!statement) return false;
        SQLiteStatement::Use use(statement);
        while (sqlite3_step(use.get()) == SQLITE_ROW) {
            const std::string key = journalText(use.get(), 0), value = journalText(use.get(), 1);
            // Fewer than 19 digits cannot overflow stoll; a value that does not qualify leaves
            // sequence_ untouched.
            if (key == "sequence" && !value.empty() && value.size() < 19 &&
                value.find_first_not_of("0123456789") == std::string::npos)
                sequence_ = std::stoll(value);
            else if (key == "incarnation") incarnation_ = value;
            else if (key == "device" && value.size() == 16) device_ = value;
        }
    }
    auto statement = connection_->statement(
        "SELECT path, version, size, modified, hash, local_version, local_mtime, local_size, local_inode, conflicts "
        "FROM entries",
        error);
    if (!statement) return false;
    SQLiteStatement::Use use(statement);
    while (sqlite3_step(use.get()) == SQLITE_ROW) {
        Entry entry;
        const auto path = UbiquityRelativePath::normalised(journalText(use.get(), 0));
        const auto conflicts = numbers(journalText(use.get(), 9));
        entry.version = sqlite3_column_int64(use.get(), 1);
        entry.size = sqlite3_column_int64(use.get(), 2);
        entry.modified = sqlite3_column_double(use.get(), 3);
        entry.hash = journalText(use.get(), 4);
        entry.localVersion = sqlite3_column_int64(use.get(), 5);
        entry.localModifiedNs = sqlite3_column_int64(use.get(), 6);
        entry.localSize = sqlite3_column_int64(use.get(), 7);
        entry.localInode = static_cast<uint64_t>(sqlite3_column_int64(use.get(), 8));
        // A local copy cannot be newer than the latest known version, so version 4 with
        // localVersion 5 is refused. A localSize of -1 is allowed, and so is an empty hash, while
        // any other hash must be a content name.
        const bool sound = path && conflicts && entry.version >= 0 && entry.localVersion >= 0 &&
                           entry.localVersion <= entry.version && entry.size >= 0 &&
                           entry.size <= UbiquityContentStore::kMaxFileBytes && entry.localSize >= -1 &&
                           (entry.hash.empty() || UbiquityContentStore::isHash(entry.hash));
        // One unsound row does not stop the loading: it is missing from memory but stays in the
        // table.
        if (!sound) continue;
        entry.path = *path;
        entry.conflicts = *conflicts;
        // Should two rows normalise to the same path, emplace keeps the one read first.
        entries_.emplace(entry.path, std::move(entry));
    }
    return true;
}

// Opens no transaction of its own: called from apply() it belongs to the one under way, and called
// from open() it is committed by itself.
bool UbiquityLocalJournal::setMeta(const std::string& key, const std::string& value, Error* error) {
    auto statement = connection_->statement("INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)", error);
    if (!statement) return false;
    SQLiteStatement::Use use(statement);
    bindJournalText(use.get(), 1, key);
    bindJournalText(use.get(), 2, value);
    if (sqlite3_step(use.get()) == SQLITE_DONE) return true;
    Error failure = connection_->lastError(UbiquityErrorStorage, "write the journal");
    failure.domain = kUbiquityErrorDomain;
    return fail(error, failure);
}

// Applies the change in a fixed order, in the table and then in memory: forget all, erase, put. A
// change can thus clear everything and fill it anew, and a path both erased and put ends up
// present.
bool UbiquityLocalJournal::apply(const Change& change, Error* error) {
    if (change.empty()) return true;
    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and
    // not halfway through the change.
    if (!connection_->execute("BEGIN IMMEDIATE", UbiquityErrorStorage, "begin a change", error)) return false;
    auto rollback = [this] { connection_->execute("ROLLBACK", UbiquityErrorStorage, "roll back", nullptr); };
    auto failed = [&](const std::string& context) {
        // The error is read before the rollback, whose own result would replace it on the
        // connection.
        Error failure = connection_->lastError(UbiquityErrorStorage, context);
        failure.domain = kUbiquityErrorDomain;
        rollback();
        return fail(error, failure);
    };
    if (change.forgetAll && !connection_->execute("DELETE FROM entries", UbiquityErrorStorage, "forget", error)) {
        rollback();
        return false;
    }
    auto erase = connection_->statement("DELETE FROM entries WHERE path = ?", error);
    auto put = connection_->statement(
        "INSERT OR REPLACE INTO entries(path, version, size, modified, hash, local_version, local_mtime, local_size, "
        "local_inode, conflicts) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        error);
    if (!erase || !put) {
        rollback();
        return false;
    }
    for (const auto& path : change.erases) {
        SQLiteStatement::Use use(erase);
        bindJournalText(use.get(), 1, path);
        if (sqlite3_step(use.get()) != SQLITE_DONE) return failed("forget a file");
    }
    for (const auto& entry : change.puts) {
        SQLiteStatement::Use use(put);
        bindJournalText(use.get(), 1, entry.path);
        sqlite3_bind_int64(use.get(), 2, entry.version);
        sqlite3_bind_int64(use.get(), 3, entry.size);
        sqlite3_bind_double(use.get(), 4, entry.modified);
        bindJournalText(use.get(), 5, entry.hash);
        sqlite3_bind_int64(use.get(), 6, entry.localVersion);
        sqlite3_bind_int64(use.get(), 7, entry.localModifiedNs);
        sqlite3_bind_int64(use.get(), 8, entry.localSize);
        // SQLite integers are signed; the cast keeps the bits, and load() casts them back, so an
        // inode above the signed range also survives.
        sqlite3_bind_int64(use.get(), 9, static_cast<int64_t>(entry.localInode));
        bindJournalText(use.get(), 10, joined(entry.conflicts));
        if (sqlite3_step(use.get()) != SQLITE_DONE) return failed("record a file");
    }
    // Written in the same transaction as the entries, so the stored sequence cannot get ahead of
    // them. No error is passed because failed() takes it from the connection.
    if (change.sequence && !setMeta("sequence", std::to_string(*change.sequence), nullptr)) return failed("record");
    if (change.incarnation && !setMeta("incarnation", *change.incarnation, nullptr)) return failed("record");
    if (!connection_->execute("COMMIT", UbiquityErrorStorage, "commit a change", error)) {
        rollback();
        return false;
    }
    // From here on nothing is written to the database; the same steps are repeated on the memory
    // now that the commit has succeeded.
    if (change.forgetAll) entries_.clear();
    for (const auto& path : change.erases) entries_.erase(path);
    for (const auto& entry : change.puts) entries_[entry.path] = entry;
    if (change.sequence) sequence_ = *change.sequence;
    if (change.incarnation) incarnation_ = *change.incarnation;
    return true;
}

}  // namespace platform
