#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kestrin {

// A list a Dropbox store keeps in its information folder, one entry a line.
class DbxListFile {
public:
    // The non-empty lines of the file; none for a missing file. An
    // unreadable file is kept aside (never overwritten) and logged with
    // `what` naming the list.
    static std::vector<std::string> readLines(const std::filesystem::path& file, const char* what);
    // The text written atomically, owner-only, its folder made when missing.
    static bool write(const std::filesystem::path& file, const std::string& text);
};

}  // namespace kestrin
