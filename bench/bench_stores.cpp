// The store registry's queries on a store of 10,000 items: opening it (the
// stack built and registered as at launch), "All items" sorted as the list
// shows them, the item count of one category and the favourites.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/BenchDeviceFolder.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ContextObjectFactory.h"
#include "store/ITEM.h"

namespace {

using namespace kestrin;

// The store is filled and saved once, by the first call to vault(), and the registry is then reset
// so that the benchmarks do not work on the stack that created the objects. Each benchmark calls
// vault() before its loop, opens the local store and queries it through the shared registry. Each
// one resets the registry at its end, so the next starts by opening the store again.
constexpr int kItems = 10000;
constexpr int kCategories = 20;

// The items and the count's predicate both take their category id from here, so the two always
// match.
std::string categoryID(int index) { return "CATEGORY-" + std::to_string(index); }

// A device whose local store holds kItems items in kCategories categories,
// one in seven a favourite; removed when the program ends.
struct BenchVault : bench::BenchDeviceFolder {
    BenchVault() : BenchDeviceFolder("") {
        std::shared_ptr<ContextObject> store;
        ContextObjectFactory::fileContextDefault([&](auto opened) { store = opened; });
        auto context = store->moc();
        for (int c = 0; c < kCategories; ++c) {
            auto category =
                std::dynamic_pointer_cast<CATEGORY>(context->insertNewObjectForEntityForName(CATEGORY::kEntityName));
            category->setcategoryId(categoryID(c));
            category->setORDER(c);
        }
        for (int i = 0; i < kItems; ++i) {
            auto item = std::dynamic_pointer_cast<ITEM>(context->insertNewObjectForEntityForName(ITEM::kEntityName));
            item->setITEM_ID("ITEM-" + std::to_string(i));
            // Items go round the categories in turn, 500 to each; item 23 lands in CATEGORY-3.
            item->setCAT_NAME(categoryID(i % kCategories));
            // 7919 shares no factor with 10,000, so each order from 0 to 9,999 occurs once but out
            // of insertion order: items 1 and 2 get 7919 and 5838. The sort thus has real work to
            // do.
            item->setALL_ORDER((i * 7919) % kItems);
            item->setSTATUS(1);
            // Indices 0, 7, 14 up to 9,996 make 1,429 favourites.
            if (i % 7 == 0) item->setIS_FAVORITE(std::string("Y"));
        }
        // The save must come before the reset, since the benchmarks see only what a newly opened
        // stack reads back.
        context->save();
        ContextManagement::resetSharedInstance();
    }
    ~BenchVault() { ContextManagement::resetSharedInstance(); }
};

BenchVault& vault() {
    static BenchVault instance;
    return instance;
}

// The store is returned straight after the call, so this relies on the callback having run by
// then.
std::shared_ptr<ContextObject> openLocal() {
    std::shared_ptr<ContextObject> store;
    ContextObjectFactory::fileContextDefault([&](auto opened) { store = opened; });
    return store;
}

void BM_OpenStore(benchmark::State& state) {
    vault();
    for (auto _ : state) {
        // The reset makes each round build the stack anew instead of finding it registered; its
        // own cost is part of the time.
        ContextManagement::resetSharedInstance();
        auto store = openLocal();
        benchmark::DoNotOptimize(store);
    }
    ContextManagement::resetSharedInstance();
}
BENCHMARK(BM_OpenStore)->Unit(benchmark::kMillisecond);

void BM_AllItemsSorted(benchmark::State& state) {
    vault();
    auto store = openLocal();
    auto registry = ContextManagement::sharedInstance();
    for (auto _ : state) {
        // A null predicate filters nothing, so all 10,000 items are fetched, in ascending order.
        auto items = registry->itemInContext(*store, nullptr, platform::NSSortDescriptor("ALL_ORDER", true));
        benchmark::DoNotOptimize(items);
    }
    ContextManagement::resetSharedInstance();
}
BENCHMARK(BM_AllItemsSorted)->Unit(benchmark::kMillisecond);

void BM_CategoryCount(benchmark::State& state) {
    vault();
    auto store = openLocal();
    auto registry = ContextManagement::sharedInstance();
    auto predicate = platform::NSPredicate::predicateWithFormat("CAT_NAME == %@", {categoryID(3)});
    for (auto _ : state) benchmark::DoNotOptimize(registry->itemCountInContext(*store, predicate));
    ContextManagement::resetSharedInstance();
}
BENCHMARK(BM_CategoryCount)->Unit(benchmark::kMicrosecond);

void BM_Favourites(benchmark::State& state) {
    vault();
    // The result is dropped on purpose: the queries below reach the store through the registry.
    openLocal();
    auto registry = ContextManagement::sharedInstance();
    auto predicate = platform::NSPredicate::predicateWithFormat("IS_FAVORITE == %@", {std::string("Y")});
    // Each round is one count and one sorted fetch, so the time reported is their sum.
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry->itemCountInUserAvailableContextWithPredicate(predicate));
        auto favourites = registry->itemInContext(*registry->availableDefaultContext(), predicate,
                                                  platform::NSSortDescriptor("FAV_ORDER", true));
        benchmark::DoNotOptimize(favourites);
    }
    ContextManagement::resetSharedInstance();
}
BENCHMARK(BM_Favourites)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
