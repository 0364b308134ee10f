/*
 * Keeps the service's accounts and issued credentials in one SQLite database that several
 * processes may open. open prepares the file and tables; authorize finds or creates an account and
 * issues a credential, accountForCredential checks one, and revoke deletes it. Within a process
 * mutex_ serialises the use of the connection, while between processes SQLite's own locks and the
 * busy timeout do so. Methods that already hold mutex_ read accounts through accountLocked.
 */
#include "platform/dropbox/DropboxAccounts.h"

#include <sqlite3.h>

#include <random>

#include "platform/dropbox/DropboxErrors.h"
#include "platform/dropbox/DropboxPath.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NSFileManager.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Credentials have a table of their own, so one account can hold several, one for each link.
// UNIQUE on user_name keeps one account per name, and IF NOT EXISTS lets the schema run at every
// open.
constexpr const char* kAccountsSchema =
    "CREATE TABLE IF NOT EXISTS accounts(user_id TEXT PRIMARY KEY, user_name TEXT UNIQUE NOT NULL,"
    " display_name TEXT NOT NULL, org_name TEXT NOT NULL, quota INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS credentials(credential TEXT PRIMARY KEY, user_id TEXT NOT NULL);";

std::string randomText(std::size_t length, const char* alphabet) {
    std::random_device device;
    const std::string letters(alphabet);
    // Both bounds are inclusive, hence the minus one; the alphabet must not be empty, or the upper
    // bound would wrap round.
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    std::string out;
    for (std::size_t i = 0; i < length; ++i) out += letters[pick(device)];
    return out;
}

std::string column(sqlite3_stmt* statement, int index) {
    const auto* text = sqlite3_column_text(statement, index);
    // SQL NULL becomes an empty string. The text is copied, because SQLite's pointer ends with the
    // next step or finalize.
    return text ? reinterpret_cast<const char*>(text) : "";
}

void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may go before the
    // statement runs.
    sqlite3_bind_text(statement, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Runs one statement with text parameters; answers whether it completed.
bool run(sqlite3* db, const char* sql, std::initializer_list<std::string> texts) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return false;
    int index = 1;
    for (const auto& text : texts) bindText(statement, index++, text);
    // A broken constraint or a lock that outlasts the busy timeout gives false; so would a
    // statement that returns a row.
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return done;
}

}  // namespace

std::unique_ptr<DropboxAccounts> DropboxAccounts::open(const fs::path& cloudFolder, Error* error) {
    const auto folder = cloudFolder / "dropbox";
    NSFileManager::createDirectoryAtPath(folder);
    std::error_code code;
    sqlite3* db = nullptr;
    const auto file = folder / "accounts.sqlite";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it must still be closed.
        if (db) sqlite3_close(db);
        fail(error, dropboxError(kDropboxErrorService, "The service's accounts cannot be opened"));
        return nullptr;
    }
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, code);
    // Set before the first statements, since changing the journal mode or making the tables may
    // have to wait up to 15 seconds for another process.
    sqlite3_busy_timeout(db, 15000);
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, kAccountsSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        fail(error, dropboxError(kDropboxErrorService, "The service's accounts cannot be read"));
        return nullptr;
    }
    return std::unique_ptr<DropboxAccounts>(new DropboxAccounts(db, folder));
}

// sqlite3_close refuses while statements are unfinalised, so each method finalises what it
// prepared before it returns.
DropboxAccounts::~DropboxAccounts() { sqlite3_close(db_); }

std::optional<DropboxAccounts::Account> DropboxAccounts::accountLocked(const std::string& userID) {
    // The caller holds mutex_, so that authorize and accountForCredential can look up the account
    // within their own locked section.
    mutex_.assertHeld();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT user_name, display_name, org_name, quota FROM accounts WHERE user_id = ?",
                           -1, &statement, nullptr) != SQLITE_OK)
        return std::nullopt;
    bindText(statement, 1, userID);
    std::optional<Account> found;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        found = Account{userID, column(statement, 0), column(statement, 1), column(statement, 2),
                        sqlite3_column_int64(statement, 3)};
    }
    sqlite3_finalize(statement);
    return found;
}

std::optional<DropboxAccounts::Account> DropboxAccounts::account(const std::string& userID) {
    MutexLock lock(mutex_);
    return accountLocked(userID);
}

std::optional<std::pair<DropboxAccounts::Account, std::string>> DropboxAccounts::authorize(
    const std::string& userName, Error* error) {
    // Names are stored and compared in lower case, so "Ann@X" and "ann@x" reach the same account.
    // Blanks, line breaks and slashes are refused along with an empty name.
    const auto name = DropboxPath::lowercase(userName);
    if (name.empty() || name.find_first_of(" \t\r\n/") != std::string::npos) {
        fail(error, dropboxError(kDropboxErrorUnauthorized, "Enter the e-mail address of the account"));
        return std::nullopt;
    }
    MutexLock lock(mutex_);
    // IMMEDIATE takes the write lock before the lookup, so no other process can add the same name
    // between the SELECT and the INSERT.
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    std::string userID;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT user_id FROM accounts WHERE user_name = ?", -1, &statement, nullptr) ==
        SQLITE_OK) {
        bindText(statement, 1, name);
        if (sqlite3_step(statement) == SQLITE_ROW) userID = column(statement, 0);
        sqlite3_finalize(statement);
    }
    bool ok = true;
    if (userID.empty()) {
        // Nine random digits; if another account already has them, the primary key makes the
        // INSERT fail and the whole request is rolled back.
        userID = randomText(9, "0123456789");
        // "ann@x" gives "ann"; without an '@', find returns npos and the whole name is used.
        const auto display = name.substr(0, name.find('@'));
        ok = run(db_, "INSERT INTO accounts(user_id, user_name, display_name, org_name, quota) VALUES(?, ?, ?, '', ?)",
                 {userID, name, display, std::to_string(kDefaultQuotaBytes)});
    }
    const auto credential = randomText(40, "abcdefghijklmnopqrstuvwxyz0123456789");
    ok = ok && run(db_, "INSERT INTO credentials(credential, user_id) VALUES(?, ?)", {credential, userID});
    // A new account and its credential are stored together or not at all. The rollback also ends
    // the transaction, so that the next BEGIN on this connection can succeed.
    if (!ok || sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        fail(error, dropboxError(kDropboxErrorService, "The account cannot be linked now"));
        return std::nullopt;
    }
    auto found = accountLocked(userID);
    if (!found) return std::nullopt;
    return std::make_pair(*found, credential);
}

std::optional<DropboxAccounts::Account> DropboxAccounts::accountForCredential(const std::string& userID,
                                                                           const std::string& credential,
                                                                           Error* error) {
    MutexLock lock(mutex_);
    sqlite3_stmt* statement = nullptr;
    bool valid = false;
    if (sqlite3_prepare_v2(db_, "SELECT 1 FROM credentials WHERE credential = ? AND user_id = ?", -1, &statement,
                           nullptr) == SQLITE_OK) {
        // Both values must match one row: a genuine credential sent with another user's identifier
        // finds nothing.
        bindText(statement, 1, credential);
        bindText(statement, 2, userID);
        valid = sqlite3_step(statement) == SQLITE_ROW;
        sqlite3_finalize(statement);
    }
    auto found = valid ? accountLocked(userID) : std::nullopt;
    if (!found) fail(error, dropboxError(kDropboxErrorUnauthorized, "The link to the account is not valid"));
    return found;
}

void DropboxAccounts::revoke(const std::string& credential) {
    MutexLock lock(mutex_);
    // Removes this one credential; others issued for the same account stay valid, and an unknown
    // one changes nothing.
    run(db_, "DELETE FROM credentials WHERE credential = ?", {credential});
}

bool DropboxAccounts::setQuotaBytes(const std::string& userID, int64_t bytes) {
    MutexLock lock(mutex_);
    // An UPDATE that matches no row still completes, so the count of changed rows is what tells an
    // unknown user from a stored quota.
    return run(db_, "UPDATE accounts SET quota = CAST(? AS INTEGER) WHERE user_id = ?", {std::to_string(bytes), userID}) &&
           sqlite3_changes(db_) == 1;
}

fs::path DropboxAccounts::appFolder(const std::string& userID, const std::string& appKey) const {
    // Builds the path and creates nothing: user "123456789" and key "k" give
    // "dropbox/123456789/apps/k" under the cloud folder.
    return folder_ / userID / "apps" / appKey;
}

}  // namespace platform
