#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace kestrin {

// Whether files exist, for many files under the same few folders: each
// folder is opened once and the files are looked up from it, so the path
// down to the folder is walked once instead of once per file. Answers as
// NSFileManager::fileExistsAtPath does (links followed). For one pass during
// which the folders are not moved. Not copyable; closes its folders.
class FolderFileLookup {
public:
    FolderFileLookup() = default;
    ~FolderFileLookup();
    FolderFileLookup(const FolderFileLookup&) = delete;
    FolderFileLookup& operator=(const FolderFileLookup&) = delete;

    // Whether `file` exists, looked up from the folder `levels` above it
    // (1: its own folder).
    bool fileExists(const std::filesystem::path& file, int levels = 1);

    // The most folders held open at once.
    static constexpr size_t kMostFoldersOpen = 64;

private:
    void closeFolders();

    // Folder -> its open descriptor, or -1 when it could not be opened.
    std::map<std::string, int, std::less<>> folders_;
};

}  // namespace kestrin
