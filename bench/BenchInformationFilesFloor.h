#pragma once

// The file-work floor of a run that rewrites every item's information file:
// as many files as the items have information files, of the same size,
// replaced the way an atomic batch replaces them. Each iteration's wall time
// is recorded under `floorName` for the measures that follow.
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
#include "store/ZMFileType.h"

namespace kestrin::bench {

inline void measureInformationFilesFloor(benchmark::State& state, const std::filesystem::path& root,
                                         const std::vector<std::shared_ptr<ItemInterationController>>& items,
                                         const std::string& floorName) {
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
        if (!files.replaceAll(BenchFileWorkFloor::kThreads)) state.SkipWithError("a file call failed");
        BenchFloors::record(floorName, BenchFloors::since(start));
    }
    state.counters["files"] = static_cast<double>(items.size());
    state.counters["bytes"] = static_cast<double>(size);
}

}  // namespace kestrin::bench
