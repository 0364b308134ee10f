#pragma once

// The store's side of taking in a downloaded tree of files, measured bare
// with plain system calls: every file of the tree copied to the same place
// under another folder the way the store keeps its files. Folders are made
// as needed; each file is written under a temporary name beside its target,
// owner-only, with the source's modification time; the files of one pass are
// synced from a few threads, renamed into place, and then every folder that
// received an entry in the pass (a file or a new folder) is synced once.
// Nothing else: no reading of the content, no coordination, no rows.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchFileWorkFloor.h"

namespace kestrin::bench {

class BenchStoreCopyFloor {
public:
    // As many threads as the store's batches sync their files with.
    static constexpr std::size_t kSyncThreads = 16;

    // The regular files under `from` (their paths relative to it), listed
    // once, before any copy is timed.
    explicit BenchStoreCopyFloor(const std::filesystem::path& from) : from_(from) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(from))
            if (entry.is_regular_file()) files_.push_back(std::filesystem::relative(entry.path(), from));
        std::sort(files_.begin(), files_.end());
    }

    std::size_t fileCount() const { return files_.size(); }

    // Copies every file into the new folder `to`, `filesPerPass` files per
    // pass, the syncs shared by `threads` threads; false when a call failed.
    bool copyInto(const std::filesystem::path& to, std::size_t filesPerPass, std::size_t threads) const {
        if (::mkdir(to.c_str(), 0700) != 0) return false;
        std::set<std::filesystem::path> made{to};
        for (std::size_t first = 0; first < files_.size(); first += filesPerPass) {
            const std::size_t end = std::min(files_.size(), first + filesPerPass);
            std::vector<std::filesystem::path> temporaries;
            std::vector<std::filesystem::path> targets;
            std::set<std::filesystem::path> folders;
            for (std::size_t i = first; i < end; ++i) {
                const std::filesystem::path target = to / files_[i];
                if (!makeFolders(target.parent_path(), made, folders)) return false;
                temporaries.push_back(target.string() + ".tmp");
                targets.push_back(target);
                folders.insert(target.parent_path());
                if (!writeCopy(from_ / files_[i], temporaries.back())) return false;
            }
            if (!BenchFileWorkFloor::forEach(temporaries, threads)) return false;
            for (std::size_t i = 0; i < targets.size(); ++i)
                if (::rename(temporaries[i].c_str(), targets[i].c_str()) != 0) return false;
            if (!BenchFileWorkFloor::forEach({folders.begin(), folders.end()}, threads)) return false;
        }
        return true;
    }

private:
    // Makes `folder` and its missing parents under the copy's root; the
    // parent of each folder made is one to sync.
    static bool makeFolders(const std::filesystem::path& folder, std::set<std::filesystem::path>& made,
                            std::set<std::filesystem::path>& toSync) {
        if (made.count(folder)) return true;
        if (!makeFolders(folder.parent_path(), made, toSync)) return false;
        if (::mkdir(folder.c_str(), 0700) != 0) return false;
        made.insert(folder);
        toSync.insert(folder.parent_path());
        return true;
    }

    static bool writeCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
        const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) return false;
        const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0) {
            ::close(in);
            return false;
        }
        std::array<char, 64 * 1024> block;
        bool ok = true;
        for (;;) {
            const ssize_t got = ::read(in, block.data(), block.size());
            if (got <= 0) {
                ok = got == 0;
                break;
            }
            if (::write(out, block.data(), static_cast<std::size_t>(got)) != got) {
                ok = false;
                break;
            }
        }
        struct stat source {};
        if (ok && ::fstat(in, &source) == 0) {
            const struct timespec times[2] = {source.st_atim, source.st_mtim};
            ok = ::futimens(out, times) == 0;
        }
        ::close(in);
        return ::close(out) == 0 && ok;
    }

    std::filesystem::path from_;
    std::vector<std::filesystem::path> files_;
};

}  // namespace kestrin::bench
