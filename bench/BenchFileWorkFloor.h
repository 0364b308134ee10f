#pragma once

// The file system's part of moving many small files to new content, measured
// bare: one folder per file, each file replaced the way an atomic batch
// replaces it (every temporary file written beside its target, all of them
// synced from a few threads, renamed over their targets, then every folder
// synced once), with plain system calls and nothing else. It is the floor of
// the kernel's work that any durable rewrite of those files pays.
// replaceAllKeepingPrevious adds what a rewrite that can be taken back pays
// besides: each file's previous content kept under a second name (a hard
// link) until the rename is committed elsewhere, then that name removed from
// a few threads.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace kestrin::bench {

class BenchFileWorkFloor {
public:
    // As many threads as the batch syncs with.
    static constexpr std::size_t kThreads = 16;

    // `count` folders under a new folder in `parent`, each holding one file
    // of `size` bytes; with `made` false, neither the folders nor their files
    // exist yet (createAll makes them, as a batch of new items does).
    BenchFileWorkFloor(const std::filesystem::path& parent, std::size_t count, std::size_t size, bool made = true)
        : root_(parent / "file-work-floor"), content_(size, 'x') {
        std::filesystem::create_directories(root_);
        for (std::size_t i = 0; i < count; ++i) {
            const auto folder = root_ / std::to_string(i);
            if (made) std::filesystem::create_directory(folder);
            targets_.push_back(folder / "item-info.plist");
            temporaries_.push_back(folder / "item-info.plist.tmp");
            previous_.push_back(folder / "item-info.plist.previous");
            folders_.push_back(folder);
            if (made) writeFile(targets_.back());
        }
        folders_.push_back(root_);
    }
    ~BenchFileWorkFloor() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    BenchFileWorkFloor(const BenchFileWorkFloor&) = delete;
    BenchFileWorkFloor& operator=(const BenchFileWorkFloor&) = delete;

    // One round of replacing every file; false when a call failed.
    bool replaceAll(std::size_t threads) {
        for (const auto& temporary : temporaries_)
            if (!writeFile(temporary)) return false;
        if (!forEach(temporaries_, threads)) return false;
        for (std::size_t i = 0; i < targets_.size(); ++i)
            if (::rename(temporaries_[i].c_str(), targets_[i].c_str()) != 0) return false;
        return forEach(folders_, threads);
    }

    // One round of replacing every file while keeping its previous content:
    // as replaceAll, each target linked to a second name just before its
    // rename, and once every folder is synced, those names removed by
    // `dropThreads` threads; false when a call failed.
    bool replaceAllKeepingPrevious(std::size_t threads, std::size_t dropThreads) {
        for (const auto& temporary : temporaries_)
            if (!writeFile(temporary)) return false;
        if (!forEach(temporaries_, threads)) return false;
        for (std::size_t i = 0; i < targets_.size(); ++i)
            if (::link(targets_[i].c_str(), previous_[i].c_str()) != 0 ||
                ::rename(temporaries_[i].c_str(), targets_[i].c_str()) != 0)
                return false;
        if (!forEach(folders_, threads)) return false;
        return forEach(previous_, dropThreads, [](const std::filesystem::path& path) {
            return ::unlink(path.c_str()) == 0;
        });
    }

    // One round of making every folder and its file, as new items are
    // stored: each folder made, its file written under a temporary name,
    // every file synced, renamed into place, then every folder (and the one
    // holding them) synced; false when a call failed.
    bool createAll(std::size_t threads) {
        for (std::size_t i = 0; i < targets_.size(); ++i)
            if (::mkdir(folders_[i].c_str(), 0700) != 0 || !writeFile(temporaries_[i])) return false;
        if (!forEach(temporaries_, threads)) return false;
        for (std::size_t i = 0; i < targets_.size(); ++i)
            if (::rename(temporaries_[i].c_str(), targets_[i].c_str()) != 0) return false;
        return forEach(folders_, threads);
    }

    // The same new folders and files made durable in the cheaper forms that
    // keep what the batch guarantees (every item's file whole or absent
    // before its record is written): a new folder is named by no record yet,
    // so each file is written straight to its name.
    enum class DurableForm {
        SyncEachFile,       // as createAll: every file synced, renamed, every folder synced
        SyncEachFolder,     // every file synced, then every folder once (no rename)
        SyncFileSystem,     // one sync of the file system per chunk of `chunk` items
    };
    static const char* nameOf(DurableForm form) {
        switch (form) {
        case DurableForm::SyncEachFile: return "sync_each_file";
        case DurableForm::SyncEachFolder: return "sync_each_folder";
        case DurableForm::SyncFileSystem: return "sync_file_system_per_chunk";
        }
        return "";
    }
    bool createAll(DurableForm form, std::size_t threads, std::size_t chunk) {
        if (form == DurableForm::SyncEachFile) return createAll(threads);
        if (form == DurableForm::SyncEachFolder) {
            for (std::size_t i = 0; i < targets_.size(); ++i)
                if (::mkdir(folders_[i].c_str(), 0700) != 0 || !writeFile(targets_[i])) return false;
            return forEach(targets_, threads) && forEach(folders_, threads);
        }
        for (std::size_t first = 0; first < targets_.size(); first += chunk) {
            const std::size_t end = std::min(targets_.size(), first + chunk);
            for (std::size_t i = first; i < end; ++i)
                if (::mkdir(folders_[i].c_str(), 0700) != 0 || !writeFile(targets_[i])) return false;
            const int fd = ::open(root_.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) return false;
            const bool synced = ::syncfs(fd) == 0;
            if (::close(fd) != 0 || !synced) return false;
        }
        return true;
    }

    // With `start`, each file's write-back is started as it is written
    // (without waiting for it), so that the disk takes the first files while
    // the last are written and the syncs that follow mostly find their data
    // on its way: the same durable writes, in the cheapest order.
    void startWriteBackOnWrite(bool start) { startWriteBack_ = start; }

private:
    bool writeFile(const std::filesystem::path& path) const {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const bool written = ::write(fd, content_.data(), content_.size()) == static_cast<ssize_t>(content_.size());
        if (written && startWriteBack_) (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        return ::close(fd) == 0 && written;
    }

public:
    // Syncs each path, from `threads` threads; NO when any fails.
    static bool syncPath(const std::filesystem::path& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool synced = ::fsync(fd) == 0;
        return ::close(fd) == 0 && synced;
    }

    static bool forEach(const std::vector<std::filesystem::path>& paths, std::size_t threads) {
        return forEach(paths, threads, syncPath);
    }

    template <typename Call>
    static bool forEach(const std::vector<std::filesystem::path>& paths, std::size_t threads, const Call& call) {
        std::atomic<std::size_t> next{0};
        std::atomic<bool> ok{true};
        auto work = [&] {
            for (std::size_t i = next++; i < paths.size(); i = next++)
                if (!call(paths[i])) ok = false;
        };
        {
            std::vector<std::jthread> helpers;
            for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
            work();
        }
        return ok;
    }

private:

    std::filesystem::path root_;
    std::string content_;
    bool startWriteBack_ = false;
    std::vector<std::filesystem::path> targets_;
    std::vector<std::filesystem::path> temporaries_;
    std::vector<std::filesystem::path> previous_;
    std::vector<std::filesystem::path> folders_;
};

}  // namespace kestrin::bench
