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
//
// Each measure runs in turn with its floor, repeated; "x_floor" is the
// median of the per-round ratios.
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
#include "BenchAlternated.h"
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

// The files under `root`, every one stat'ed, links not followed.
size_t statWalk(const fs::path& root) {
    static std::atomic<size_t> files{0};
    files = 0;
    ::nftw(
        root.c_str(),
        [](const char*, const struct stat* info, int kind, struct FTW*) {
            if (kind == FTW_F && S_ISREG(info->st_mode)) ++files;
            return 0;
        },
        64, FTW_PHYS);
    return files.load();
}

// A query gathering every file and the floor's stat walk, in turn.
void BM_Ubiquity_GatherTenThousandItemsBesideFloor(benchmark::State& state) {
    auto& world = ItemsWorld::shared();
    if (!world.agent) return state.SkipWithError("no container");
    const auto root = world.agent->containerURL();
    size_t results = 0, walked = 0;
    bool gatheredAll = true;
    for (auto _ : state) {
        const auto figures = kestrin::bench::BenchAlternated::run(
            static_cast<int>(state.range(0)),
            [&] {
                const auto start = Clock::now();
                walked = statWalk(root);
                return BenchFloors::since(start);
            },
            [&] {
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
                const double seconds = BenchFloors::since(start);
                gatheredAll = gatheredAll && gathered;
                results = query->resultCount();
                query->stopQuery();
                return seconds;
            });
        kestrin::bench::BenchAlternated::report(state, figures);
    }
    state.counters["results"] = static_cast<double>(results);
    state.counters["files"] = static_cast<double>(walked);
    if (!gatheredAll) state.SkipWithError("the query did not gather");
    else if (results != 4 * static_cast<size_t>(kItems)) state.SkipWithError("the query did not find every file");
}
BENCHMARK(BM_Ubiquity_GatherTenThousandItemsBesideFloor)
    ->Arg(5)
    ->ArgName("rounds")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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

// The downloads of every document and the floor's `cp -a` of the service's
// copies, in turn; the documents are evicted again after each round (not
// timed), the copy removed before the next.
void BM_Ubiquity_DownloadOneGiBBesideFloor(benchmark::State& state) {
    auto& world = DocumentsWorld::shared();
    if (!world.agent) return state.SkipWithError("no documents");
    const fs::path contents = world.folder.root / "cloud" / "service" / "contents";
    const fs::path target = world.folder.root / "copied";
    const char* failure = nullptr;
    for (auto _ : state) {
        const auto figures = kestrin::bench::BenchAlternated::run(
            static_cast<int>(state.range(0)),
            [&] {
                fs::remove_all(target);
                const std::string command = "cp -a '" + contents.string() + "' '" + target.string() + "'";
                const auto start = Clock::now();
                if (std::system(command.c_str()) != 0 && !failure) failure = "cp -a failed";
                return BenchFloors::since(start);
            },
            [&] {
                const auto start = Clock::now();
                for (const auto& url : world.urls) world.agent->startDownloadingUbiquitousItemAtURL(url);
                if (!waitUntilCurrent(*world.agent, kDocuments, 600) && !failure) failure = "the downloads did not end";
                const double seconds = BenchFloors::since(start);
                for (const auto& url : world.urls) world.agent->evictUbiquitousItemAtURL(url);
                if (!waitUntilEvicted(*world.agent, 600) && !failure) failure = "the evictions did not end";
                return seconds;
            });
        kestrin::bench::BenchAlternated::report(state, figures);
    }
    fs::remove_all(target);
    if (failure) state.SkipWithError(failure);
}
BENCHMARK(BM_Ubiquity_DownloadOneGiBBesideFloor)
    ->Arg(5)
    ->ArgName("rounds")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
