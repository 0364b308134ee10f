#pragma once

// The file-work floor of a run that rewrites every item's information file:
// as many files as the items have information files, of the same size,
// replaced the way an atomic batch replaces them: each written under a
// temporary name, synced, renamed in, each folder synced. Each file's
// write-back is started as it is written, and the syncs are spread over as
// many threads as the item code spreads them: the run does both, and beat
// the floor that synced from 16 threads once every file was written (the
// disk idle while they were written, the syncs' waits folded in fewer
// journal commits). The files are made when the floor is; each round
// replaces them all. With `keepPrevious`, each file's previous content is
// also kept under a second name until the renames are made and then removed,
// from as many threads per CPU as the item code removes them with (the work
// a rewrite that can still be taken back requires).
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "bench/BenchFileWorkFloor.h"
#include "bench/BenchFloors.h"
#include "items/ItemInterationController.h"
#include "platform/dispatch/ProcessorCount.h"
#include "store/ZMFileType.h"

namespace kestrin::bench {

// Threads per CPU removing the kept names, as many as the item code removes
// them with: each unlink mostly waits on the disk.
inline constexpr std::size_t kDropThreadsPerCPU = 16;
// Threads per CPU syncing the files and the folders, as many as the item
// code syncs with: a sync mostly waits on the disk, and the journal folds
// the syncs that arrive together into one commit.
inline constexpr std::size_t kSyncThreadsPerCPU = 4;

class BenchInformationFilesFloor {
public:
    // The floor's files in a folder of `parent` (one floor per parent).
    BenchInformationFilesFloor(const std::filesystem::path& parent,
                               const std::vector<std::shared_ptr<ItemInterationController>>& items,
                               bool keepPrevious = false)
        : keepPrevious_(keepPrevious), count_(items.size()) {
        std::error_code ec;
        const auto info = items.empty() ? std::nullopt : items.front()->urlForFileType(FileTypeItemInfo);
        bytes_ = info ? std::filesystem::file_size(*info, ec) : 0;
        if (ec || bytes_ == 0) return;
        std::filesystem::create_directories(parent, ec);
        files_ = std::make_unique<BenchFileWorkFloor>(parent, count_, bytes_);
        files_->startWriteBackOnWrite(true);
    }

    // False when the items have no information file to size the floor's on.
    bool ready() const { return files_ != nullptr; }
    std::size_t files() const { return count_; }
    std::size_t bytes() const { return bytes_; }

    // One round of replacing every file: its seconds, or a negative number
    // when a file call failed.
    double round() {
        if (!files_) return -1;
        const auto start = std::chrono::steady_clock::now();
        const std::size_t processors = platform::processorsOfThisProcess();
        const std::size_t syncs = kSyncThreadsPerCPU * processors;
        const bool done = keepPrevious_
                              ? files_->replaceAllKeepingPrevious(syncs, kDropThreadsPerCPU * processors)
                              : files_->replaceAll(syncs);
        const double seconds = BenchFloors::since(start);
        return done ? seconds : -1;
    }

private:
    bool keepPrevious_;
    std::size_t count_;
    std::size_t bytes_ = 0;
    std::unique_ptr<BenchFileWorkFloor> files_;
};

}  // namespace kestrin::bench
