// Opening a vault and searching it: 10,000 web-login items with 10 encrypted
// fields each (username, password, address, note and six custom fields) are
// made once; each iteration then opens the vault as after a launch (stores,
// key file, master-key derivation, data key) and searches every item of the
// "All" view for a plain word over titles and field values, then with a
// "kind:" filter.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "items/CategoryInteractionController.h"
#include "items/ItemInterationController.h"
#include "items/SearchManager.h"
#include "items/templates/ITEM+previewIC.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSUserDefaults.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ITEM.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrin;

constexpr int kItems = 10000;
constexpr int kCategories = 20;
constexpr const char* kWebLoginTemplate = "607829D8-6B70-45E2-9E25-6C4CFEC31114";

std::string categoryID(int index) { return "CATEGORY-" + std::to_string(index); }

long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A fresh device: the stores open as at launch, the vault unlocked with this
// device's data key, kCategories empty categories. Removed when dropped.
struct BenchDevice {
    fs::path root;
    std::shared_ptr<ContextObject> local;

    BenchDevice() {
        std::string pattern = (fs::temp_directory_path() / "kestrin-bench-search-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        platform::DeviceFolder::setHome(root / "device");
        platform::DeviceFolder::setCloud(root / "cloud");
        platform::NSUserDefaults::resetSharedInstances();
        platform::MainRunLoop::makeCurrentThreadMain();
        ContextManagement::resetSharedInstance();
        platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value("FourDigitController"),
                                                                    "PASSWORD_TYPE");
        ContextManagement::sharedInstance()->startAllDB();
        local = ContextManagement::sharedInstance()->availableDefaultContext();
        local->loadContextMasterKeyInMemoryWithUserPassword(std::string("2468"));
        auto keys = std::make_shared<DataKeyFactory::KeyMap>();
        keys->emplace(CryptoHelper::getDeviceID(), SecureBytes::fromString("0123456789abcdef0123456789ABCDEF"));
        DataKeyFactory::sharedInstance()->setAvailableKeys(keys);
        for (int c = 0; c < kCategories; ++c) {
            auto category = std::dynamic_pointer_cast<CATEGORY>(
                local->moc()->insertNewObjectForEntityForName(CATEGORY::kEntityName));
            category->setcategoryId(categoryID(c));
            category->setORDER(c);
        }
        local->moc()->save();
    }
    ~BenchDevice() {
        local.reset();
        ContextManagement::resetSharedInstance();
        DataKeyFactory::sharedInstance()->removeDataKeyFromMemory();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    std::vector<std::shared_ptr<CategoryInteractionController>> categories() const {
        std::vector<std::shared_ptr<CategoryInteractionController>> out;
        for (const auto& record : local->catICs())
            out.push_back(CategoryInteractionController::CategoryInteractionControllerWithCat(record));
        return out;
    }

    // Makes and commits kItems items; answers how many commits succeeded.
    int createItems() const {
        auto templateIC =
            ItemInterationController::initWithItem(ContextManagement::sharedInstance()->itemInContextWithItemID(
                *ContextManagement::sharedInstance()->availableConfigContext(), kWebLoginTemplate));
        auto cats = categories();
        int committed = 0;
        for (int i = 0; i < kItems; ++i) {
            const std::string n = std::to_string(i);
            auto item =
                ItemInterationController::createNewItemInterationControllerIntoCatIC(cats[i % kCategories], templateIC);
            if (!item) continue;
            item->setTitle("Account " + n);
            item->setValueForFieldName("user" + n + "@example.org", "Username");
            item->setValueForFieldName("pw-" + n + "-Tr0ub4dor&3", "Password");
            item->setValueForFieldName("https://site" + n + ".example.org/login", "Url");
            item->setValueForFieldName("Note of account " + n, "addNote");
            for (int f = 1; f <= 6; ++f)
                item->setValueForFieldName("custom value " + std::to_string(f) + " of " + n,
                                           "custom_Field " + std::to_string(f));
            committed += item->commitChangesWithChangeNotification(false);
        }
        return committed;
    }
};

size_t search(const std::string& text, const SearchManager::ItemICs& items) {
    size_t found = 0;
    static int caller;
    SearchManager::sharedInstance()->newSearchWithTermInFullresultFromIdRefreshUI(
        text, items, &caller, [&found](auto result) { found = result ? result->size() : 0; });
    return found;
}

void BM_OpenAndSearch(benchmark::State& state) {
    BenchDevice device;
    if (device.createItems() != kItems) state.SkipWithError("not every item was committed");
    size_t plain = 0, kind = 0;
    for (auto _ : state) {
        // Open as after a launch: the stores, the key file and the key derivation.
        ContextManagement::resetSharedInstance();
        ContextManagement::sharedInstance()->startAllDB();
        auto store = ContextManagement::sharedInstance()->availableDefaultContext();
        store->loadContextMasterKeyInMemoryWithUserPassword(std::string("2468"));
        auto all = CategoryInteractionController::CategoryInteractionControllerSmartView(
                       CategoryInteractionController::kAllCards)
                       ->itemICInCategory();
        plain = search("example", all);
        kind = search("kind:pdf", all);
    }
    if (plain != static_cast<size_t>(kItems)) state.SkipWithError("the plain word did not find every item");
    state.counters["items"] = static_cast<double>(kItems);
    state.counters["plain_hits"] = static_cast<double>(plain);
    state.counters["kind_hits"] = static_cast<double>(kind);
    state.counters["peak_RSS_MiB"] = static_cast<double>(peakResidentKiB()) / 1024.0;
}
BENCHMARK(BM_OpenAndSearch)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SearchPlainWordOnly(benchmark::State& state) {
    BenchDevice device;
    if (device.createItems() != kItems) state.SkipWithError("not every item was committed");
    auto all = CategoryInteractionController::CategoryInteractionControllerSmartView(
                   CategoryInteractionController::kAllCards)
                   ->itemICInCategory();
    for (auto _ : state) benchmark::DoNotOptimize(search("example", all));
}
BENCHMARK(BM_SearchPlainWordOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
