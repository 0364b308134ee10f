// The file-sharing import as the user runs it: 20 files in the Documents
// folder, all selected on the import screen, then "Add"; the screen turns
// each into an item whose document is streamed into the store encrypted.
// Two totals (256 MiB and 1 GiB) show that the peak memory does not grow
// with the files' size. The floor, run first on the same files, is the
// store's streamed file cipher alone in a bare loop; the import prints its
// time as a multiple of it ("x_floor"). Both write gigabytes: before each
// timed run the dirty pages of the previous one are flushed (sync), so that
// neither pays for the other's write-back.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ui/backup/ImportFromUSBViewController.h"
#include "bench/BenchMemory.h"
#include "bench/BenchVaultDevice.h"
#include "crypto/FileCipher.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"
#include "store/EncFileManagement.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrin;

constexpr int kFileCount = 20;

// Floor seconds per total size in MiB, filled by the floor benchmark.
double floorSeconds[2] = {0.0, 0.0};

int slot(int64_t mebibytes) { return mebibytes >= 1024 ? 1 : 0; }

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// `count` files of `total` bytes together, named f00.pdf, f01.pdf, ...
std::vector<fs::path> writeFiles(const fs::path& folder, size_t total) {
    fs::create_directories(folder);
    std::vector<fs::path> files;
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 131) & 0xff);
    const size_t each = total / kFileCount;
    for (int i = 0; i < kFileCount; ++i) {
        const fs::path path = folder / ((i < 10 ? "f0" : "f") + std::to_string(i) + ".pdf");
        std::ofstream out(path, std::ios::binary);
        for (size_t written = 0; written < each; written += block.size())
            out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), each - written)));
        files.push_back(path);
    }
    return files;
}

void BM_FloorStreamedFileCipher(benchmark::State& state) {
    const size_t total = static_cast<size_t>(state.range(0)) << 20;
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::BenchDeviceFolder folder("usb-floor-");
        const auto files = writeFiles(folder.root / "in", total);
        fs::create_directories(folder.root / "out");
        const std::vector<uint8_t> key(32, 7);
        ::sync();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (const auto& file : files) {
            platform::Error error;
            if (!FileCipher::encryptFileAtPath(file, folder.root / "out" / file.filename(), key, &error))
                state.SkipWithError("the cipher failed");
            fs::remove(file);
        }
        seconds = secondsSince(start);
    }
    floorSeconds[slot(state.range(0))] = seconds;
    state.counters["total_MiB"] = static_cast<double>(state.range(0));
    state.counters["s"] = seconds;
}
BENCHMARK(BM_FloorStreamedFileCipher)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FileSharingImport(benchmark::State& state) {
    const size_t total = static_cast<size_t>(state.range(0)) << 20;
    double seconds = 0.0;
    long peakGrowthKiB = 0;
    size_t left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto device = std::make_unique<bench::BenchVaultDevice>("usb", std::vector<std::string>{"BENCH"});
        writeFiles(*EncFileManagement::dirPublicDocument(), total);
        auto screen = std::make_shared<ImportFromUSBViewController>();
        screen->setCreationContext({device->categories().front()});
        auto window = std::make_shared<platform::UIWindow>();
        window->setRootViewController(std::make_shared<platform::UINavigationController>(screen));
        window->makeKeyAndVisible();
        platform::MainRunLoop::runUntil([] { return false; }, 0.05);
        screen->selectAllButtonPressed();
        const long before = bench::currentResidentKiB();
        const bool resettable = bench::resetPeakResident();
        const long peakBefore = bench::peakResidentSinceResetKiB();
        ::sync();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        screen->processImport();
        platform::MainRunLoop::runUntil([&] { return !screen->isImporting(); }, 1800);
        seconds = secondsSince(start);
        state.PauseTiming();
        peakGrowthKiB = bench::peakResidentSinceResetKiB() - (resettable ? before : peakBefore);
        left = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(*EncFileManagement::dirPublicDocument())) ++left;
        if (screen->isImporting() || left != 0 || !screen->failedItems().empty())
            state.SkipWithError("the import did not take every file");
        window.reset();
        screen.reset();
        device.reset();
        state.ResumeTiming();
    }
    const double floor = floorSeconds[slot(state.range(0))];
    state.counters["total_MiB"] = static_cast<double>(state.range(0));
    state.counters["s"] = seconds;
    state.counters["floor_s"] = floor;
    state.counters["x_floor"] = floor > 0 ? seconds / floor : 0.0;
    state.counters["peak_growth_MiB"] = static_cast<double>(peakGrowthKiB) / 1024.0;
    state.counters["files_left"] = static_cast<double>(left);
}
BENCHMARK(BM_FileSharingImport)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
BENCHMARK_MAIN();
