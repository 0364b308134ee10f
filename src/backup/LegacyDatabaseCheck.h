#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kestrin {

// The database of a legacy backup comes from an archive, outside input: it is
// checked, read only, before any store opens it. It must be a whole SQLite
// file (a quick check passes), hold only tables and indexes (no trigger or
// view that would run when the store reads or writes it), and have the
// tables of the categories and items.
class LegacyDatabaseCheck {
public:
    // Nothing when the file passes, else why it does not.
    static std::optional<std::string> problemWithDatabaseAtPath(const std::filesystem::path& path);
};

}  // namespace kestrin
