// Backups of a 1 GiB vault of mixed items (thousands of small files, some of
// them compressible, and a few videos of hundreds of MiB, incompressible as
// the vault's encrypted files are), against the standard zip tools on the
// same files in the same run. The vault is made in a temporary folder at the
// start and deleted at the end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backup/ImportExportUtil.h"
#include "bench/BenchGeneratedFile.h"
#include "bench/BenchMemory.h"
#include "bench/BenchVaultDevice.h"
#include "bench/BenchZipTool.h"
#include "crypto/CryptoSettings.h"
#include "crypto/MasterKeyManagement.h"
#include "platform/dispatch/MainRunLoop.h"
#include "store/NSURL+file_information.h"
#include "store/Vault.h"

namespace {

namespace fs = std::filesystem;
using kestrin::ImportExportUtil;

// Each small item gets two files, so 3000 items make 6000 files of about 40 KB per item, near 117
// MiB together. The three 300 MiB videos add 900 MiB, which brings the vault to about 1 GiB.
constexpr size_t kSmallFiles = 3000;
constexpr size_t kVideos = 3;
constexpr uint64_t kVideoBytes = uint64_t{300} << 20;

void writeFile(const fs::path& path, uint64_t size, uint64_t seed, bool compressible) {
    kestrin::bench::writeGeneratedFile(path, size, seed, compressible);
}

// The vault device with its files, made once for the whole run.
struct BackupBench {
    BackupBench() : device("backup", {}) {
        kestrin::Vault::app()->masterKeys()->setMasterKey(kestrin::SecureBytes::fromString(
            "0123456789abcdef0123456789abcdef"));
        tree = device.local->contextRootDirectoryPath();
        // Sizes follow from the index, so every run writes the same tree. For i = 1 the plist has
        // 2048 + 7919 % 4096 = 5871 bytes and the data 8192 + 104729 % 57344 = 55577. Items go
        // round 12 category folders, and one data file in three is compressible.
        for (size_t i = 0; i < kSmallFiles; ++i) {
            const auto item = tree / ("c_BENCH" + std::to_string(i % 12)) / ("i_" + std::to_string(i));
            writeFile(item / "item-info.plist", 2048 + (i * 7919) % 4096, i, true);
            writeFile(item / "data", 8192 + (i * 104729) % (56 * 1024), i + 7, i % 3 == 0);
        }
        for (size_t v = 0; v < kVideos; ++v)
            writeFile(tree / "c_VIDEOS" / ("i_" + std::to_string(v)) / "video.mov", kVideoBytes, 1000 + v, false);
        // Taken after the last write, since all four benchmarks use this unpacked size for their
        // throughput, the unpacking ones too.
        vaultBytes = kestrin::file_information::sizeInBytes(tree);
        work = device.root / "work";
        fs::create_directories(work);
    }

    // Declared first, so it is built before the paths derived from it and destroyed after them.
    kestrin::bench::BenchVaultDevice device;
    fs::path tree;
    fs::path work;
    int64_t vaultBytes = 0;
    // Empty until a backup hands over its path; the two unpacking benchmarks depend on it.
    std::optional<fs::path> archive;
};

// Holds the fixture without building it, so main can drop it before static destruction. The
// device's destructor still uses the shared context and vault instances.
std::unique_ptr<BackupBench>& bench() {
    static std::unique_ptr<BackupBench> instance;
    return instance;
}

// Builds the vault on first use. The benchmarks call this ahead of their loops, which keeps the
// setup out of the timings.
BackupBench& vault() {
    if (!bench()) bench() = std::make_unique<BackupBench>();
    return *bench();
}

// Call after the loop, when the iteration count is final. Peaks are in KiB, hence the division by
// 1024.
void finish(benchmark::State& state, int64_t bytes, long peakBefore) {
    state.SetBytesProcessed(bytes * static_cast<int64_t>(state.iterations()));
    state.counters["peak_rss_MiB"] = static_cast<double>(kestrin::bench::peakResidentSinceResetKiB() - peakBefore) / 1024.0;
}

// After a successful reset the baseline is 0 and finish reports the whole new peak. Otherwise the
// earlier peak is the baseline and only the rise above it counts.
long startPeak() {
    return kestrin::bench::resetPeakResident() ? 0 : kestrin::bench::peakResidentKiB();
}

void BM_BackupWriter(benchmark::State& state) {
    auto& v = vault();
    const long peak = startPeak();
    for (auto _ : state) {
        bool done = false;
        bool ok = false;
        ImportExportUtil::createCrossPlateformBackupWithUserPassword(
            std::string("bench password"), {}, nullptr, nullptr, [&](bool good, std::optional<std::string> path) {
                done = true;
                ok = good;
                if (path) v.archive = *path;
            });
        // The result arrives through the callback, so the main loop is run until then. If the wait
        // ends first, ok is still false and the run is reported as failed.
        platform::MainRunLoop::runUntil([&] { return done; }, 3600);
        if (!ok) state.SkipWithError("the backup failed");
    }
    finish(state, v.vaultBytes, peak);
}

void BM_ZipTool(benchmark::State& state) {
    auto& v = vault();
    const fs::path out = v.work / "tool.zip";
    const long peak = startPeak();
    for (auto _ : state) {
        // zip updates an archive that already exists, so the old one must go for each iteration to
        // do the full work.
        fs::remove(out);
        if (!kestrin::bench::zipToolArchive(v.tree, out)) state.SkipWithError("zip failed");
    }
    finish(state, v.vaultBytes, peak);
    fs::remove(out);
}

void BM_RestoreUnpack(benchmark::State& state) {
    auto& v = vault();
    if (!v.archive) return state.SkipWithError("no archive: run BM_BackupWriter first");
    const fs::path out = v.work / "ours";
    const long peak = startPeak();
    for (auto _ : state) {
        fs::remove_all(out);
        // The archive opens with the app's archive password, not with the user password given to
        // the writer.
        if (!ImportExportUtil::unzipBackupAtPathWithPasswordToPath(*v.archive,
                                                                   kestrin::CryptoSettings::archivePassword(), out))
            state.SkipWithError("unpacking failed");
    }
    finish(state, v.vaultBytes, peak);
    fs::remove_all(out);
}

void BM_UnzipTool(benchmark::State& state) {
    auto& v = vault();
    if (!v.archive) return state.SkipWithError("no archive: run BM_BackupWriter first");
    const fs::path out = v.work / "tool";
    const long peak = startPeak();
    for (auto _ : state) {
        // unzip asks before overwriting files, so the target has to be empty.
        fs::remove_all(out);
        if (!kestrin::bench::unzipToolExtract(*v.archive, out)) state.SkipWithError("unzip failed");
    }
    finish(state, v.vaultBytes, peak);
    fs::remove_all(out);
}

// Registration order matters: the writer leaves the archive that the last two read. Real time is
// used because the zip tools work in child processes, whose processor time is not this process's
// own.
BENCHMARK(BM_BackupWriter)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ZipTool)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_RestoreUnpack)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_UnzipTool)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

// If a filter selects no benchmark, no vault is built and the final reset does nothing.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The vault, the archives and the device folder go with the fixture.
    bench().reset();
    return 0;
}
