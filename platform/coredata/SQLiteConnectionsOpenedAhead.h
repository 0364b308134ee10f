#pragma once

#include <filesystem>
#include <memory>
#include <vector>

namespace platform {

class SQLiteConnection;

// Database files opened before the app asks for them (while the first screen
// waits for its fonts): each existing file is opened read-write and its schema
// read, and the connection waits here until an opening of the same path takes
// it (SQLiteConnection::open). A file that is no longer the one opened ahead
// (replaced, moved or removed meanwhile) is opened again; one that SQLite
// cannot read is not kept, so its opening reports the error as before. An
// idle connection holds no lock: what others write meanwhile is read through
// it as through any other.
class SQLiteConnectionsOpenedAhead {
public:
    // Opens each of the files that exists; missing ones are skipped.
    static void open(const std::vector<std::filesystem::path>& paths);
    // The connection opened ahead for `path`, once; null when there is none or
    // the path now names another file.
    static std::unique_ptr<SQLiteConnection> take(const std::filesystem::path& path);
    // Closes the connections nobody took.
    static void closeAll();
};

}  // namespace platform
