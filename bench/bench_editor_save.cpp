// Saving one new web login through the item editor's save (title, fields in
// their order, the last login remembered, the commit with its change
// notification, then "itemMustBeVisible") into a vault of 10,000 web logins,
// beside the floor: the same item made from its template and committed
// through the bare item model. The floor runs first in the same run; the
// editor's save prints its time as a multiple of it ("x_floor", over the
// median of the floor's repetitions).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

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

constexpr const char* kFloor = "item model commit";

// The filled vault, or none after the run is told why it is skipped.
FilledVault* readyVault(benchmark::State& state) {
    auto& v = vault();
    if (v.filled && v.templateIC) return &v;
    state.SkipWithError("the vault could not be filled");
    return nullptr;
}

void BM_FloorItemModelCommit(benchmark::State& state) {
    FilledVault* ready = readyVault(state);
    if (!ready) return;
    auto& v = *ready;
    long n = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto values = valuesOf(++n);
        const auto start = std::chrono::steady_clock::now();
        auto item = ItemInterationController::createNewItemInterationControllerIntoCatIC(v.category, v.templateIC);
        bool ok = item && item->setTitle(std::string("Floor ") + std::to_string(n));
        for (const auto& value : values) ok = ok && item->setValueForFieldName(value.text, value.fieldName);
        ok = ok && item->commitChangesWithChangeNotification(true);
        seconds += bench::BenchFloors::since(start);
        if (!ok) state.SkipWithError("the commit failed");
    }
    const double perSave = n > 0 ? seconds / static_cast<double>(n) : 0.0;
    bench::BenchFloors::record(kFloor, perSave);
    state.counters["ms_per_save"] = perSave * 1000.0;
}
BENCHMARK(BM_FloorItemModelCommit)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_EditorSaveNewItem(benchmark::State& state) {
    FilledVault* ready = readyVault(state);
    if (!ready) return;
    auto& v = *ready;
    long n = 0;
    double seconds = 0.0;
    for (auto _ : state) {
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
        if (!saved) state.SkipWithError("the save failed");
    }
    const double perSave = n > 0 ? seconds / static_cast<double>(n) : 0.0;
    state.counters["ms_per_save"] = perSave * 1000.0;
    if (const double floor = bench::BenchFloors::median(kFloor); floor > 0.0)
        state.counters["x_floor"] = perSave / floor;
}
BENCHMARK(BM_EditorSaveNewItem)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
