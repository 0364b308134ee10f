/*
 * Opens a SQLite file so that the caller gets either a checked database with its schema in place,
 * or null and an error. An existing file that fails to open, to pass the check or to take the
 * schema is renamed aside with its log files. That call still fails; a fresh journal is made only
 * when the caller opens it again.
 */
#include "platform/ubiquity/UbiquityJournalFile.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include "platform/coredata/SQLiteConnection.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/ubiquity/UbiquityContainer.h"

namespace platform {
namespace {

Error storageError(const std::string& what) {
    return Error::withDescription(kUbiquityErrorDomain, UbiquityErrorStorage, what);
}

// Whether SQLite reads the whole file as a sound database.
bool passesCheck(SQLiteConnection& connection) {
    // quick_check gives a single row "ok" for a sound database and rows describing the faults
    // otherwise, so the first row is enough.
    auto statement = connection.statement("PRAGMA quick_check", nullptr);
    if (!statement) return false;
    SQLiteStatement::Use use(statement);
    if (sqlite3_step(use.get()) != SQLITE_ROW) return false;
    const auto* text = sqlite3_column_text(use.get(), 0);
    return text && std::string(reinterpret_cast<const char*>(text)) == "ok";
}

}  // namespace

std::unique_ptr<SQLiteConnection> UbiquityJournalFile::open(const std::filesystem::path& file,
                                                            const std::string& schema, Error* error) {
    if (!NSFileManager::createDirectoryAtPath(file.parent_path(), error)) return nullptr;
    // Asked before opening, which can create the file; it decides whether a later failure counts
    // as damage.
    const bool existed = NSFileManager::fileExistsAtPath(file);
    Error openError;
    auto connection = SQLiteConnection::open(file, false, &openError);
    if (connection) {
        // Set before the check and the schema, so that they too wait for another process's lock.
        sqlite3_busy_timeout(connection->handle(), kBusyTimeoutMilliseconds);
        if (!existed || passesCheck(*connection)) {
            // COMMIT is appended straight to the schema, which must therefore end with its own
            // semicolon.
            if (connection->execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", UbiquityErrorStorage,
                                    "open the journal", error) &&
                connection->execute("BEGIN IMMEDIATE;" + schema + "COMMIT;", UbiquityErrorStorage,
                                    "prepare the journal", error))
                return connection;
            // A schema that cannot be made on an existing file: damaged too.
            if (!existed) return nullptr;
        }
        // The connection is closed before its file is renamed.
        connection.reset();
    } else if (!existed) {
        fail(error, storageError("The journal cannot be created: " + openError.localizedDescription()));
        return nullptr;
    }
    Error moveError;
    const auto aside = NSFileManager::moveItemAsideAtPath(file, &moveError);
    if (!aside) {
        fail(error, storageError("The journal is damaged and cannot be moved aside: " +
                                 moveError.localizedDescription()));
        return nullptr;
    }
    // The write-ahead log can hold commits that are not in the main file yet, so it goes along;
    // left behind, it would lie beside the next database of this name.
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::filesystem::path log = file.string() + suffix;
        if (NSFileManager::fileExistsAtPath(log)) {
            std::error_code ignored;
            std::filesystem::rename(log, aside->string() + suffix, ignored);
        }
    }
    fail(error, Error::withDescription(kUbiquityErrorDomain, UbiquityErrorDamagedJournal,
                                       "The journal was damaged and is kept at " + aside->string()));
    return nullptr;
}

}  // namespace platform
