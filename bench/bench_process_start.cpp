// Whole processes, each beside its floor in the same run. `kestrin` started
// without a terminal, opening nothing (it launches, shows the door and
// ends), on a device whose first installation is done, with an empty vault
// and with 10,000 web logins, beside a C program that only starts and ends
// and a C program that only loads and calls into the libraries such a start
// calls into (floor_start_libraries.c, "libraries_floor_ms"), and a C program
// that also does the work such a start must do: records its run durably, reads
// the settings, opens the stores and lays out the door's texts
// (floor_start_door.c, "door_floor_ms"), and the same C program also starting
// the log, reading the extension's shared settings, decoding the door's
// blurred background and laying out the bars of the interface behind the door
// (floor_start_door.c shown, "shown_door_floor_ms");
// and `kestrin --script` adding one web login to the vault of 10,000 (the PIN
// typed on the door, the quick template filled in and saved), beside a C
// program that starts, derives the passcode key, seals the item and writes it
// durably into an SQLite store of 10,000 items (floor_add_item.c), and
// a fuller floor ("shown"), one process too: the door shown as the door floor
// shows it, then the list of the 10,000 items shown before the item is
// added, a fuller one ("edited"): also the login the editor prefills found
// among every login and the new item's cards drawn and written, and the
// fullest ("quit"): also the extension's shared file written, as the app
// writes it when the run ends it. Each pair
// is run once to warm up, then the program and its floor alternate, which of
// the two goes first changing every pair; the medians of each and their ratio
// ("x_floor") are printed. And `kestrin --script` opening a vault of
// 1,000, 10,000 or 100,000 web logins on its list and searching it (the PIN typed
// on the door, the list of all items shown, a term typed in the search field
// and the found items shown) beside a C program that derives the passcode
// key, opens and sorts every title of an SQLite store of as many items and
// keeps those holding the term (floor_list_search.c), beside the same
// program also searching every field value once for the term ("values"),
// beside that one also stepping every column of the vault's own item rows and
// the field rows a search reads ("format"), and also looking up each item's
// card as an unlock does ("cards"),
// and beside its full floor, which searches every title and field value
// again as each character of the term is typed. KESTRIN_BENCH_APP in the environment names another
// build of the app to measure instead (a copy of an earlier build, to compare).
// Every floor program sets its heap first, as the app does (floor_heap.h).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchAlternated.h"
#include "bench/BenchDeviceFolder.h"
#include "crypto/PasswordTypes.h"
#include "items/CategoryInteractionController.h"
#include "items/ItemBatchCommit.h"
#include "items/ItemInterationController.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/NSUserDefaults.h"
#include "settings/TimePickerModel.h"
#include "shell/ExtensionSharedFileStamp.h"
#include "store/AuthenticationManagement.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassMain.h"
#include "store/ZMFileType.h"
#include "ui/browse/ThumbnailCardManager.h"
#include "ui/browse/XibCardLayout.h"
#include "ui/cards/ItemImageRendererUIKit.h"

extern char** environ;

namespace kestrin {
namespace {

namespace fs = std::filesystem;

constexpr int kVaultItems = 10000;
constexpr const char* kPIN = "2468";
constexpr const char* kWebLoginTemplate = "607829D8-6B70-45E2-9E25-6C4CFEC31114";

// The door's PIN, then a web login from the quick template of "+", saved.
constexpr const char* kAddOneItemScript =
    "tap 2\ntap 4\ntap 6\ntap 8\nadvance 2\n"
    "tap +\nadvance 1\ntap Regular Web Account\nadvance 1\n"
    "type ann@example.com\ntap Password\ntype Correct-Horse-7\ntap Website\ntype https://www.example.com\n"
    "tap Done\nadvance 1\n";

// The door's PIN, the list of all items, then a term in the search field.
// The term is one word: the search keeps the items holding it.
constexpr const char* kListSearchTerm = "4242";
constexpr const char* kListSearchScript =
    "tap 2\ntap 4\ntap 6\ntap 8\nadvance 2\n"
    "tap Search\nadvance 1\ntap Search\ntype 4242\nadvance 1\n";

// Runs `arguments` with `environment` added, its input and output on
// /dev/null; answers its wall time in seconds, or a negative time when it
// could not start or did not end with status 0.
double runProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
    std::vector<std::string> variables(environment);
    for (char** entry = environ; *entry; ++entry) variables.emplace_back(*entry);
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& variable : variables) envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1.0;
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1.0;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// A run of a program or of its floor: its seconds, negative when it failed.
using Run = std::function<double()>;

// A floor run beside a program, and the name of its counters: "floor_ms" and
// "x_floor" for the first floor, "<name>_floor_ms" and "x_<name>_floor" for
// the fuller ones.
struct Floor {
    std::string name;
    Run run;
};

// A program beside its floors, each fuller than the one before: one warm-up
// of each, then `rounds` rounds of them all, which goes first turning every
// round; prints the medians and the program's ratio to each floor, with the
// machine's load before and after.
void measureBesideFloors(benchmark::State& state, const Run& program, const std::vector<Floor>& floors) {
    const int rounds = static_cast<int>(state.range(0));
    std::vector<const Run*> runs{&program};
    for (const auto& floor : floors) runs.push_back(&floor.run);
    for (auto _ : state) {
        state.counters["load_before"] = bench::BenchAlternated::loadAverage();
        for (size_t k = 0; k < runs.size(); ++k) {
            if ((*runs[k])() < 0) {
                const std::string which = k == 0                      ? "program"
                                          : floors[k - 1].name.empty() ? "floor"
                                                                       : "\"" + floors[k - 1].name + "\" floor";
                state.SkipWithError(("the warm-up run of the " + which + " failed").c_str());
                return;
            }
        }
        std::vector<std::vector<double>> times(runs.size());
        for (int round = 0; round < rounds; ++round) {
            for (size_t k = 0; k < runs.size(); ++k) {
                const size_t which = (static_cast<size_t>(round) + k) % runs.size();
                const double seconds = (*runs[which])();
                if (seconds < 0) {
                    state.SkipWithError("a run failed");
                    return;
                }
                times[which].push_back(seconds);
            }
        }
        const double programMedian = median(times[0]);
        state.SetIterationTime(programMedian);
        state.counters["ms"] = programMedian * 1e3;
        for (size_t f = 0; f < floors.size(); ++f) {
            const double floorMedian = median(times[f + 1]);
            const std::string prefix = floors[f].name.empty() ? "" : floors[f].name + "_";
            state.counters[prefix + "floor_ms"] = floorMedian * 1e3;
            state.counters["x_" + prefix + "floor"] = programMedian / floorMedian;
        }
        state.counters["pairs"] = rounds;
        state.counters["load_after"] = bench::BenchAlternated::loadAverage();
    }
}

// A device whose first installation is finished, the main passcode the PIN
// 2468, and one category holding `items` web logins with their cards (which
// the app draws when they are saved); the vault locked again.
class InstalledVault : public bench::BenchDeviceFolder {
public:
    explicit InstalledVault(int items) : BenchDeviceFolder("process-") {
        ContextManagement::resetSharedInstance();
        ContextManagement::sharedInstance()->startAllDB();
        if (!PasswordClass::mainPassword()->setPasswordForTheFirstTime(std::string(kPIN), PasswordTypes::kFourDigit,
                                                                       "", "", "", "") ||
            !AuthenticationManagement::authenticateWithMainPassword(kPIN))
            return;
        auto store = ContextManagement::sharedInstance()->availableDefaultContext();
        auto category = CategoryInteractionController::CatICNewinMoc(store->moc(), 1.0);
        if (!category) return;
        category->setName("Accounts");
        registerItemImages(std::make_shared<XibCardLayout>());
        if (!category->commitChangesWithChangeNotification(false) || !addWebLogins(category, items)) return;
        // The vault's cards are all there: only the templates' previews are drawn.
        ThumbnailCardManager::updatedIndicatorToRegenerateCacheForContext(*store);
        bool drawn = false;
        bool ended = false;
        ThumbnailCardManager::regenerateMissingThumbnailsWithProgress(nullptr, [&](bool complete) {
            drawn = complete;
            ended = true;
        });
        platform::MainRunLoop::runUntil([&] { return ended; }, 600);
        AuthenticationManagement::logOut();
        // What the end of a first installation writes: no welcome over the door.
        const auto defaults = platform::NSUserDefaults::standardUserDefaults();
        defaults->setBool(true, "isNotFirstLaunch");
        defaults->setBool(true, "welcomeScreenKestrin3");
        defaults->setBool(true, "welcomeScreenWithings");
        // An installation in use, its automatic backup made a moment ago: no
        // unlock measured here starts a backup of the whole vault.
        defaults->setBool(true, "backupToiCloudDrive");
        TimePickerModel::backupDone();
        ready = drawn && defaults->synchronize() &&
                std::ofstream(root / "add-one-item.script").write(kAddOneItemScript, std::strlen(kAddOneItemScript)) &&
                std::ofstream(root / "list-search.script").write(kListSearchScript, std::strlen(kListSearchScript));
        ContextManagement::resetSharedInstance();
        platform::NSUserDefaults::resetSharedInstances();
    }

    std::vector<std::string> environment() const {
        return {"KESTRIN_HOME=" + (root / "device").string(), "KESTRIN_CLOUD=" + (root / "cloud").string()};
    }
    std::string script() const { return (root / "add-one-item.script").string(); }
    // The door's blurred background as its disk cache keeps it (the default
    // picture in the dark style).
    fs::path doorBackground() const {
        const std::string group = EncFileManagement::kAppGroupIdentifier;
        return root / "device" / "AppGroup" / group / "Library" / "Caches" / "blurCacheMgr" /
               "Tarsell_BKN_Landscape_ItemsBg.jpg-dark";
    }
    std::string listSearchScript() const { return (root / "list-search.script").string(); }
    // The vault's own store of items, and the folder of its category's cards.
    std::string itemStore() const {
        return (root / "device" / "Library" / "Private Documents" / "UserContext" / "FileContextDefault" /
                "UserKestrin.sqlite")
            .string();
    }
    std::string cardFolder() const {
        const std::string group = EncFileManagement::kAppGroupIdentifier;
        const fs::path documents = root / "device" / "AppGroup" / group / "Library" / "Caches" / "FileContextDefault" /
                                   "RootUserDocument";
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(documents, error))
            if (entry.is_directory() && entry.path().filename().string().starts_with("c_")) return entry.path().string();
        return (documents / "none").string();
    }

    bool ready = false;

private:
    static bool addWebLogins(const std::shared_ptr<CategoryInteractionController>& category, int count) {
        if (count == 0) return true;
        auto templateIC = ItemInterationController::initWithItem(
            ContextManagement::sharedInstance()->itemInContextWithItemID(
                *ContextManagement::sharedInstance()->availableConfigContext(), kWebLoginTemplate));
        std::vector<std::shared_ptr<ItemInterationController>> logins;
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            auto item = ItemInterationController::createNewItemInterationControllerIntoCatIC(category, templateIC);
            if (!item) return false;
            item->setTitle("Account " + n);
            item->setValueForFieldName("user" + n + "@example.org", "Username");
            item->setValueForFieldName("pw-" + n + "-Tr0ub4dor&3", "Password");
            item->setValueForFieldName("https://site" + n + ".example.org/login", "Url");
            logins.push_back(item);
        }
        ItemBatchCommit::Result result;
        return ItemBatchCommit::commitItems(logins, true, &result) && copyFirstCard(logins);
    }

    // The logins look alike: the first one's card is drawn and copied to the
    // others, so that the vault is made in seconds rather than many minutes.
    static bool copyFirstCard(const std::vector<std::shared_ptr<ItemInterationController>>& logins) {
        ThumbnailCardManager::generateThumbnailAndOtherCacheForItemInteractionController(logins.front());
        const auto card = logins.front()->urlForFileType(FileTypeThumbnailCardSpringBoard);
        if (!card || !fs::exists(*card)) return false;
        std::error_code error;
        for (size_t i = 1; i < logins.size() && !error; ++i) {
            const auto copy = logins[i]->urlForFileType(FileTypeThumbnailCardSpringBoard);
            if (!copy) return false;
            fs::create_directories(copy->parent_path(), error);
            if (!error) fs::copy_file(*card, *copy, fs::copy_options::overwrite_existing, error);
        }
        return !error;
    }
};

std::string appProgram() {
    const char* other = std::getenv("KESTRIN_BENCH_APP");
    return other && *other ? other : KESTRIN_PROGRAM;
}

// The vaults, each made once for the whole run when first asked for. An
// installation in use was last written a while ago: a start trusts the file
// times of stores written more than a moment ago to tell that the extension's
// shared file is up to date, and rewrites that file otherwise. A vault just
// made is left to age past that moment before it is measured, so that every
// measured start finds it in the same state.
const InstalledVault& vaultOf(int items) {
    static std::map<int, std::unique_ptr<InstalledVault>> vaults;
    auto& vault = vaults[items];
    if (!vault) {
        vault = std::make_unique<InstalledVault>(items);
        std::this_thread::sleep_for(std::chrono::seconds(ExtensionSharedFileStamp::kRecentSeconds + 1));
    }
    return *vault;
}

// The floor's store of 10,000 items, each with its card (an unlock looks them up), made once.
const bench::BenchDeviceFolder* floorStore() {
    static bench::BenchDeviceFolder folder("process-floor-");
    static const bool made =
        runProcess({KESTRIN_FLOOR_ADD_ITEM, "prepare", folder.root.string(), std::to_string(kVaultItems), "cards"},
                   {}) >= 0;
    return made ? &folder : nullptr;
}

void BM_StartOpeningNothing(benchmark::State& state) {
    const auto& vault = vaultOf(static_cast<int>(state.range(1)));
    if (!vault.ready) {
        state.SkipWithError("the vault could not be made");
        return;
    }
    // The second floor loads and calls into the libraries such a start uses;
    // the third also does the work such a start must do on the same device
    // (floor_start_door.c): its run recorded durably, the settings read, the
    // stores opened, the door's texts laid out; the fourth also starts the
    // log, reads the extension's shared settings, decodes the door's blurred
    // background and lays out the bars of the interface behind the door.
    // An installation in use has shown its door before and keeps its blurred
    // background: the first start blurs it and writes it on a background
    // queue, which a start that ends at once may not finish.
    for (int start = 0; start < 10 && !fs::exists(vault.doorBackground()); ++start) {
        if (runProcess({appProgram()}, vault.environment()) < 0) break;
    }
    if (!fs::exists(vault.doorBackground())) {
        state.SkipWithError("the door's background was not cached");
        return;
    }
    const std::string device = (vault.root / "device").string();
    measureBesideFloors(state, [&] { return runProcess({appProgram()}, vault.environment()); },
                        {{"", [] { return runProcess({KESTRIN_FLOOR_START}, {}); }},
                         {"libraries", [] { return runProcess({KESTRIN_FLOOR_START_LIBRARIES}, {}); }},
                         {"door", [&] { return runProcess({KESTRIN_FLOOR_START_DOOR, device}, {}); }},
                         {"shown_door", [&] { return runProcess({KESTRIN_FLOOR_START_DOOR, device, "shown"}, {}); }}});
}
// Arguments: the alternated pairs, the web logins in the vault.
BENCHMARK(BM_StartOpeningNothing)
    ->Args({9, 0})
    ->Args({9, kVaultItems})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_AddOneItemToVault(benchmark::State& state) {
    const auto& vault = vaultOf(kVaultItems);
    const auto* floor = floorStore();
    if (!vault.ready || !floor) {
        state.SkipWithError("the vault or the floor's store could not be made");
        return;
    }
    // The first floor adds the item. The "shown" floor is the whole run of
    // a person adding it, in one process as the app runs it: the door shown
    // on the same device (floor_start_door.c "shown"), then, with the one key
    // derivation, the list the vault opens on (every title opened and sorted,
    // the first screen's values opened) and the item added. The "edited"
    // floor also does what the editor and the save show and keep: the login
    // the new item is prefilled with (every login value opened and counted)
    // and the item's cards drawn and written (floor_cards.h). Only the last
    // floor, "quit", rewrites the extension's shared file: it is due when the
    // app goes to the background or ends, not at an add, and the run ends the
    // app, which writes it then.
    const std::string device = (vault.root / "device").string();
    measureBesideFloors(
        state, [&] { return runProcess({appProgram(), "--script", vault.script()}, vault.environment()); },
        {{"", [&] { return runProcess({KESTRIN_FLOOR_ADD_ITEM, "add", floor->root.string()}, {}); }},
         {"shown",
          [&] {
              return runProcess({KESTRIN_FLOOR_EDIT_ITEM, "shown-list-add", floor->root.string(), device}, {});
          }},
         {"edited",
          [&] {
              return runProcess({KESTRIN_FLOOR_EDIT_ITEM, "shown-edit-add", floor->root.string(), device}, {});
          }},
         {"quit", [&] {
              return runProcess({KESTRIN_FLOOR_EDIT_ITEM, "shown-edit-add-export", floor->root.string(), device}, {});
          }}});
}
BENCHMARK(BM_AddOneItemToVault)->Arg(9)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor's stores of `items` items for the list and search, each made once.
const bench::BenchDeviceFolder* listFloorStore(int items) {
    static std::map<int, std::unique_ptr<bench::BenchDeviceFolder>> folders;
    static std::map<int, bool> made;
    auto& folder = folders[items];
    if (!folder) {
        folder = std::make_unique<bench::BenchDeviceFolder>("process-list-floor-");
        made[items] = runProcess({KESTRIN_FLOOR_ADD_ITEM, "prepare", folder->root.string(), std::to_string(items)},
                                 {}) >= 0;
    }
    return made[items] ? folder.get() : nullptr;
}

void BM_OpenListSearch(benchmark::State& state) {
    const int items = static_cast<int>(state.range(1));
    const auto& vault = vaultOf(items);
    const auto* floor = listFloorStore(items);
    if (!vault.ready || !floor) {
        state.SkipWithError("the vault or the floor's store could not be made");
        return;
    }
    // The first floor searches the titles only; the "values" floor, the least
    // a search of the stored format asks, also opens every field value once
    // for the term; the full floor makes the searches the list makes as the
    // term is typed, each opening every title and field value. The "format"
    // floor is the "values" one, then what the app's store format adds: every
    // column of the vault's own item rows and the field rows a search reads
    // stepped; the "cards" floor also looks up each item's card, as an unlock
    // looks for the cards it must draw.
    const std::string folder = floor->root.string();
    const std::string store = vault.itemStore();
    const std::string cards = vault.cardFolder();
    measureBesideFloors(
        state, [&] { return runProcess({appProgram(), "--script", vault.listSearchScript()}, vault.environment()); },
        {{"", [&] { return runProcess({KESTRIN_FLOOR_LIST_SEARCH, folder, kListSearchTerm}, {}); }},
         {"values", [&] { return runProcess({KESTRIN_FLOOR_LIST_SEARCH, folder, kListSearchTerm, "values"}, {}); }},
         {"format",
          [&] { return runProcess({KESTRIN_FLOOR_LIST_SEARCH, folder, kListSearchTerm, "format", store}, {}); }},
         {"cards",
          [&] {
              return runProcess({KESTRIN_FLOOR_LIST_SEARCH, folder, kListSearchTerm, "format", store, cards}, {});
          }},
         {"full", [&] { return runProcess({KESTRIN_FLOOR_LIST_SEARCH, folder, kListSearchTerm, "fields"}, {}); }}});
    // The whole run's cost per item, to compare the sizes with one another.
    if (const auto ms = state.counters.find("ms"); ms != state.counters.end())
        state.counters["us_per_item"] = ms->second.value * 1e3 / items;
}
// Arguments: the alternated rounds, the web logins in the vault.
BENCHMARK(BM_OpenListSearch)
    ->Args({7, kVaultItems / 10})
    ->Args({7, kVaultItems})
    ->Args({7, 10 * kVaultItems})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrin

BENCHMARK_MAIN();
