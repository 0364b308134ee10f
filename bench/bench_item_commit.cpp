// The item commit with documents over a real local store: one 256 MiB file
// imported as an item and committed (streamed through the cipher, so the
// peak memory should grow by about a cipher chunk, not by the file), and
// 1,000 small file items imported and committed one after another.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchVaultDevice.h"
#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "items/CategoryInteractionController.h"
#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSUserDefaults.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrin;

using bench::peakResidentKiB;

// A device with one empty category and a folder of files to import.
struct BenchDevice : bench::BenchVaultDevice {
    BenchDevice() : BenchVaultDevice("commit", {"BENCH"}) {
        fs::create_directories(root / "incoming");
    }
    std::shared_ptr<CategoryInteractionController> category() const {
        return CategoryInteractionController::CategoryInteractionControllerWithCat(local->catICs().front());
    }
    fs::path incomingFile(const std::string& name, size_t size) const {
        auto path = root / "incoming" / name;
        std::ofstream out(path, std::ios::binary);
        std::vector<char> block(1 << 20, 'k');
        for (size_t written = 0; written < size; written += block.size())
            out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - written)));
        return path;
    }
};

void BM_ImportAndCommitLargeDocument(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0)) << 20;
    long growthKiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto device = std::make_unique<BenchDevice>();
        auto source = device->incomingFile("large.pdf", size);
        const long before = peakResidentKiB();
        state.ResumeTiming();
        auto item = ItemICFactory::createNewItemICWithFileURL(source, "large.pdf", device->category());
        if (!item || !item->commitChangesWithChangeNotification(false)) state.SkipWithError("commit failed");
        state.PauseTiming();
        growthKiB = peakResidentKiB() - before;
        item.reset();
        device.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.counters["peak_RSS_growth_MiB"] = static_cast<double>(growthKiB) / 1024.0;
}
BENCHMARK(BM_ImportAndCommitLargeDocument)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportAndCommitSmallItems(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    int committed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto device = std::make_unique<BenchDevice>();
        std::vector<fs::path> sources;
        for (int i = 0; i < count; ++i) sources.push_back(device->incomingFile("f" + std::to_string(i) + ".pdf", 4096));
        auto category = device->category();
        state.ResumeTiming();
        committed = 0;
        for (int i = 0; i < count; ++i) {
            auto item = ItemICFactory::createNewItemICWithFileURL(sources[i], "f.pdf", category);
            committed += item && item->commitChangesWithChangeNotification(false);
        }
        state.PauseTiming();
        device.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = committed;
    state.counters["items_per_s"] = benchmark::Counter(committed, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_RSS_MiB"] = static_cast<double>(peakResidentKiB()) / 1024.0;
}
BENCHMARK(BM_ImportAndCommitSmallItems)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
