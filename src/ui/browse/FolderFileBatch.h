#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

// Whether any of many files, each named under one of a few folders, is
// missing. Each folder is opened once and its files are looked up from it;
// the look-ups are shared among a few threads (no more than the processors
// this process may run on, fewer for few files), all of which have ended
// when the answer is given. Answers as NSFileManager::fileExistsAtPath does
// (links followed). For one pass during which the folders are not moved.
class FolderFileBatch {
public:
    // The index of `folder` among the folders of the batch, added when new.
    std::size_t folder(const std::filesystem::path& folder);
    // Adds `name`, a path relative to the folder of index `folder` (no NUL in it).
    void add(std::size_t folder, std::string_view name);
    std::size_t size() const { return files_.size(); }

    // Whether a file of the batch does not exist; an empty batch misses nothing.
    bool anyMissing() const;

    // The files one thread looks up at least before another is started.
    static constexpr std::size_t kFilesPerThread = 1024;
    // The most folders held open at once; the files of further folders are
    // looked up by their whole path.
    static constexpr std::size_t kMostFoldersOpen = 64;

private:
    std::vector<std::filesystem::path> folders_;
    std::map<std::string, std::size_t, std::less<>> folderIndexes_;
    // A file: its folder's index and its name, held in a block.
    struct File {
        std::size_t folder;
        const char* name;
    };
    // The names one after another, each ended by a NUL, in blocks of a fixed
    // size that are never moved or grown: a few allocations for the many
    // files of a pass, none copied again.
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        std::size_t used = 0;
    };
    static constexpr std::size_t kBlockBytes = 64 * 1024;
    std::vector<Block> blocks_;
    std::vector<File> files_;
};

}  // namespace kestrin
