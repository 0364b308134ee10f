#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// File-system queries on file URLs (paths here). The recursive ones never
// follow a symbolic link: a link counts as one entry of its own size, so a
// link that points back up the tree cannot make them loop. Hidden entries
// (names starting with ".") are left out of listings, counts and sizes.
namespace zm {

// The path of a URL text ("file:///tmp/a%20b?x" gives "/tmp/a b"): scheme,
// host, query and fragment dropped, percent escapes decoded (a bad one kept as
// written, "%00" giving a NUL byte). A text without a scheme is taken as a
// path already.
std::filesystem::path fileNSURL(const std::string& url);

// An item exists at the path (a link is followed; a dangling link does not exist).
bool fileExist(const std::filesystem::path& url);
// The item exists and is itself a directory (a link to one is not).
bool isDirectory(const std::filesystem::path& url);
// The files and directories anywhere below a directory, the directory itself
// not counted; 0 for anything else. Saturates at INT64_MAX.
int64_t filesCount(const std::filesystem::path& url);
// The entries of a directory, one level, sorted by name; empty for anything else.
std::vector<std::filesystem::path> contentOfDirectory(const std::filesystem::path& url);
// A file's size, or the sum of the sizes of every file below a directory
// (directories' own sizes not counted); 0 when nothing exists. Saturates at INT64_MAX.
int64_t sizeInBytes(const std::filesystem::path& url);
// formatSize(sizeInBytes(url)).
std::string readableSize(const std::filesystem::path& url);
// A byte count as text with the library's unit words: up to 1022 "<n> bytes",
// then the count scaled by 1024 while the scaled value is at least 1023, up to
// "GB"; the number written with at most 15 significant digits and always a
// decimal point (1536 gives "1.5 KB", 1024 gives "1.0 KB").
std::string formatSize(int64_t bytes);

}  // namespace zm
