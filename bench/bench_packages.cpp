// Document packages as item documents: a package folder zipped and encrypted
// into place, then decrypted and unpacked into a working copy, with the peak
// memory it costs (both stream: the peak stays near the copy buffers, not the
// package's size).
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/DeviceFolder.h"
#include "store/DocumentPackage.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrin;

const std::vector<uint8_t> kKey(32, 0x42);

// A folder of its own for the device and the package, removed at the end.
struct BenchFolder {
    fs::path root;
    BenchFolder() {
        std::string pattern = (fs::temp_directory_path() / "kestrin-bench-packages-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        platform::DeviceFolder::setHome(root / "device");
    }
    ~BenchFolder() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

BenchFolder& folder() {
    static BenchFolder instance;
    return instance;
}

long peakResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long currentResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

void resetPeakResident() {
    int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    [[maybe_unused]] auto written = ::write(fd, "5", 1);
    ::close(fd);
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
        peakGrowth = std::max(peakGrowth, peakResidentKiB() - before);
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
