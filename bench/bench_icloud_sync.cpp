// iCloud Drive synchronisation between two devices of one cloud account.
// Device A's container holds 10,000 web logins (their "item-info.plist",
// spread over 20 category folders, each with its "category-info.plist"),
// written by A's sync agent and held by the service before the measure;
// device B's agent knows every file, none downloaded.
//
// Measured: B's engine on B's empty store, started as the store starts it,
// until its start completes: every file downloaded, copied into the store's
// tree and its rows in the store's database. Beside it, the floors: `cp -a`
// of A's container tree into a new folder (the store's tree), plus the same
// rows (an item row with the scalar values of its information file, a row
// per field value; a row per category) inserted with SQLite alone into a
// database of the store's format (rollback journal, synchronous FULL) in one
// transaction; and the full floor, which adds what B must also do: the
// download of every file into B's container, a second `cp -a` of the tree.
// The store floor is the work B's store requires and nothing more: the
// download (`cp -a`), the copies into the store written as the store writes
// its files (each under a temporary name, synced, renamed in, its folder
// synced; a pass at a time, as the agent shows its downloads), and the rows
// inserted with SQLite in one transaction per pass. The durable store floor
// makes the download durable as well, as B's agent must before its journal
// records it: the download written as the store writes its files (the same
// copy into another new folder). Each floor round writes into new folders
// (nothing is deleted before the measure).
//
// The floors run just before the measure, in one round (B's store is empty
// only once). Printed beside the measure: the durable store floor
// ("floor_ms") and the measure as a multiple of it ("x_floor"), the machine's
// load, each floor's part ("download_cp_ms", "cp_ms", "rows_ms",
// "store_copy_ms", "pass_rows_ms", "durable_download_ms") and the measure as
// a multiple of the other floors: `cp -a` and the rows ("x_cp_rows"), the
// full floor ("x_full_floor") and the store floor ("x_store_floor").
//
// Then, with the 10,000 on B: A edits one item's "item-info.plist"; once B's
// agent knows the new version (outside the timing), B's engine is timed
// until B's store holds the edited value (the engine asks for the download,
// the agent fetches it, the next pass copies and applies it). Beside it, in
// turn with it, repeated, the floor: the least work one edit requires of B
// (OneEditFloor; "floor_ms", "x_floor" the median of the per-round ratios).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchAlternated.h"
#include "bench/BenchDeviceFolder.h"
#include "bench/BenchFileWorkFloor.h"
#include "bench/BenchFloors.h"
#include "bench/BenchStoreCopyFloor.h"
#include "bench/BenchUbiquityAgents.h"
#include "bench/BenchVaultDevice.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ubiquity/UbiquitySyncAgent.h"
#include "store/CATEGORY+File_Representation.h"
#include "store/ContextManagement.h"
#include "store/ITEM.h"
#include "sync/icloud-dropbox/ICloudSyncEngine.h"
#include "sync/icloud-dropbox/UbiquityFileVersions.h"
#include "sync/icloud-dropbox/UbiquityMetadataQuery.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrin;
using bench::BenchFloors;
using Clock = std::chrono::steady_clock;
using platform::Value;

constexpr int kItems = 10000;
constexpr int kCategories = 20;
// B's agent shows its downloads this many at a time: each is a pass of the
// engine, which copies and saves what it holds.
const size_t kFilesPerPass = platform::UbiquitySyncAgent::Configuration{}.downloadsPerPublish;
constexpr const char* kDeviceB = "B0B0B0B0-0000-4000-8000-00000000000B";

std::string categoryID(int c) {
    char id[40];
    std::snprintf(id, sizeof id, "CA7E6021-0000-4000-8000-%012d", c);
    return id;
}
std::string itemID(int i) {
    char id[40];
    std::snprintf(id, sizeof id, "17E30000-0000-4000-8000-%012d", i);
    return id;
}

// Whether the service holds the file (downloaded here or not).
bool heldByTheService(const platform::UbiquitySyncAgent::KnownFile& file) { return file.entry.version > 0; }

// The forms of one web login and one category as a device writes them,
// taken from a scratch vault that is gone before the measure.
struct Forms {
    Value item;
    Value category;
};

std::optional<Forms> formsFromAScratchVault() {
    bench::BenchVaultDevice scratch("icloud-sync-scratch", {categoryID(0)});
    if (scratch.createWebLogins(1, 0) != 1) return std::nullopt;
    const auto categories = scratch.local->catICs();
    if (categories.empty()) return std::nullopt;
    std::optional<fs::path> info;
    for (const auto& entry : fs::recursive_directory_iterator(scratch.local->contextRootDirectoryPath()))
        if (entry.path().filename() == "item-info.plist") info = entry.path();
    auto item = info ? platform::PropertyList::readFile(*info) : std::nullopt;
    if (!item) return std::nullopt;
    return Forms{*item, File_Representation::toDictionary(*categories.front())};
}

// A's container written and held by the service; B's device, store, agent
// and engine.
struct World {
    bench::BenchDeviceFolder folder{"icloud-sync"};
    std::shared_ptr<platform::UbiquitySyncAgent> agentA;
    std::shared_ptr<platform::UbiquitySyncAgent> agentB;
    std::unique_ptr<bench::BenchVaultDevice> deviceB;
    std::shared_ptr<ICloudSyncEngine> engine;
    Forms forms;
    size_t fieldRows = 0;

    bool make() {
        auto taken = formsFromAScratchVault();
        if (!taken) return false;
        forms = *taken;
        if (const auto* values = forms.item["FIELD_VALUES"].array()) fieldRows = values->size();
        const fs::path root = folder.root;
        const auto configurationA = bench::agentConfiguration(root / "device-a", root / "cloud");
        for (int c = 0; c < kCategories; ++c) {
            Value form = forms.category;
            form.set("categoryId", Value(categoryID(c)));
            const fs::path dir = configurationA.localFolder / "RootUserDocument" / ("c_" + categoryID(c));
            fs::create_directories(dir);
            if (!platform::PropertyList::writeFile(form, dir / "category-info.plist", platform::PropertyList::Format::XML))
                return false;
        }
        for (int i = 0; i < kItems; ++i) {
            Value form = forms.item;
            form.set("ITEM_ID", Value(itemID(i)));
            form.set("itemIdAtCreation", Value(itemID(i)));
            form.set("ORDER", Value(static_cast<double>(i)));
            const fs::path info =
                configurationA.localFolder / "RootUserDocument" / ("c_" + categoryID(i % kCategories)) /
                ("i_" + itemID(i)) / "item-info.plist";
            fs::create_directories(info.parent_path());
            if (!platform::PropertyList::writeFile(form, info, platform::PropertyList::Format::XML)) return false;
        }
        agentA = platform::UbiquitySyncAgent::start(configurationA);
        if (!agentA || !bench::waitUntilAgentKnows(*agentA, kItems + kCategories, 1800, heldByTheService)) return false;
        deviceB = std::make_unique<bench::BenchVaultDevice>("icloud-sync-b", std::vector<std::string>{});
        agentB = platform::UbiquitySyncAgent::start(bench::agentConfiguration(root / "device-b", root / "cloud"));
        return agentB && bench::waitUntilAgentKnows(*agentB, kItems + kCategories, 1800, heldByTheService);
    }

    std::shared_ptr<ICloudSyncEngine> makeEngine() const {
        ICloudSyncEngine::Services services;
        const auto agent = agentB;
        services.containerRoot = [agent]() -> std::optional<fs::path> { return agent->containerURL(); };
        services.makeQuery = [agent] { return std::make_unique<UbiquityMetadataQuery>(agent); };
        services.versions = std::make_shared<UbiquityFileVersions>(agent);
        services.conflicts = ConflictsFolder(folder.root / "Conflicts");
        services.deviceID = kDeviceB;
        services.console = [](const std::string&) {};
        services.downloadWaitSeconds = 1800;
        return std::make_shared<ICloudSyncEngine>(deviceB->local, std::move(services));
    }

    // Stops the engine and the agents and closes B's store while the
    // process's services are all alive: once `main` returns, the statics
    // they use may already be gone.
    void tearDown() {
        if (engine) engine->stopSync();
        engine.reset();
        deviceB.reset();
        if (agentB) agentB->stop();
        if (agentA) agentA->stop();
        agentB.reset();
        agentA.reset();
    }

    static World*& made() {
        static World* world = nullptr;
        return world;
    }
    static World& shared() {
        static World world;
        static const bool ok = world.make();
        if (!ok) std::fprintf(stderr, "the two devices could not be set up\n");
        made() = &world;
        return world;
    }
};

// The rows of the 20 categories and the 10,000 items (an item row with the
// scalar values of its information file, a row per field value) inserted
// with SQLite alone into a new database of the store's format (rollback
// journal, synchronous FULL): the categories and the first items in one
// transaction, `itemsPerTransaction` items in each; false when a call failed.
bool insertRows(const fs::path& database, int itemsPerTransaction, size_t fieldRows) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(database.c_str(), &db) == SQLITE_OK;
    ok = ok && sqlite3_exec(db,
                            "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
                            "CREATE TABLE category(id TEXT PRIMARY KEY, name TEXT, ord REAL);"
                            "CREATE TABLE item(id TEXT PRIMARY KEY, category TEXT, template TEXT, type TEXT,"
                            " name BLOB, device TEXT, background TEXT, icon TEXT, status INTEGER, ord REAL,"
                            " all_ord REAL, fav_ord REAL, created REAL, modified REAL);"
                            "CREATE TABLE field(item TEXT, position INTEGER, content BLOB);",
                            nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* category = nullptr;
    sqlite3_stmt* item = nullptr;
    sqlite3_stmt* field = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO category VALUES(?, 'Category', ?)", -1, &category, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO item VALUES(?, ?, 'T', 'WebLogin', ?, 'D', 'B', 'I', 1, ?, ?, ?, 0, 0)",
                                  -1, &item, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO field VALUES(?, ?, ?)", -1, &field, nullptr) == SQLITE_OK;
    const std::string name(16, 'n');
    const std::string content(48, 'c');
    ok = ok && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (int c = 0; ok && c < kCategories; ++c) {
        const std::string id = categoryID(c);
        sqlite3_bind_text(category, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(category, 2, c);
        ok = sqlite3_step(category) == SQLITE_DONE && sqlite3_reset(category) == SQLITE_OK;
    }
    for (int i = 0; ok && i < kItems; ++i) {
        if (i % itemsPerTransaction == 0)
            ok = (i == 0 || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) &&
                 sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        const std::string id = itemID(i);
        const std::string cat = categoryID(i % kCategories);
        sqlite3_bind_text(item, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(item, 2, cat.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_blob(item, 3, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        for (int column = 4; column <= 6; ++column) sqlite3_bind_double(item, column, i);
        ok = sqlite3_step(item) == SQLITE_DONE && sqlite3_reset(item) == SQLITE_OK;
        for (size_t f = 0; ok && f < fieldRows; ++f) {
            sqlite3_bind_text(field, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(field, 2, static_cast<int>(f));
            sqlite3_bind_blob(field, 3, content.data(), static_cast<int>(content.size()), SQLITE_TRANSIENT);
            ok = sqlite3_step(field) == SQLITE_DONE && sqlite3_reset(field) == SQLITE_OK;
        }
    }
    sqlite3_finalize(category);
    sqlite3_finalize(item);
    sqlite3_finalize(field);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The seconds of each part of one round of the floors.
struct FloorRound {
    double download = 0, copy = 0, rows = 0, storeCopy = 0, passRows = 0, durableDownload = 0;
    double plain() const { return copy + rows; }
    double full() const { return download + copy + rows; }
    double store() const { return download + storeCopy + passRows; }
    double durableStore() const { return durableDownload + storeCopy + passRows; }
};

// One round of the floors, into new folders named after `round`; false when
// a part failed.
bool floorRound(World& world, const bench::BenchStoreCopyFloor& storeCopy, int round, FloorRound& parts) {
    const fs::path tree = world.agentA->containerURL() / "RootUserDocument";
    bool ok = true;
    const auto copy = [&ok](const fs::path& from, const fs::path& to) {
        const std::string command = "cp -a '" + from.string() + "' '" + to.string() + "'";
        const auto start = Clock::now();
        ok = std::system(command.c_str()) == 0 && ok;
        return BenchFloors::since(start);
    };
    // Every round writes new folders and nothing is removed until the bench's
    // folder goes at exit: the file system makes the file creations that
    // follow a large removal pay for it (it passes over the inodes freed
    // moments before), a cost of the bench's cleaning, not of the floor or
    // of the measures that come next.
    const std::string suffix = "-" + std::to_string(round);
    const fs::path copied = world.folder.root / ("copied" + suffix);
    const fs::path downloaded = world.folder.root / ("downloaded" + suffix);
    const fs::path database = world.folder.root / ("floor" + suffix + ".sqlite");
    parts.download = copy(tree, downloaded);
    parts.copy = copy(downloaded, copied);

    auto start = Clock::now();
    ok = insertRows(database, kItems, world.fieldRows) && ok;
    parts.rows = BenchFloors::since(start);

    // What B's store itself requires, beside this round's download: the
    // copies into the store written as the store writes its files, and the
    // rows saved in one transaction per pass.
    start = Clock::now();
    ok = storeCopy.copyInto(world.folder.root / ("store" + suffix), kFilesPerPass,
                            bench::BenchStoreCopyFloor::kSyncThreads) &&
         ok;
    parts.storeCopy = BenchFloors::since(start);
    start = Clock::now();
    ok = insertRows(world.folder.root / ("store" + suffix + ".sqlite"), static_cast<int>(kFilesPerPass),
                    world.fieldRows) &&
         ok;
    parts.passRows = BenchFloors::since(start);

    // The download made durable, a pass at a time, as B's agent must before
    // it records the files.
    start = Clock::now();
    ok = storeCopy.copyInto(world.folder.root / ("durable-download" + suffix), kFilesPerPass,
                            bench::BenchStoreCopyFloor::kSyncThreads) &&
         ok;
    parts.durableDownload = BenchFloors::since(start);
    return ok;
}

// The floors and B's start on its empty store, in turn. One round: B's store
// is empty only once.
void BM_ICloudSync_TenThousandItemsIntoAnEmptyStoreBesideFloors(benchmark::State& state) {
    auto& world = World::shared();
    if (!world.agentA || !world.agentB) return state.SkipWithError("the two devices could not be set up");
    const bench::BenchStoreCopyFloor storeCopy(world.agentA->containerURL() / "RootUserDocument");
    std::vector<FloorRound> floors;
    std::vector<double> measures;
    bool floorsOK = true;
    std::optional<bool> result;
    for (auto _ : state) {
        const auto figures = bench::BenchAlternated::run(
            static_cast<int>(state.range(0)),
            [&] {
                FloorRound parts;
                ::sync();  // neither side pays for the other's writes still on their way
                floorsOK = floorRound(world, storeCopy, static_cast<int>(floors.size()) + 1, parts) && floorsOK;
                floors.push_back(parts);
                return parts.durableStore();
            },
            [&] {
                world.engine = world.makeEngine();
                result.reset();
                ::sync();
                const auto start = Clock::now();
                world.engine->startSync(nullptr, [&result](bool ok) { result = ok; });
                platform::MainRunLoop::runUntil([&result] { return result.has_value(); }, 3600);
                measures.push_back(BenchFloors::since(start));
                return measures.back();
            });
        bench::BenchAlternated::report(state, figures);
    }
    // Each part's median, and the other floors' per-round ratios.
    std::vector<double> download, copy, rows, stored, passRows, durable, xPlain, xFull, xStore;
    for (size_t i = 0; i < floors.size() && i < measures.size(); ++i) {
        const FloorRound& f = floors[i];
        download.push_back(f.download);
        copy.push_back(f.copy);
        rows.push_back(f.rows);
        stored.push_back(f.storeCopy);
        passRows.push_back(f.passRows);
        durable.push_back(f.durableDownload);
        xPlain.push_back(measures[i] / f.plain());
        xFull.push_back(measures[i] / f.full());
        xStore.push_back(measures[i] / f.store());
    }
    state.counters["download_cp_ms"] = BenchFloors::medianMsOf(download);
    state.counters["cp_ms"] = BenchFloors::medianMsOf(copy);
    state.counters["rows_ms"] = BenchFloors::medianMsOf(rows);
    state.counters["store_copy_ms"] = BenchFloors::medianMsOf(stored);
    state.counters["pass_rows_ms"] = BenchFloors::medianMsOf(passRows);
    state.counters["durable_download_ms"] = BenchFloors::medianMsOf(durable);
    state.counters["x_cp_rows"] = BenchFloors::medianOf(xPlain);
    state.counters["x_full_floor"] = BenchFloors::medianOf(xFull);
    state.counters["x_store_floor"] = BenchFloors::medianOf(xStore);
    const size_t items = ContextManagement::sharedInstance()->itemCountInContext(*world.deviceB->local, nullptr);
    state.counters["items_in_B"] = static_cast<double>(items);
    state.counters["field_rows_per_item"] = static_cast<double>(world.fieldRows);
    if (!floorsOK) state.SkipWithError("a floor failed");
    else if (result != true) state.SkipWithError("the start did not complete with YES");
    else if (items != kItems) state.SkipWithError("B's store does not hold every item");
}
BENCHMARK(BM_ICloudSync_TenThousandItemsIntoAnEmptyStoreBesideFloors)
    ->Arg(1)
    ->ArgName("rounds")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

std::optional<double> orderInB(const World& world, const std::string& id) {
    const auto item = ContextManagement::sharedInstance()->itemInContextWithItemID(*world.deviceB->local, id);
    return item ? item->ORDER() : std::nullopt;
}

// The least work one edit of an item requires of B: the edited information
// file copied durably into B's container (the download: written under a
// temporary name, synced, renamed in, its folder synced) and again into B's
// store, and the item's row updated in a database of the store's format
// (rollback journal, synchronous FULL) in one transaction. The floor was a
// stat walk of B's whole container, which the edit beat: B's agent and
// engine learn which file changed and walk nothing.
class OneEditFloor {
public:
    OneEditFloor(const World& world, const fs::path& relative, const std::string& id)
        : source_(world.agentA->containerURL() / relative), folder_(world.folder.root / "edit-floor"), id_(id) {
        std::error_code ec;
        fs::create_directories(folder_ / "download", ec);
        fs::create_directories(folder_ / "store", ec);
        const fs::path database = folder_ / "store.sqlite";
        bool ok = !ec && insertRows(database, kItems, world.fieldRows) &&
                  sqlite3_open(database.c_str(), &db_) == SQLITE_OK &&
                  sqlite3_exec(db_, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr,
                               nullptr) == SQLITE_OK;
        ok = ok && sqlite3_prepare_v2(db_, "UPDATE item SET ord = ?, modified = ? WHERE id = ?", -1, &update_,
                                      nullptr) == SQLITE_OK;
        ready_ = ok;
    }
    ~OneEditFloor() {
        sqlite3_finalize(update_);
        sqlite3_close(db_);
    }
    OneEditFloor(const OneEditFloor&) = delete;
    OneEditFloor& operator=(const OneEditFloor&) = delete;

    // One edit: its seconds, or a negative number when a call failed.
    double round(double order) {
        const auto start = Clock::now();
        bool ok = ready_ && copyDurably(source_, folder_ / "download") &&
                  copyDurably(folder_ / "download" / "item-info.plist", folder_ / "store") &&
                  sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_bind_double(update_, 1, order);
        sqlite3_bind_double(update_, 2, order);
        sqlite3_bind_text(update_, 3, id_.c_str(), -1, SQLITE_TRANSIENT);
        ok = ok && sqlite3_step(update_) == SQLITE_DONE && sqlite3_changes(db_) == 1;
        sqlite3_reset(update_);
        ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
        const double seconds = BenchFloors::since(start);
        return ok ? seconds : -1;
    }

private:
    // `file` copied into `folder` as "item-info.plist", durably.
    static bool copyDurably(const fs::path& file, const fs::path& folder) {
        std::error_code ec;
        const fs::path temporary = folder / "item-info.plist.tmp";
        fs::copy_file(file, temporary, fs::copy_options::overwrite_existing, ec);
        return !ec && bench::BenchFileWorkFloor::syncPath(temporary) &&
               ::rename(temporary.c_str(), (folder / "item-info.plist").c_str()) == 0 &&
               bench::BenchFileWorkFloor::syncPath(folder);
    }

    fs::path source_;
    fs::path folder_;
    std::string id_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
    bool ready_ = false;
};

// A's edit applied in B's store and the floor's copies and row of one edit,
// in turn (A's edit reaches B's agent before the measure's clock starts).
void BM_ICloudSync_OneEditAppliedBesideFloor(benchmark::State& state) {
    auto& world = World::shared();
    if (!world.engine) {
        state.SkipWithError("the 10,000 items are not on B (run the first measure before)");
        return;
    }
    const fs::path relative = fs::path("RootUserDocument") / ("c_" + categoryID(7 % kCategories)) /
                              ("i_" + itemID(7)) / "item-info.plist";
    const std::string id = itemID(7);
    OneEditFloor floor(world, relative, id);
    double order = 1e6;
    const char* failure = nullptr;
    bool floorOK = true;
    for (auto _ : state) {
        const auto figures = bench::BenchAlternated::run(
            static_cast<int>(state.range(0)),
            [&] {
                const double seconds = floor.round(order + 0.5);
                floorOK = floorOK && seconds > 0;
                return seconds;
            },
            [&] {
                if (failure) return 0.0;
                // A edits the item; B's agent learns of it before the timing starts.
                const auto before = world.agentB->knownFiles()->at(relative.string()).entry.version;
                order += 1;
                Value form = world.forms.item;
                form.set("ITEM_ID", Value(id));
                form.set("itemIdAtCreation", Value(id));
                form.set("ORDER", Value(order));
                if (!platform::PropertyList::writeFile(form, world.agentA->containerURL() / relative,
                                                       platform::PropertyList::Format::XML)) {
                    failure = "A could not edit the item";
                    return 0.0;
                }
                world.agentA->setNeedsSync();
                const auto deadline = Clock::now() + std::chrono::seconds(60);
                while (Clock::now() < deadline &&
                       world.agentB->knownFiles()->at(relative.string()).entry.version <= before)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));

                const auto start = Clock::now();
                const bool applied = platform::MainRunLoop::runUntil(
                    [&world, &id, this_order = order] { return orderInB(world, id) == this_order; }, 60);
                const double seconds = BenchFloors::since(start);
                if (!applied) failure = "B's store did not take the edit";
                return seconds;
            });
        bench::BenchAlternated::report(state, figures);
    }
    if (!floorOK) state.SkipWithError("the floor's edit failed");
    if (failure) state.SkipWithError(failure);
}
BENCHMARK(BM_ICloudSync_OneEditAppliedBesideFloor)
    ->Arg(9)
    ->ArgName("rounds")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (World* world = World::made()) world->tearDown();
    benchmark::Shutdown();
    return 0;
}
