/*
 * Keeps records, files, guards and mail reservations in one SQLite connection, with the uploaded
 * bytes beside it on disk. Public calls take mutex_ and then run short-lived Statements; changes
 * to several rows go between BEGIN IMMEDIATE and COMMIT, and the mutex must stay held in between,
 * because a transaction belongs to the connection and not to a thread. A file moves from addFile
 * (unattached) through attachFiles (held by a record) to dropBytesLocked (bytes gone, row kept).
 * storedBytes_ is a running total that follows the rows, and countStoredBytesLocked rebuilds it
 * from them.
 */
#include "backend-server/BackendRecordStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

#include <openssl/rand.h>

#include "backend-server/BackendStoreUpgrade.h"
#include "platform/foundation/MutexLock.h"

namespace kestrin::backend {

namespace {

// Run at each open. IF NOT EXISTS leaves a table that is there untouched, so a column changed here
// does not reach an existing database. The files' "bytes" column, which later statements use, is
// not part of this text; open runs BackendStoreUpgrade::upgrade before any of them.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS records (objectId TEXT PRIMARY KEY, className TEXT NOT NULL, "
    "createdAt REAL NOT NULL, body TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS files (url TEXT PRIMARY KEY, name TEXT NOT NULL, "
    "expiresAt REAL NOT NULL, record TEXT);"
    "CREATE TABLE IF NOT EXISTS guards (objectId TEXT PRIMARY KEY, writeSecretDigest BLOB NOT NULL, "
    "verifier BLOB, wrongProofs INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS mails (objectId TEXT NOT NULL, mail TEXT NOT NULL, sentAt REAL NOT NULL);";

// One prepared statement, finalised when it goes.
class Statement {
public:
    // A failed prepare leaves statement_ null. step then answers SQLITE_ERROR, so callers that
    // compare with SQLITE_ROW or SQLITE_DONE take their failure path without a separate check.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return statement_ != nullptr; }
    Statement& bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so a temporary string may
        // be bound. Parameters count from 1, while the columns read below count from 0.
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, double value) {
        sqlite3_bind_double(statement_, index, value);
        return *this;
    }
    Statement& bind(int index, std::uint64_t value) {
        sqlite3_bind_int64(statement_, index, static_cast<sqlite3_int64>(value));
        return *this;
    }
    Statement& bind(int index, const BackendSecret& secret) {
        sqlite3_bind_blob(statement_, index, secret.bytes().data(), static_cast<int>(secret.bytes().size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindNull(int index) {
        sqlite3_bind_null(statement_, index);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int step() { return statement_ ? sqlite3_step(statement_) : SQLITE_ERROR; }
    // Copies the text, because SQLite's own buffer lasts only until the statement steps on or is
    // finalised. The length comes from SQLite, so text with a zero byte inside is kept whole; NULL
    // reads as empty.
    std::string text(int column) const {
        const auto* bytes = sqlite3_column_text(statement_, column);
        return bytes ? std::string(reinterpret_cast<const char*>(bytes),
                                   static_cast<size_t>(sqlite3_column_bytes(statement_, column)))
                     : std::string();
    }
    double number(int column) const { return sqlite3_column_double(statement_, column); }
    // NULL and negative values read as 0, so a size taken from the table cannot turn into a huge
    // unsigned number.
    std::uint64_t count(int column) const {
        const auto value = sqlite3_column_int64(statement_, column);
        return value > 0 ? static_cast<std::uint64_t>(value) : 0;
    }
    std::optional<BackendSecret> secret(int column) const {
        return BackendSecret::fromBytes(sqlite3_column_blob(statement_, column),
                                        static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
    }
    bool isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

private:
    sqlite3_stmt* statement_ = nullptr;
};

// Random text of the given length over letters and digits.
std::string randomIdentifier(size_t length) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string text;
    // Bytes are drawn 32 at a time until the text is full, so dropped bytes just lead to another
    // draw, and a failed draw adds nothing and is repeated. A byte of 61 gives '9', 62 gives 'A'
    // again, and 247, the highest one kept, gives '9'.
    while (text.size() < length) {
        unsigned char bytes[32];
        if (RAND_bytes(bytes, sizeof bytes) != 1) continue;
        for (unsigned char byte : bytes) {
            // 62 * 4 = 248: bytes above are dropped so that every character is equally likely.
            if (byte < 248 && text.size() < length) text.push_back(kAlphabet[byte % 62]);
        }
    }
    return text;
}

// Looks at the type mark alone. Whether there is a "url", and whether it is a string, is left to
// the callers.
bool isFilePointer(const nlohmann::json& value) {
    return value.is_object() && value.contains("__type") && value["__type"] == BackendRecordStore::kFileType;
}

// Applies the changes a client sent to the stored values: a value is set, an
// operation ("Delete", or "AddUnique" with its "objects") is carried out on
// the stored value. False with a message for an operation it does not know.
bool applyChanges(nlohmann::json& stored, const nlohmann::json& changes, std::string* message) {
    // Changes are made in place and one by one, so after a false "stored" may hold some of them.
    // saveRecord then rolls back and throws its copy away.
    for (const auto& [key, value] : changes.items()) {
        if (!value.is_object() || !value.contains("__op")) {
            stored[key] = value;
            continue;
        }
        const auto& kind = value["__op"];
        if (kind == "Delete") {
            stored.erase(key);
        } else if (kind == "AddUnique" && value.contains("objects") && value["objects"].is_array()) {
            // A missing key is created here, and anything that is not a list is replaced by an
            // empty one. Stored [1, 2] with objects [2, 3, 3] becomes [1, 2, 3]: each object is
            // looked up in the list as it has grown so far.
            auto& list = stored[key];
            if (!list.is_array()) list = nlohmann::json::array();
            for (const auto& object : value["objects"]) {
                if (std::find(list.begin(), list.end(), object) == list.end()) list.push_back(object);
            }
        } else {
            *message = "The change of \"" + key + "\" is not valid.";
            return false;
        }
    }
    return true;
}

// Called inside the transaction of saveRecord, so that a record and its guard come into being
// together. objectId is the primary key: a second guard for the same record fails and undoes the
// record too.
bool insertGuard(sqlite3* db, const std::string& objectId, const BackendRecordStore::Guard& guard) {
    Statement insert(db, "INSERT INTO guards (objectId, writeSecretDigest, verifier, wrongProofs) VALUES (?1, ?2, ?3, 0)");
    insert.bind(1, objectId).bind(2, guard.writeSecretDigest);
    if (guard.verifier) insert.bind(3, *guard.verifier);
    else insert.bindNull(3);
    return insert.step() == SQLITE_DONE;
}

BackendAnswer internalFailure() {
    return BackendAnswer::failure(500, BackendAnswer::kInternal, "The service could not store the request.");
}

}  // namespace

std::unique_ptr<BackendRecordStore> BackendRecordStore::open(const std::filesystem::path& folder,
                                                             const BackendServerClock& clock, std::string* message) {
    std::error_code code;
    // Makes the store's own folder as well, as the parent of "files".
    std::filesystem::create_directories(folder / "files", code);
    if (code) {
        if (message) *message = "cannot make " + (folder / "files").string() + ": " + code.message();
        return nullptr;
    }
    ::chmod(folder.c_str(), 0700);
    ::chmod((folder / "files").c_str(), 0700);
    const auto path = folder / "records.sqlite";
    sqlite3* db = nullptr;
    // SQLITE_OPEN_FULLMUTEX guards single SQLite calls; keeping the steps of a transaction
    // together is still the work of mutex_.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK ||
        sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, which carries the error text
        // and still has to be closed. It is null when there was no memory for it, and closing null
        // does nothing.
        if (message) *message = "cannot open " + path.string() + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    ::chmod(path.c_str(), 0600);
    // Lets a statement wait up to 5000 milliseconds for a lock held by another connection instead
    // of failing at once.
    sqlite3_busy_timeout(db, 5000);
    if (!BackendStoreUpgrade::upgrade(db, folder / "files", message)) {
        sqlite3_close(db);
        return nullptr;
    }
    // From here on the store owns db and closes it, so the paths above close it themselves. The
    // Key argument lets make_unique reach a public constructor that outside code cannot call.
    auto store = std::make_unique<BackendRecordStore>(Key{}, folder, db, clock);
    platform::MutexLock lock(store->mutex_);
    // Both calls need the mutex held, even though no other thread knows the store yet. During the
    // sweep storedBytes_ is still 0 and is kept from going below it; the count afterwards sets the
    // real total from the rows that are left.
    store->sweepLocked();
    store->countStoredBytesLocked();
    return store;
}

// The clock is kept by reference and must outlive the store.
BackendRecordStore::BackendRecordStore(Key, std::filesystem::path folder, sqlite3* db, const BackendServerClock& clock)
    : folder_(std::move(folder)), db_(db), clock_(clock) {}

// sqlite3_close refuses while statements are open. Each Statement here is local to a call, so they
// are finalised before the store goes.
BackendRecordStore::~BackendRecordStore() { sqlite3_close(db_); }

// For SQL without bound values, in practice the BEGIN, COMMIT and ROLLBACK of the methods below.
bool BackendRecordStore::exec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Written last, the server's two keys win over values of the same name. They are added to answers
// and are not part of the stored body.
nlohmann::json BackendRecordStore::withServerKeys(const nlohmann::json& values, const std::string& objectId,
                                                  double createdAt) const {
    nlohmann::json record = values;
    record["objectId"] = objectId;
    record["createdAt"] = BackendServerClock::format(createdAt);
    return record;
}

// Runs inside the transaction of saveRecord: files attached before a later one is refused are let
// go again by its rollback. On false, message is set.
bool BackendRecordStore::attachFiles(const std::string& objectId, double createdAt, const nlohmann::json& values,
                                     std::string* message) {
    double minutes = kDefaultLifetimeMinutes;
    // A "timeToLive" of 30 gives 30 minutes and 20160 is cut to 10080, while 0, a negative number
    // or a text leaves the default of 1440.
    if (const auto ttl = values.find("timeToLive"); ttl != values.end() && ttl->is_number() && ttl->get<double>() > 0) {
        minutes = std::min(ttl->get<double>(), kLongestLifetimeMinutes);
    }
    for (const auto& [key, value] : values.items()) {
        if (!isFilePointer(value)) continue;
        const auto url = value.find("url");
        if (url == value.end() || !url->is_string()) {
            *message = "The file of \"" + key + "\" is not valid.";
            return false;
        }
        Statement find(db_, "SELECT record, expiresAt FROM files WHERE url = ?1");
        find.bind(1, url->get<std::string>());
        // A file past its end of life (or dropped) is gone for good: a stale
        // copy of a record never brings it back.
        if (find.step() != SQLITE_ROW || find.number(1) <= clock_.now()) {
            *message = "The file of \"" + key + "\" does not exist.";
            return false;
        }
        // A file belongs to one record at most. Sending this record's own file again is accepted
        // and leaves its end of life as it was.
        if (!find.isNull(0)) {
            if (find.text(0) == objectId) continue;  // already this record's
            *message = "The file of \"" + key + "\" belongs to another record.";
            return false;
        }
        Statement attach(db_, "UPDATE files SET record = ?1, expiresAt = ?2 WHERE url = ?3");
        // The end counts from the record's creation, not from now: created at second 1000 with 30
        // minutes, the file ends at 2800.
        attach.bind(1, objectId).bind(2, createdAt + minutes * 60).bind(3, url->get<std::string>());
        if (attach.step() != SQLITE_DONE) {
            *message = "The service could not store the request.";
            return false;
        }
    }
    return true;
}

BackendAnswer BackendRecordStore::saveRecord(const std::string& className, const std::string& objectId,
                                             double createdAt, const nlohmann::json& changes, bool create,
                                             const Guard* guard) {
    // These three keys are the server's, so a client may send back a record just as it was
    // answered without storing them in the body.
    nlohmann::json given = changes;
    given.erase("objectId");
    given.erase("createdAt");
    given.erase("writeSecret");
    // IMMEDIATE takes the write lock at the start, so the body read below cannot be changed by
    // another connection before it is written back.
    if (!exec("BEGIN IMMEDIATE")) return internalFailure();
    nlohmann::json stored = nlohmann::json::object();
    std::size_t previousBytes = 0;
    if (!create) {
        Statement find(db_, "SELECT body FROM records WHERE objectId = ?1 AND className = ?2");
        find.bind(1, objectId).bind(2, className);
        if (find.step() != SQLITE_ROW) {
            exec("ROLLBACK");
            return BackendAnswer::failure(404, BackendAnswer::kObjectNotFound, "Object not found.");
        }
        previousBytes = find.text(0).size();
        // With exceptions off, text that does not parse gives a discarded value, which is not an
        // object, so the check below catches it along with other kinds of JSON.
        stored = nlohmann::json::parse(find.text(0), nullptr, false);
        if (!stored.is_object()) {
            exec("ROLLBACK");
            return internalFailure();
        }
    }
    std::string message;
    // attachFiles gets the values that were sent, not the merged record, so files the record held
    // before are not checked again and an update still works after one of them has ended.
    if (!applyChanges(stored, given, &message) || !attachFiles(objectId, createdAt, given, &message)) {
        exec("ROLLBACK");
        return BackendAnswer::failure(400, BackendAnswer::kInvalidRequest, message);
    }
    Statement save(db_, create ? "INSERT INTO records (objectId, className, createdAt, body) VALUES (?1, ?2, ?3, ?4)"
                               : "UPDATE records SET body = ?4 WHERE objectId = ?1 AND className = ?2");
    const std::string body = stored.dump();
    // The UPDATE has no ?3, but as its highest parameter is ?4 the index can still be bound, and
    // one chain serves both statements.
    save.bind(1, objectId).bind(2, className).bind(3, createdAt).bind(4, body);
    // The order counts: the guard goes in before COMMIT, and a failure at any of the three steps
    // undoes the record, the guard and the attached files together.
    if (save.step() != SQLITE_DONE || (guard && !insertGuard(db_, objectId, *guard)) || !exec("COMMIT")) {
        exec("ROLLBACK");
        return internalFailure();
    }
    // Changed only after the commit, so a rollback needs no correction. With a total of 1000, a
    // body that grows from 200 to 260 bytes gives 1060; the min keeps the unsigned number from
    // wrapping.
    storedBytes_ = storedBytes_ - std::min<std::uint64_t>(storedBytes_, previousBytes) + body.size();
    return BackendAnswer::result(withServerKeys(stored, objectId, createdAt));
}

BackendAnswer BackendRecordStore::createRecord(const std::string& className, const nlohmann::json& values,
                                               const std::optional<BackendSecret>& verifier) {
    // The secret is drawn before the lock is taken, and without one no record is made. The guard
    // receives only its digest.
    auto secret = BackendSecret::random();
    if (!secret) return internalFailure();
    const Guard guard{secret->digest(), verifier, 0};
    platform::MutexLock lock(mutex_);
    // Should the random identifier be taken already, the primary key makes the INSERT fail and the
    // caller gets the internal failure; no record is overwritten.
    auto answer = saveRecord(className, randomIdentifier(10), clock_.now(), values, true, &guard);
    // The secret itself is answered once, here, and kept nowhere.
    if (answer.succeeded()) answer.body["result"]["writeSecret"] = secret->hex();
    return answer;
}

BackendAnswer BackendRecordStore::updateRecord(const std::string& className, const std::string& objectId,
                                               const nlohmann::json& values) {
    platform::MutexLock lock(mutex_);
    // The creation time is fetched first because saveRecord needs it for the files' end of life
    // and for the answer. The lock is held across both, so no other call on this store comes in
    // between.
    Statement find(db_, "SELECT createdAt FROM records WHERE objectId = ?1 AND className = ?2");
    find.bind(1, objectId).bind(2, className);
    if (find.step() != SQLITE_ROW) {
        return BackendAnswer::failure(404, BackendAnswer::kObjectNotFound, "Object not found.");
    }
    return saveRecord(className, objectId, find.number(0), values, false);
}

std::optional<nlohmann::json> BackendRecordStore::record(const std::string& className, const std::string& objectId) {
    platform::MutexLock lock(mutex_);
    Statement find(db_, "SELECT createdAt, body FROM records WHERE objectId = ?1 AND className = ?2");
    find.bind(1, objectId).bind(2, className);
    if (find.step() != SQLITE_ROW) return std::nullopt;
    auto values = nlohmann::json::parse(find.text(1), nullptr, false);
    // A body that cannot be read as an object is reported like a record that does not exist.
    if (!values.is_object()) return std::nullopt;
    return withServerKeys(values, objectId, find.number(0));
}

BackendAnswer BackendRecordStore::fetchRecord(const std::string& className, const std::string& objectId) {
    // record takes the mutex itself, so it is not taken here.
    auto found = record(className, objectId);
    if (!found) return BackendAnswer::failure(404, BackendAnswer::kObjectNotFound, "Object not found.");
    return BackendAnswer::result(std::move(*found));
}

BackendAnswer BackendRecordStore::addFile(const std::string& name, const std::filesystem::path& upload) {
    platform::MutexLock lock(mutex_);
    const std::string url = randomIdentifier(32);
    std::error_code code;
    const std::uint64_t bytes = std::filesystem::file_size(upload, code);
    // The size is read before the move, and a failure there skips the move. Both failures end in
    // the branch below, which removes the upload.
    if (!code) std::filesystem::rename(upload, uploadsFolder() / url, code);
    if (code) {
        std::filesystem::remove(upload, code);
        return internalFailure();
    }
    // The file is in place before its row exists, so a row never names bytes that have yet to
    // arrive. If the row fails, the moved file is removed again. The stored size is what
    // dropBytesLocked later takes off the total.
    Statement add(db_, "INSERT INTO files (url, name, expiresAt, record, bytes) VALUES (?1, ?2, ?3, NULL, ?4)");
    add.bind(1, url).bind(2, name).bind(3, clock_.now() + kUnattachedLifetimeMinutes * 60).bind(4, bytes);
    if (add.step() != SQLITE_DONE) {
        std::filesystem::remove(uploadsFolder() / url, code);
        return internalFailure();
    }
    storedBytes_ += bytes;
    return BackendAnswer::result({{"__type", kFileType}, {"name", name}, {"url", url}});
}

std::optional<std::filesystem::path> BackendRecordStore::servableFile(const std::string& url) {
    platform::MutexLock lock(mutex_);
    Statement find(db_, "SELECT expiresAt FROM files WHERE url = ?1");
    find.bind(1, url);
    if (find.step() != SQLITE_ROW) return std::nullopt;
    // The end itself is already too late: a file ending at 2800 is served at 2799 and not at 2800.
    if (clock_.now() >= find.number(0)) {
        // Past its end of life: the bytes go; the row stays so the name is never reused.
        dropBytesLocked(url);
        return std::nullopt;
    }
    return uploadsFolder() / url;
}

BackendAnswer BackendRecordStore::removeRecordFile(const std::string& className, const std::string& objectId,
                                                   const std::string& key) {
    platform::MutexLock lock(mutex_);
    Statement find(db_, "SELECT body FROM records WHERE objectId = ?1 AND className = ?2");
    find.bind(1, objectId).bind(2, className);
    if (find.step() != SQLITE_ROW) return BackendAnswer::failure(404, BackendAnswer::kObjectNotFound, "Object not found.");
    auto values = nlohmann::json::parse(find.text(0), nullptr, false);
    if (!values.is_object()) return internalFailure();
    const auto file = values.find(key);
    // A key that is absent or holds something other than a file counts as success, so the call can
    // be repeated without harm. The value is then left as it is.
    if (file == values.end() || !isFilePointer(*file) || !file->contains("url") || !(*file)["url"].is_string()) {
        return BackendAnswer::result(true);  // already gone
    }
    // Copied before the erase, which ends the life of the iterator "file".
    const std::string url = (*file)["url"].get<std::string>();
    const std::size_t previousBytes = find.text(0).size();
    values.erase(key);
    const std::string body = values.dump();
    if (!exec("BEGIN IMMEDIATE")) return internalFailure();
    // The identifier is enough here: it is the primary key, and the class was checked by the query
    // above.
    Statement save(db_, "UPDATE records SET body = ?1 WHERE objectId = ?2");
    save.bind(1, body).bind(2, objectId);
    // The row of the file stays, ended, so that its url is never served again.
    Statement end(db_, "UPDATE files SET expiresAt = 0 WHERE url = ?1");
    end.bind(1, url);
    if (save.step() != SQLITE_DONE || end.step() != SQLITE_DONE || !exec("COMMIT")) {
        exec("ROLLBACK");
        return internalFailure();
    }
    storedBytes_ = storedBytes_ - std::min<std::uint64_t>(storedBytes_, previousBytes) + body.size();
    // The bytes go only after the commit, so a rollback cannot leave a record whose file is gone.
    // If the removal fails, the row still has its size and an end of 0, and the next sweep picks
    // it up.
    dropBytesLocked(url);
    return BackendAnswer::result(true);
}

void BackendRecordStore::dropBytesLocked(const std::string& url) {
    mutex_.assertHeld();
    // A "bytes" of NULL marks a file whose bytes were dropped, so a second call for the same url
    // subtracts nothing.
    Statement find(db_, "SELECT bytes FROM files WHERE url = ?1 AND bytes IS NOT NULL");
    find.bind(1, url);
    if (find.step() != SQLITE_ROW) return;  // gone already
    const std::uint64_t bytes = find.count(0);
    std::error_code code;
    // A file that is already missing is not an error for remove. The row is then still marked,
    // which lets a sweep finish after an earlier one removed the file but could not commit.
    std::filesystem::remove(uploadsFolder() / url, code);
    if (code) return;  // kept counted, and tried again by the next sweep
    Statement gone(db_, "UPDATE files SET bytes = NULL WHERE url = ?1");
    gone.bind(1, url);
    if (gone.step() != SQLITE_DONE) return;
    storedBytes_ -= std::min(storedBytes_, bytes);
}

void BackendRecordStore::sweepLocked() {
    mutex_.assertHeld();
    // Set before anything else, so a sweep that finds nothing also starts a new interval.
    lastSweep_ = clock_.now();
    std::vector<std::string> ended;
    // The urls are gathered first and the rows changed afterwards, so the query does not run over
    // a table that is being updated.
    Statement find(db_, "SELECT url FROM files WHERE expiresAt <= ?1 AND bytes IS NOT NULL");
    find.bind(1, lastSweep_);
    while (find.step() == SQLITE_ROW) ended.push_back(find.text(0));
    if (ended.empty()) return;
    // One transaction for the whole sweep, not one durable write per file. A
    // failed commit leaves rows whose files may be gone: the next sweep finds
    // them again, and the count follows the rows.
    const bool batched = exec("BEGIN IMMEDIATE");
    // Without a transaction, when BEGIN failed, each of these updates commits by itself.
    for (const auto& url : ended) dropBytesLocked(url);
    if (batched && !exec("COMMIT")) {
        exec("ROLLBACK");
        // The calls above have already lowered storedBytes_, but the rollback brought the sizes
        // back, so the total is taken from the rows again.
        countStoredBytesLocked();
    }
}

void BackendRecordStore::countStoredBytesLocked() {
    mutex_.assertHeld();
    Statement files(db_, "SELECT COALESCE(SUM(bytes), 0) FROM files WHERE bytes IS NOT NULL");
    // The cast makes length count bytes; on text it counts characters, which would differ from the
    // body.size() used elsewhere for anything beyond ASCII.
    Statement records(db_, "SELECT COALESCE(SUM(length(CAST(body AS BLOB))), 0) FROM records");
    storedBytes_ = (files.step() == SQLITE_ROW ? files.count(0) : 0) + (records.step() == SQLITE_ROW ? records.count(0) : 0);
}

std::uint64_t BackendRecordStore::storedBytes() {
    platform::MutexLock lock(mutex_);
    return storedBytes_;
}

void BackendRecordStore::sweepExpiredFiles() {
    platform::MutexLock lock(mutex_);
    sweepLocked();
}

void BackendRecordStore::sweepIfDue() {
    platform::MutexLock lock(mutex_);
    // With the last sweep at second 100, a call at 159 does nothing and one at 160 sweeps.
    if (clock_.now() - lastSweep_ >= kSweepIntervalSeconds) sweepLocked();
}

std::optional<BackendRecordStore::Guard> BackendRecordStore::guard(const std::string& objectId) {
    platform::MutexLock lock(mutex_);
    Statement find(db_, "SELECT writeSecretDigest, verifier, wrongProofs FROM guards WHERE objectId = ?1");
    find.bind(1, objectId);
    if (find.step() != SQLITE_ROW) return std::nullopt;
    auto digest = find.secret(0);
    if (!digest) return std::nullopt;
    // A NULL verifier, as insertGuard stores it for a record without a key, comes back as nullopt.
    return Guard{std::move(*digest), find.isNull(1) ? std::nullopt : find.secret(1),
                 static_cast<int>(find.number(2))};
}

std::optional<int> BackendRecordStore::countWrongProof(const std::string& objectId) {
    platform::MutexLock lock(mutex_);
    // Adding and reading happen in one statement, so two wrong proofs at once cannot both see the
    // same count. An unknown record matches no row and gives nullopt.
    Statement count(db_, "UPDATE guards SET wrongProofs = wrongProofs + 1 WHERE objectId = ?1 RETURNING wrongProofs");
    count.bind(1, objectId);
    if (count.step() != SQLITE_ROW) return std::nullopt;
    const int wrong = static_cast<int>(count.number(0));
    // Outside a transaction the change is committed when the statement ends, so it is stepped to
    // SQLITE_DONE before the count is reported.
    if (count.step() != SQLITE_DONE) return std::nullopt;
    return wrong;
}

std::optional<std::pair<std::string, std::string>> BackendRecordStore::fileRecord(const std::string& url) {
    platform::MutexLock lock(mutex_);
    // An unattached file has a NULL record, which equals no objectId, so the join gives no row.
    // The end of life plays no part here; servableFile decides about that.
    Statement find(db_, "SELECT records.className, records.objectId FROM files JOIN records "
                        "ON records.objectId = files.record WHERE files.url = ?1");
    find.bind(1, url);
    if (find.step() != SQLITE_ROW) return std::nullopt;
    return std::make_pair(find.text(0), find.text(1));
}

BackendRecordStore::MailReservation BackendRecordStore::reserveMail(const std::string& objectId,
                                                                    const std::string& mail, int perRecipient,
                                                                    int perHour, double now) {
    platform::MutexLock lock(mutex_);
    // Counting and inserting share one transaction, so two calls cannot both take the last free
    // place.
    if (!exec("BEGIN IMMEDIATE")) return MailReservation::Failed;
    Statement sent(db_, "SELECT count(*) FROM mails WHERE objectId = ?1 AND mail = ?2");
    sent.bind(1, objectId).bind(2, mail);
    Statement recent(db_, "SELECT count(*) FROM mails WHERE sentAt > ?1");
    // The hour covers the mails of all records, while the count above covers one record and
    // address at any age. With now at 10000, mails after 6400 count and one sent exactly then does
    // not.
    recent.bind(1, now - 3600);
    if (sent.step() != SQLITE_ROW || recent.step() != SQLITE_ROW) {
        exec("ROLLBACK");
        return MailReservation::Failed;
    }
    auto outcome = MailReservation::Reserved;
    // With perRecipient at 3, two earlier mails still allow a third and three do not. When both
    // bounds are reached, the recipient's is the one reported.
    if (sent.number(0) >= perRecipient) outcome = MailReservation::RecipientBound;
    else if (recent.number(0) >= perHour) outcome = MailReservation::HourBound;
    if (outcome != MailReservation::Reserved) {
        exec("ROLLBACK");
        return outcome;
    }
    // The row itself is the reservation and counts against both bounds from now on. If the mail is
    // not written after all, releaseMail has to take it out.
    Statement add(db_, "INSERT INTO mails (objectId, mail, sentAt) VALUES (?1, ?2, ?3)");
    add.bind(1, objectId).bind(2, mail).bind(3, now);
    if (add.step() != SQLITE_DONE || !exec("COMMIT")) {
        exec("ROLLBACK");
        return MailReservation::Failed;
    }
    return outcome;
}

void BackendRecordStore::releaseMail(const std::string& objectId, const std::string& mail, double at) {
    platform::MutexLock lock(mutex_);
    // "at" must be the very "now" given to reserveMail, as the times are compared for equality.
    // LIMIT 1 gives back a single reservation even if several share the record, address and time.
    Statement drop(db_, "DELETE FROM mails WHERE rowid = (SELECT rowid FROM mails WHERE objectId = ?1 AND mail = ?2 "
                        "AND sentAt = ?3 LIMIT 1)");
    drop.bind(1, objectId).bind(2, mail).bind(3, at);
    drop.step();
}

}  // namespace kestrin::backend
