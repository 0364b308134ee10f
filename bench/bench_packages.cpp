// Document packages as item documents: a package folder zipped and encrypted
// into place, then decrypted and unpacked into a working copy, with the peak
// memory it costs (both stream: the peak stays near the copy buffers, not the
// package's size).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchDeviceFolder.h"
#include "bench/BenchMemory.h"
#include "store/DocumentPackage.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrin;

const std::vector<uint8_t> kKey(32, 0x42);

using bench::currentResidentKiB;
using bench::peakResidentSinceResetKiB;
using bench::resetPeakResident;

// A folder of its own for the device and the package, removed at the end.
bench::BenchDeviceFolder& folder() {
    static bench::BenchDeviceFolder instance("packages-");
    return instance;
}

// `files` files of 1 MiB in nested folders, written chunk by chunk.
fs::path makePackage(int files) {
    const fs::path package = folder().root / ("Bench " + std::to_string(files) + ".pages");
    if (fs::exists(package)) return package;
    std::vector<char> chunk(1 << 20);
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>((i * 2654435761u) >> 13);
    for (int i = 0; i < files; ++i) {
        const fs::path file = package / ("Data" + std::to_string(i % 4)) / ("part-" + std::to_string(i) + ".bin");
        fs::create_directories(file.parent_path());
        chunk[0] = static_cast<char>(i);
        std::ofstream(file, std::ios::binary).write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
    return package;
}

void BM_StoreAndUnpackPackage(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    const fs::path package = makePackage(files);
    const fs::path stored = folder().root / "stored";
    const fs::path copy = folder().root / "work" / "Copy.pages";
    fs::create_directories(copy.parent_path());
    long peakGrowth = 0;
    for (auto _ : state) {
        resetPeakResident();
        const long before = currentResidentKiB();
        if (!DocumentPackage::storePackageAtPath(package, stored, std::span<const uint8_t>(kKey)) ||
            !DocumentPackage::unpackStoredPackageAtPath(stored, copy, std::span<const uint8_t>(kKey))) {
            state.SkipWithError("package round trip failed");
            break;
        }
        peakGrowth = std::max(peakGrowth, peakResidentSinceResetKiB() - before);
        state.PauseTiming();
        fs::remove_all(copy);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * files * (1 << 20));
    state.counters["peak_growth_KiB"] = static_cast<double>(peakGrowth);
}
BENCHMARK(BM_StoreAndUnpackPackage)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
