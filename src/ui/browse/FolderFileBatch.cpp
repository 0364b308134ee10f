/*
 * Collects file names by folder, then checks them all in one parallel pass that stops early once a
 * file is found missing. Callers get an index from folder(), hand it to add() with each name, and
 * finally ask anyMissing(). During that pass the threads only read the collected lists and the
 * open descriptors; the one thing they write in common is an atomic flag.
 */
#include "ui/browse/FolderFileBatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "platform/dispatch/ProcessorCount.h"
#include "platform/foundation/NSFileManager.h"

namespace kestrin {

namespace {

// The folders of a batch, open for one pass; closed when it ends.
class OpenFolders {
public:
    // Pushes one entry per folder, -1 included, so that a folder's index in the batch is also its
    // index here. The vector's current size is therefore the index of the folder at hand: with the
    // bound at 64, folders 0 to 63 are opened and folder 64 gets -1.
    explicit OpenFolders(const std::vector<std::filesystem::path>& folders) {
        descriptors_.reserve(folders.size());
        for (const auto& folder : folders) {
            descriptors_.push_back(descriptors_.size() < FolderFileBatch::kMostFoldersOpen
                                       ? ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                       : -1);
        }
    }
    ~OpenFolders() {
        for (int descriptor : descriptors_) {
            if (descriptor >= 0) ::close(descriptor);
        }
    }
    // A copy would close the same descriptors a second time.
    OpenFolders(const OpenFolders&) = delete;
    OpenFolders& operator=(const OpenFolders&) = delete;

    int operator[](std::size_t folder) const { return descriptors_[folder]; }

private:
    std::vector<int> descriptors_;
};

}  // namespace

std::size_t FolderFileBatch::folder(const std::filesystem::path& folder) {
    // The size before the insertion is the index that push_back then gives the folder. Folders are
    // compared as text, so "a/b" and "a/b/" get separate entries.
    auto [slot, added] = folderIndexes_.try_emplace(folder.native(), folders_.size());
    if (added) folders_.push_back(folder);
    return slot->second;
}

void FolderFileBatch::add(std::size_t folder, std::string_view name) {
    const std::size_t needed = name.size() + 1;
    // A name is never split over two blocks. One of 10 characters needs 11 bytes, so a block with
    // 5 left is abandoned for a new one; a name too long for kBlockBytes gets a block of exactly
    // its own size. Growing blocks_ moves only the owners of the bytes, so the pointers kept in
    // files_ stay valid.
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < needed) {
        const std::size_t size = std::max(kBlockBytes, needed);
        blocks_.push_back({std::make_unique_for_overwrite<char[]>(size), size, 0});
    }
    Block& block = blocks_.back();
    char* at = block.bytes.get() + block.used;
    std::copy(name.begin(), name.end(), at);
    at[name.size()] = '\0';
    block.used += needed;
    files_.push_back({folder, at});
}

bool FolderFileBatch::anyMissing() const {
    if (files_.empty()) return false;
    const OpenFolders open(folders_);
    // Relaxed access is enough, as the flag guards no other data and joining the helpers makes
    // their writes visible to the final load.
    std::atomic<bool> missing = false;
    // Looks up the files [first, last), until one is found missing anywhere.
    auto lookUp = [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last && !missing.load(std::memory_order_relaxed); ++i) {
            const auto [folder, name] = files_[i];
            const int descriptor = open[folder];
            struct stat status;
            // A folder that is not open is asked about the whole path.
            const bool exists = descriptor >= 0
                                    ? ::fstatat(descriptor, name, &status, 0) == 0
                                    : platform::NSFileManager::fileExistsAtPath(folders_[folder] / name);
            if (!exists) missing.store(true, std::memory_order_relaxed);
        }
    };
    // Both divisions round up. For 2500 files wanted is 3523 / 1024 = 3; with 8 processors that
    // gives 3 threads and a share of 2502 / 3 = 834, so the ranges are 0 to 834, 834 to 1668 and
    // 1668 to 2500, the last one cut at the end of the list.
    const std::size_t wanted = (files_.size() + kFilesPerThread - 1) / kFilesPerThread;
    const std::size_t threads = std::max<std::size_t>(1, std::min(platform::processorsOfThisProcess(), wanted));
    const std::size_t share = (files_.size() + threads - 1) / threads;
    {
        // The calling thread takes the first share; the helpers are joined
        // when this scope ends, before the answer is read.
        std::vector<std::jthread> helpers;
        for (std::size_t t = 1; t < threads; ++t) {
            const std::size_t first = std::min(files_.size(), t * share);
            const std::size_t last = std::min(files_.size(), first + share);
            try {
                helpers.emplace_back(lookUp, first, last);
            } catch (const std::system_error&) {
                lookUp(first, last);  // no thread to be had: looked up here
            }
        }
        lookUp(0, std::min(files_.size(), share));
    }
    return missing.load();
}

}  // namespace kestrin
