// The item model over a real local store and the seeded configuration store:
// 10,000 web-login items made from their template with 8 fields each
// (username, password, address, note and four custom fields), each committed
// to the database as the editor commits it, then every title and password
// read back decrypted by fresh controllers.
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
        std::string pattern = (fs::temp_directory_path() / "kestrin-bench-items-XXXXXX").string();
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
            for (int f = 1; f <= 4; ++f)
                item->setValueForFieldName("custom value " + std::to_string(f) + " of " + n,
                                           "custom_Field " + std::to_string(f));
            committed += item->commitChangesWithChangeNotification(false);
        }
        return committed;
    }
};

void BM_CreateAndCommitItems(benchmark::State& state) {
    int committed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto device = std::make_unique<BenchDevice>();
        state.ResumeTiming();
        committed = device->createItems();
        state.PauseTiming();
        device.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = committed;
    state.counters["items_per_s"] = benchmark::Counter(committed, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_RSS_MiB"] = static_cast<double>(peakResidentKiB()) / 1024.0;
}
BENCHMARK(BM_CreateAndCommitItems)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReadTitlesAndPasswords(benchmark::State& state) {
    BenchDevice device;
    if (device.createItems() != kItems) state.SkipWithError("not every item was committed");
    // Read from a store opened afresh, as after a launch.
    ContextManagement::resetSharedInstance();
    ContextManagement::sharedInstance()->startAllDB();
    auto store = ContextManagement::sharedInstance()->availableDefaultContext();
    size_t bytes = 0;
    size_t read = 0;
    for (auto _ : state) {
        auto items = ContextManagement::sharedInstance()->itemInContext(*store, nullptr, std::nullopt);
        bytes = 0;
        read = 0;
        for (const auto& record : *items) {
            auto item = ItemInterationController::initWithItem(record);
            auto title = item->title();
            auto password = item->getValueForFieldName("Password");
            if (title && password) ++read;
            bytes += title.value_or("").size() + password.value_or("").size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    if (read != static_cast<size_t>(kItems)) state.SkipWithError("not every item read back");
    state.counters["items"] = static_cast<double>(read);
    state.counters["items_per_s"] =
        benchmark::Counter(static_cast<double>(read), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_RSS_MiB"] = static_cast<double>(peakResidentKiB()) / 1024.0;
}
BENCHMARK(BM_ReadTitlesAndPasswords)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
