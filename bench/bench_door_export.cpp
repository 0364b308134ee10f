// The door's work around a lock, the export half (the unlock is bench_door). The shared-file export: 10,000 web logins
// written for the action extension. Its floor, measured first in the same run,
// is building the extension's dictionary of those logins plus one atomic
// write of the same file; the export is printed as a multiple of it
// ("x_floor").
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/BenchVaultDevice.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/KeyFile.h"
#include "crypto/MasterKeyManagement.h"
#include "items/ExtensionItems.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "shell/ExtensionSharedGroupManager.h"
#include "store/Vault.h"

namespace kestrin {
namespace {

constexpr int kLogins = 10000;
double exportFloorSeconds = 0.0;

// A vault of 10,000 web logins whose main key file names this device.
class ExportDevice : public bench::BenchVaultDevice {
public:
    ExportDevice() : bench::BenchVaultDevice("door-export", bench::numberedCategories(4)) {
        committed = createWebLogins(kLogins, 0);
        auto key = MasterKeyManagement::generateKeyDataWithPassword(std::string("2468"),
                                                                                    std::string("FourDigitController"));
        keyFileSaved = key && Vault::app()->dataKeys()->saveDataKeysWithMasterKey(
                                  key->span(), DataKeyFactory::mainKeyFilePath(), nullptr);
    }
    bool ready() const { return committed == kLogins && keyFileSaved; }

    int committed = 0;
    bool keyFileSaved = false;
};

// Made once for both cases (the floor runs first); the export case lets it go.
std::unique_ptr<ExportDevice>& heldDevice() {
    static std::unique_ptr<ExportDevice> held;
    return held;
}

ExportDevice& device() {
    if (!heldDevice()) heldDevice() = std::make_unique<ExportDevice>();
    return *heldDevice();
}

void BM_FloorExtensionDictionaryAndOneAtomicWrite(benchmark::State& state) {
    if (!device().ready()) return state.SkipWithError("the vault could not be made");
    const auto path = ExtensionSharedGroupManager::dataURLInSharedContext();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        platform::Value::Dictionary root;
        root.emplace("keys", platform::Value(*KeyFile::readDictionary(DataKeyFactory::mainKeyFilePath())));
        root.emplace("items", ExtensionItems::getExtensionAllItemsDictionary());
        const bool written = platform::NSFileManager::writeAtomically(
            path, platform::PropertyList::write(platform::Value(std::move(root)), platform::PropertyList::Format::XML));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!written) return state.SkipWithError("the file could not be written");
    }
    exportFloorSeconds = seconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FloorExtensionDictionaryAndOneAtomicWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ExportSharedFileOf10000WebLogins(benchmark::State& state) {
    if (!device().ready()) return state.SkipWithError("the vault could not be made");
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool exported = ExtensionSharedGroupManager::exportAllItemsDictionaryForExtension();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!exported) return state.SkipWithError("the export failed");
    }
    if (exportFloorSeconds > 0)
        state.counters["x_floor"] = seconds / static_cast<double>(state.iterations()) / exportFloorSeconds;
    heldDevice().reset();
}
BENCHMARK(BM_ExportSharedFileOf10000WebLogins)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace kestrin

BENCHMARK_MAIN();
