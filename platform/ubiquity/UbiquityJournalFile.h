#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/foundation/Error.h"

namespace platform {

class SQLiteConnection;

// Opens one SQLite journal of the cloud document container: write-ahead log,
// a busy time-out (several processes share the service's), its schema made
// once. A file that SQLite cannot read, or whose check fails, is moved aside
// ("<name>.damaged", with its log files) and reported as
// UbiquityErrorDamagedJournal with where it went; it is never replaced
// silently, and never opened as it is.
class UbiquityJournalFile {
public:
    static constexpr int kBusyTimeoutMilliseconds = 15000;

    static std::unique_ptr<SQLiteConnection> open(const std::filesystem::path& file, const std::string& schema,
                                                  Error* error = nullptr);
};

}  // namespace platform
