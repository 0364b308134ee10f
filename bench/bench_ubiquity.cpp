// The cloud document container on a second device (B).
//
// Gathering: a container of 10,000 items (four files each, 40,000 files in
// 50 category folders) that B wrote and the service holds; a metadata query
// over every file is started on B and timed until it has gathered. Beside it,
// the floor: a recursive stat walk (nftw, not following links) of the same
// tree.
//
// Downloading: 1 GiB of documents (128 files of 8 MiB) that another device
// put on the service; B asks for every one and is timed until all are
// current in its copy. Beside it, the floor: `cp -a` of the same files (the
// service's copies) into a new folder. Both read the files from the page
// cache after the first round.
#include <benchmark/benchmark.h>
#include <ftw.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchDeviceFolder.h"
#include "BenchFloors.h"
#include "BenchUbiquityAgents.h"
#include "platform/coredata/NSPredicate.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ubiquity/NSMetadataQuery.h"
#include "platform/ubiquity/UbiquityServiceStore.h"
#include "platform/ubiquity/UbiquitySyncAgent.h"

namespace {

namespace fs = std::filesystem;
using kestrin::bench::BenchFloors;
using Clock = std::chrono::steady_clock;

constexpr int kItems = 10000;
constexpr int kCategories = 50;
constexpr int kDocuments = 128;
constexpr size_t kDocumentBytes = 8 * 1024 * 1024;
constexpr const char* kWalkFloor = "stat walk";
constexpr const char* kCopyFloor = "cp -a";

// Waits until the agent knows `count` files whose local copies are current.
bool waitUntilCurrent(const platform::UbiquitySyncAgent& agent, size_t count, double seconds) {
    return kestrin::bench::waitUntilAgentKnows(agent, count, seconds, [](const auto& file) {
        return file.entry.version > 0 && file.entry.localVersion == file.entry.version;
    });
}

bool waitUntilEvicted(const platform::UbiquitySyncAgent& agent, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        const auto known = agent.knownFiles();
        bool evicted = !known->empty();
        for (const auto& [path, file] : *known) evicted = evicted && !file.entry.expectsLocalCopy();
        if (evicted) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The gathering world: B's copy of 10,000 items, uploaded.
struct ItemsWorld {
    kestrin::bench::BenchDeviceFolder folder{"ubiquity-items"};
    std::shared_ptr<platform::UbiquitySyncAgent> agent;

    bool make() {
        const auto configuration = kestrin::bench::agentConfiguration(folder.root / "device-b", folder.root / "cloud");
        const std::string content(600, 'i');
        for (int item = 0; item < kItems; ++item) {
            const fs::path dir = configuration.localFolder / "RootUserDocument" /
                                 ("c_CATEGORY" + std::to_string(item % kCategories)) / ("i_ITEM" + std::to_string(item));
            fs::create_directories(dir);
            for (const char* name : {"item-info.plist", "icon", "file", "file2"})
                std::ofstream(dir / name, std::ios::binary) << content << item << name;
        }
        agent = platform::UbiquitySyncAgent::start(configuration);
        return agent && waitUntilCurrent(*agent, 4 * kItems, 900);
    }
    static ItemsWorld& shared() {
        static ItemsWorld world;
        static const bool made = world.make();
        if (!made) std::fprintf(stderr, "the container of items could not be made\n");
        return world;
    }
};

void BM_Ubiquity_StatWalkFloor(benchmark::State& state) {
    auto& world = ItemsWorld::shared();
    const auto root = world.agent->containerURL();
    static std::atomic<size_t> files{0};
    for (auto _ : state) {
        const auto start = Clock::now();
        files = 0;
        ::nftw(
            root.c_str(),
            [](const char*, const struct stat* info, int kind, struct FTW*) {
                if (kind == FTW_F && S_ISREG(info->st_mode)) ++files;
                return 0;
            },
            64, FTW_PHYS);
        BenchFloors::record(kWalkFloor, BenchFloors::since(start));
    }
    state.counters["files"] = static_cast<double>(files.load());
}
BENCHMARK(BM_Ubiquity_StatWalkFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Ubiquity_GatherTenThousandItems(benchmark::State& state) {
    auto& world = ItemsWorld::shared();
    size_t results = 0;
    std::vector<double> times;
    for (auto _ : state) {
        auto query = platform::NSMetadataQuery::make(world.agent);
        query->setSearchScopes({platform::NSMetadataQueryUbiquitousDataScope});
        query->setPredicate(platform::NSPredicate::predicateWithFormat(
            "%K like '*'", {platform::NSPredicateArgument(platform::Value(platform::NSMetadataItemPathKey))}));
        bool gathered = false;
        auto observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
            platform::NSMetadataQueryDidFinishGatheringNotification, query.get(),
            [&gathered](const platform::NSNotification&) { gathered = true; });
        const auto start = Clock::now();
        query->startQuery();
        platform::MainRunLoop::runUntil([&gathered] { return gathered; }, 600);
        times.push_back(BenchFloors::since(start));
        results = query->resultCount();
        query->stopQuery();
    }
    std::sort(times.begin(), times.end());
    state.counters["results"] = static_cast<double>(results);
    state.counters["floor_ms"] = BenchFloors::median(kWalkFloor) * 1000;
    state.counters["x_floor"] = BenchFloors::multipleOf(times[times.size() / 2], {kWalkFloor});
}
BENCHMARK(BM_Ubiquity_GatherTenThousandItems)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The downloading world: 1 GiB of documents on the service, known on B.
struct DocumentsWorld {
    kestrin::bench::BenchDeviceFolder folder{"ubiquity-documents"};
    std::shared_ptr<platform::UbiquitySyncAgent> agent;
    std::vector<fs::path> urls;

    bool make() {
        const auto configuration = kestrin::bench::agentConfiguration(folder.root / "device-b", folder.root / "cloud");
        auto service = platform::UbiquityServiceStore::open(configuration.serviceFolder);
        if (!service) return false;
        const fs::path source = folder.root / "written-on-a";
        std::string block(kDocumentBytes, 'd');
        for (int i = 0; i < kDocuments; ++i) {
            const std::string name = "Documents/scan-" + std::to_string(i) + ".pdf";
            std::snprintf(block.data(), 32, "document %d", i);
            std::ofstream(source, std::ios::binary | std::ios::trunc) << block;
            if (!service->upload({name, 0, 1.0e9, "A"}, source)) return false;
            urls.push_back(configuration.localFolder / name);
        }
        service.reset();
        agent = platform::UbiquitySyncAgent::start(configuration);
        if (!agent) return false;
        const auto end = Clock::now() + std::chrono::seconds(120);
        while (agent->knownFiles()->size() < kDocuments && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return agent->knownFiles()->size() == kDocuments;
    }
    static DocumentsWorld& shared() {
        static DocumentsWorld world;
        static const bool made = world.make();
        if (!made) std::fprintf(stderr, "the documents could not be put on the service\n");
        return world;
    }
};

void BM_Ubiquity_CopyFloor(benchmark::State& state) {
    auto& world = DocumentsWorld::shared();
    const fs::path contents = world.folder.root / "cloud" / "service" / "contents";
    const fs::path target = world.folder.root / "copied";
    for (auto _ : state) {
        fs::remove_all(target);
        const std::string command = "cp -a '" + contents.string() + "' '" + target.string() + "'";
        const auto start = Clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp -a failed");
        BenchFloors::record(kCopyFloor, BenchFloors::since(start));
    }
    fs::remove_all(target);
}
BENCHMARK(BM_Ubiquity_CopyFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Ubiquity_DownloadOneGiB(benchmark::State& state) {
    auto& world = DocumentsWorld::shared();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const auto& url : world.urls) world.agent->startDownloadingUbiquitousItemAtURL(url);
        if (!waitUntilCurrent(*world.agent, kDocuments, 600)) state.SkipWithError("the downloads did not end");
        const double seconds = BenchFloors::since(start);
        state.SetIterationTime(seconds);
        times.push_back(seconds);
        // Evicted again for the next round (not timed).
        for (const auto& url : world.urls) world.agent->evictUbiquitousItemAtURL(url);
        if (!waitUntilEvicted(*world.agent, 600)) state.SkipWithError("the evictions did not end");
    }
    std::sort(times.begin(), times.end());
    state.counters["floor_ms"] = BenchFloors::median(kCopyFloor) * 1000;
    state.counters["x_floor"] = BenchFloors::multipleOf(times[times.size() / 2], {kCopyFloor});
}
BENCHMARK(BM_Ubiquity_DownloadOneGiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
