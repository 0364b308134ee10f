#pragma once

// The file-work floor of a run that rewrites every item's information file:
// as many files as the items have information files, of the same size,
// replaced the way an atomic batch replaces them. Each iteration's wall time
// is recorded under `floorName` for the measures that follow. With
// `keepPrevious`, each file's previous content is also kept under a second
// name until the renames are made and then removed, from as many threads per
// CPU as the item code removes them with (the work a rewrite that can still
// be taken back requires).
#include <benchmark/benchmark.h>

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

inline void measureInformationFilesFloor(benchmark::State& state, const std::filesystem::path& root,
                                         const std::vector<std::shared_ptr<ItemInterationController>>& items,
                                         const std::string& floorName, bool keepPrevious = false) {
    std::error_code ec;
    const auto info = items.empty() ? std::nullopt : items.front()->urlForFileType(FileTypeItemInfo);
    const auto size = info ? std::filesystem::file_size(*info, ec) : 0;
    if (ec || size == 0) {
        state.SkipWithError("no information file");
        return;
    }
    BenchFileWorkFloor files(root, items.size(), size);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool done = keepPrevious
                              ? files.replaceAllKeepingPrevious(BenchFileWorkFloor::kThreads, kDropThreadsPerCPU *
                                                                    platform::processorsOfThisProcess())
                              : files.replaceAll(BenchFileWorkFloor::kThreads);
        if (!done) state.SkipWithError("a file call failed");
        BenchFloors::record(floorName, BenchFloors::since(start));
    }
    state.counters["files"] = static_cast<double>(items.size());
    state.counters["bytes"] = static_cast<double>(size);
}

}  // namespace kestrin::bench
