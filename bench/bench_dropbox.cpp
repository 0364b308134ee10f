// A Dropbox store's full synchronisation into an empty store. The app folder
// of the linked account holds 10,000 files of 100 KiB (about 1 GiB: one
// document per item, in 20 category folders), written there by another
// client of the account before the measure.
//
// Measured: the store's full synchronisation, started as the settings start
// it, until it completes: every file listed, downloaded from the service's
// content store into the store's tree, its time set, and the store told of
// it. Beside it, the floor: `cp -a` of the same tree (the plain files the
// other client uploaded) into a new folder. The peak resident memory during
// the synchronisation above the process's memory before it is counted too:
// files are streamed, so it stays within the transfer buffers and the
// listings, whatever the size of the files.
//
// The floor runs just before the measure, in one round (the store is empty
// only once). Printed beside the measure: the floor ("floor_ms"), the
// measure as a multiple of it ("x_floor"), the machine's load and the
// memory ("peak_above_base_MiB").
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchDeviceFolder.h"
#include "bench/BenchAlternated.h"
#include "bench/BenchFloors.h"
#include "bench/BenchMemory.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/dropbox/DropboxAccount.h"
#include "platform/dropbox/DropboxAccountManager.h"
#include "platform/dropbox/DropboxAccounts.h"
#include "platform/dropbox/DropboxFileSystem.h"
#include "platform/dropbox/DropboxOpenFile.h"
#include "platform/foundation/DeviceFolder.h"
#include "sync/icloud-dropbox/CoordinationManager.h"
#include "sync/icloud-dropbox/DropBoxContextObject.h"
#include "sync/icloud-dropbox/DropboxContextKind.h"
#include "sync/icloud-dropbox/DropboxLinkingUtil.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrin;
using bench::BenchFloors;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 10000;
constexpr int kCategories = 20;
constexpr size_t kFileBytes = 100 * 1024;
constexpr const char* kUser = "bench@example.com";

std::string relativeOf(int i) {
    char path[96];
    std::snprintf(path, sizeof path, "RootUserDocument/c_CA7E%04d/i_17E3%08d/file", i % kCategories, i);
    return path;
}

// The app folder written by another client; this device's store linked,
// connected and empty.
struct World {
    bench::BenchDeviceFolder folder{"dropbox"};
    fs::path source;
    std::shared_ptr<platform::DropboxFileSystem> other;
    std::shared_ptr<DropboxContextKind> kind;
    std::shared_ptr<DropBoxContextObject> store;
    platform::DropboxAccountManager::Authorize authorize;

    bool writeSource() {
        source = folder.root / "source";
        std::mt19937_64 random(7);
        std::vector<char> bytes(kFileBytes);
        for (int i = 0; i < kFiles; ++i) {
            for (size_t at = 0; at + 8 <= bytes.size(); at += 8) {
                const uint64_t value = random();
                std::memcpy(bytes.data() + at, &value, 8);
            }
            const fs::path file = source / relativeOf(i);
            fs::create_directories(file.parent_path());
            std::ofstream out(file, std::ios::binary);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!out) return false;
        }
        return true;
    }

    bool uploadFromAnotherClient() {
        auto accounts = platform::DropboxAccounts::open(platform::DeviceFolder::cloud());
        auto granted = accounts ? accounts->authorize(kUser) : std::nullopt;
        if (!granted) return false;
        auto account = std::make_shared<platform::DropboxAccount>(granted->first.userID, platform::DropboxAccount::Info{},
                                                                  granted->second, nullptr);
        other = platform::DropboxFileSystem::make(account, DropboxLinkingUtil::appKey());
        if (!other || !accounts->setQuotaBytes(granted->first.userID, int64_t(4) << 30)) return false;
        for (int i = 0; i < kFiles; ++i) {
            auto path = platform::DropboxPath::fromString("/" + relativeOf(i));
            auto file = path ? other->createFile(*path) : nullptr;
            if (!file || !file->writeContentsOfFile(source / relativeOf(i))) return false;
            file->close();
        }
        return true;
    }

    bool linkAndConnect() {
        platform::DropboxAccountManager::setAuthorizationPresenter(
            [this](platform::DropboxAccountManager::Authorize given) {
                authorize = std::move(given);
                return true;
            });
        DropboxLinkingUtil::initDropBoxKey();
        kind = std::make_shared<DropboxContextKind>();
        std::optional<bool> available;
        kind->checkAvailability([&](bool ok, std::optional<platform::Error>) { available = ok; });
        if (!authorize) return false;
        DropboxLinkingUtil::handleAccountLinkingWithURL(authorize(true, kUser));
        platform::MainRunLoop::runUntil([&] { return available.has_value(); }, 60);
        const auto user = DropboxLinkingUtil::linkedUserID();
        if (!available.value_or(false) || !user) return false;
        store = std::static_pointer_cast<DropBoxContextObject>(
            kind->contextWithName(std::string(ContextObject::kDropboxKindName) + *user));
        store->setDirectoryPath(folder.root / "store");
        store->updateAllPathDependingOnContextDirectoryPath();
        fs::create_directories(store->contextInfoDirectoryPath());
        store->setAccountID(*user);
        std::optional<bool> connected;
        store->connectedToRemoteSpecifixWithCompletion([&](bool ok) { connected = ok; });
        platform::MainRunLoop::runUntil([&] { return connected.has_value(); }, 120);
        if (!connected.value_or(false)) return false;
        store->setIsConnectedToRemoteServer(true);
        return true;
    }

    bool make() { return writeSource() && uploadFromAnotherClient() && linkAndConnect(); }

    static World& shared() {
        static World world;
        static const bool made = world.make();
        if (!made) std::fprintf(stderr, "the app folder and the store could not be set up\n");
        return world;
    }
};

// The floor's `cp -a` of the other client's tree and the full
// synchronisation, in turn. One round: the store is empty only once.
void BM_Dropbox_FullSyncIntoAnEmptyStoreBesideFloor(benchmark::State& state) {
    auto& world = World::shared();
    if (!world.store) return state.SkipWithError("no store");
    const fs::path copied = world.folder.root / "copied";
    bool copiedAll = true;
    std::optional<bool> result;
    long base = 0;
    long peak = 0;
    for (auto _ : state) {
        const auto figures = bench::BenchAlternated::run(
            static_cast<int>(state.range(0)),
            [&] {
                fs::remove_all(copied);
                ::sync();  // neither side pays for the other's writes still on their way
                const std::string command = "cp -a '" + world.source.string() + "' '" + copied.string() + "'";
                const auto start = Clock::now();
                copiedAll = std::system(command.c_str()) == 0 && copiedAll;
                return BenchFloors::since(start);
            },
            [&] {
                fs::remove_all(copied);  // the floor's copy is not the store's memory nor its disk
                ::sync();
                base = bench::currentResidentKiB();
                bench::resetPeakResident();
                result.reset();
                const auto start = Clock::now();
                world.store->startFullSynchronizationWithHandler(
                    [](double) {}, [&result](bool ok, std::optional<platform::Error>) { result = ok; });
                platform::MainRunLoop::runUntil([&result] { return result.has_value(); }, 3600);
                const double seconds = BenchFloors::since(start);
                peak = bench::peakResidentSinceResetKiB();
                return seconds;
            });
        bench::BenchAlternated::report(state, figures);
    }
    int present = 0;
    for (int i = 0; i < kFiles; ++i) {
        std::error_code code;
        if (fs::file_size(world.store->directoryPath() / relativeOf(i), code) == kFileBytes) ++present;
    }
    state.counters["files"] = kFiles;
    state.counters["MiB"] = static_cast<double>(kFiles) * kFileBytes / (1 << 20);
    state.counters["files_in_store"] = present;
    state.counters["peak_above_base_MiB"] = static_cast<double>(peak - base) / 1024;
    if (!copiedAll) state.SkipWithError("cp -a failed");
    else if (result != true) state.SkipWithError("the synchronisation did not complete with YES");
    else if (present != kFiles) state.SkipWithError("the store does not hold every file");
}
BENCHMARK(BM_Dropbox_FullSyncIntoAnEmptyStoreBesideFloor)
    ->Arg(1)
    ->ArgName("rounds")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
