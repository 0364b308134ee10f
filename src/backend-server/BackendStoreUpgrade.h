#pragma once

#include <filesystem>
#include <string>

struct sqlite3;

namespace kestrin::backend {

// Brings a store's database up to the present schema, for databases made by
// any earlier version as for new ones: the files table gains "bytes", the
// size of a file's bytes on disk (NULL once they are removed), filled in from
// the files folder for the rows that have none yet. One transaction: on
// failure the database is left as it was.
class BackendStoreUpgrade {
public:
    // False with a message when the database could not be upgraded.
    static bool upgrade(sqlite3* db, const std::filesystem::path& filesFolder, std::string* message);
};

}  // namespace kestrin::backend
