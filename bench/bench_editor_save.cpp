// Saving one new web login through the item editor's save (title, fields in
// their order, the last login remembered, the commit with its change
// notification, then "itemMustBeVisible") into a vault of 10,000 web logins,
// beside the floor: the same item made from its template and committed
// through the bare item model. The two run in turn, ten saves a round; the
// report gives each one's median time per save and the median of the
// per-round ratios ("x_floor").
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchAlternated.h"
#include "bench/BenchFloors.h"
#include "bench/BenchVaultDevice.h"
#include "items/CategoryInteractionController.h"
#include "items/ItemBatchCommit.h"
#include "items/ItemInterationController.h"
#include "store/ContextManagement.h"
#include "ui/edit/ItemEditRow.h"
#include "ui/edit/ItemEditSave.h"

namespace {

using namespace kestrin;

constexpr int kVaultItems = 10000;
constexpr const char* kWebLoginTemplate = "607829D8-6B70-45E2-9E25-6C4CFEC31114";

// The vault of 10,000 web logins, made once for the whole run.
struct FilledVault {
    FilledVault() : device("editor-save", {"BENCH"}) {
        auto items = device.makeWebLogins(kVaultItems, 0);
        ItemBatchCommit::Result result;
        filled = ItemBatchCommit::commitItems(items, false, &result);
        category = device.categories().front();
        templateIC = ItemInterationController::initWithItem(ContextManagement::sharedInstance()->itemInContextWithItemID(
            *ContextManagement::sharedInstance()->availableConfigContext(), kWebLoginTemplate));
    }
    bench::BenchVaultDevice device;
    bool filled = false;
    std::shared_ptr<CategoryInteractionController> category;
    std::shared_ptr<ItemInterationController> templateIC;
};

FilledVault& vault() {
    static FilledVault shared;
    return shared;
}

struct Value {
    const char* fieldName;
    const char* type;
    std::string text;
};

std::vector<Value> valuesOf(long n) {
    const std::string s = std::to_string(n);
    return {{"Username", "UserName", "new" + s + "@example.org"},
            {"Password", "Password", "Gen-" + s + "-xQ7!pL"},
            {"Url", "URL", "https://new" + s + ".example.org/login"},
            {"addNote", "Long String", "Saved from the editor " + s}};
}

// The filled vault, or none after the run is told why it is skipped.
FilledVault* readyVault(benchmark::State& state) {
    auto& v = vault();
    if (v.filled && v.templateIC) return &v;
    state.SkipWithError("the vault could not be filled");
    return nullptr;
}

// The floor's round: `saves` items made from the template and committed
// through the bare item model; its seconds, or a negative number when a
// commit failed.
double itemModelCommits(FilledVault& v, long& n, int saves) {
    double seconds = 0.0;
    for (int i = 0; i < saves; ++i) {
        const auto values = valuesOf(++n);
        const auto start = std::chrono::steady_clock::now();
        auto item = ItemInterationController::createNewItemInterationControllerIntoCatIC(v.category, v.templateIC);
        bool ok = item && item->setTitle(std::string("Floor ") + std::to_string(n));
        for (const auto& value : values) ok = ok && item->setValueForFieldName(value.text, value.fieldName);
        ok = ok && item->commitChangesWithChangeNotification(true);
        seconds += bench::BenchFloors::since(start);
        if (!ok) return -1;
    }
    return seconds;
}

// The measure's round: `saves` items saved through the editor's save; its
// seconds, or a negative number when a save failed.
double editorSaves(FilledVault& v, long& n, int saves) {
    double seconds = 0.0;
    for (int i = 0; i < saves; ++i) {
        ++n;
        ItemEditSave::Input input;
        input.templateIC = v.templateIC;
        input.selectedCatIC = v.category;
        input.mainTitle = "Editor " + std::to_string(n);
        long tag = 1;
        for (const auto& value : valuesOf(n)) {
            ItemEditRow row;
            row.text = value.text;
            row.tag = tag++;
            row.type = value.type;
            row.fieldName = value.fieldName;
            row.localizedFieldName = value.fieldName;
            input.mainFields.push_back(row);
        }
        const auto start = std::chrono::steady_clock::now();
        auto saved = ItemEditSave::saveCurrentItemIC(input);
        seconds += bench::BenchFloors::since(start);
        if (!saved) return -1;
    }
    return seconds;
}

// Saves made through the editor and through the bare item model, in turn:
// each round makes `kSavesPerRound` of each.
constexpr int kSavesPerRound = 10;

void BM_EditorSaveNewItemBesideFloor(benchmark::State& state) {
    FilledVault* ready = readyVault(state);
    if (!ready) return;
    long floorN = 0, editorN = 0;
    bool floorOK = true, editorOK = true;
    for (auto _ : state) {
        auto figures = bench::BenchAlternated::run(
            static_cast<int>(state.range(0)),
            [&] {
                const double seconds = itemModelCommits(*ready, floorN, kSavesPerRound);
                floorOK = floorOK && seconds > 0;
                return seconds;
            },
            [&] {
                const double seconds = editorSaves(*ready, editorN, kSavesPerRound);
                editorOK = editorOK && seconds > 0;
                return seconds;
            });
        // Per save, as the rows of one round are.
        figures.floorSeconds /= kSavesPerRound;
        figures.measureSeconds /= kSavesPerRound;
        bench::BenchAlternated::report(state, figures);
    }
    state.counters["saves_per_round"] = kSavesPerRound;
    if (!floorOK) state.SkipWithError("the commit failed");
    if (!editorOK) state.SkipWithError("the save failed");
}
BENCHMARK(BM_EditorSaveNewItemBesideFloor)
    ->Arg(21)
    ->ArgName("rounds")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
