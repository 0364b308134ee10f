// Browsing "All items" on a vault of 10,000 web logins (20 categories, two
// custom fields each), through the real screens: the item container from the
// main storyboard over the "All" view, in a key window of the UI stand-in on a
// phone, driven as a person would.
//
// - BM_ListStep: the search benchmark's list step, the reference: the "All"
//   view's item list made on the open vault (itemICInCategory), its records
//   read, no item's controller made.
// - BM_OpenAllItemsList: the container opened in a list mode until the first
//   screen of rows is configured.
// - BM_SwitchListMode: on the open container, the display mode switched
//   between the alphabetical and the historical list (new sections, a new
//   child) until the first screen of rows is configured again.
// - BM_OpenAllItemsCards: the container opened in a card mode until the
//   first screen of cards is laid out with their pictures decoded.
// - BM_ScrollCardsScreenful: the card grid scrolled from top to bottom a
//   screen height at a time, each screenful ready when its cards' pictures
//   are decoded. One iteration is one pass; screenful_ms is the time per
//   screenful.
// - BM_DecodeScreenfulFloor: the floor of that: the cached pictures of the
//   cards each step brings on screen only decrypted and decoded, nothing
//   else, over the same pass.
// Each pass of either starts from the same state (startPass), whatever ran
// before it.
// - BM_RawItemRowsFloor: the floor of the list: every item row read with the
//   bare SQLite API.
// The browse figures print their ratio to the list step (x_list_step) and the
// scroll its ratio to the decode floor (x_decode_floor: the median of the
// floor's repetitions in the same run; run the floor with the scroll), also
// in processor time (x_decode_floor_cpu), which a busy machine disturbs less. Usage: bench_browse [ITEMS] [benchmark options]
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchVaultDevice.h"
#include "crypto/DataKeyFactory.h"
#include "items/CategoryInteractionController.h"
#include "items/ItemBatchCommit.h"
#include "items/ItemICList.h"
#include "items/ItemInterationController.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/Clock.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewAnimationTiming.h"
#include "platform/uikit/UIWindow.h"
#include "store/AuthenticationManagement.h"
#include "store/NSURL+file_structure.h"
#include "store/Vault.h"
#include "store/ZMFileType.h"
#include "ui/browse/BrowseStoryboards.h"
#include "ui/cards/CardView.h"
#include "ui/browse/DisplayMode.h"
#include "ui/browse/DisplayModeFactory.h"
#include "ui/browse/DisplayModePickerTableViewController.h"
#include "ui/browse/ItemCollectionViewController.h"
#include "ui/browse/ItemListViewController.h"
#include "ui/browse/MultipleItemViewController.h"
#include "ui/browse/ThumbnailCardManager.h"
#include "ui/browse/ThumbnailCollectionViewCell.h"
#include "ui/browse/XibCardLayout.h"
#include "ui/cards/ItemImageRendererUIKit.h"

namespace {

using namespace kestrin;
using Clock = std::chrono::steady_clock;

constexpr int kCategories = 20;
// Items committed per store transaction while the vault is made.
constexpr int kCommitBatch = 1000;

int itemCount = 10000;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The vault, its items' cards drawn as after the first unlock, the browsing
// screens registered, the UI stand-in's animations immediate.
struct BrowseDevice : bench::BenchVaultDevice {
    explicit BrowseDevice(int items) : BenchVaultDevice("browse", bench::numberedCategories(kCategories)) {
        Vault::app()->authentication()->setIsLoggued(true);
        registerItemImages(std::make_shared<XibCardLayout>());
        const auto start = Clock::now();
        // Committed in batches, as an import would: one store transaction per batch.
        for (int made = 0; made < items; made += kCommitBatch) {
            ItemBatchCommit::Result result;
            (void)ItemBatchCommit::commitItems(makeWebLogins(std::min(kCommitBatch, items - made), 2), false, &result);
            committed += static_cast<int>(result.committed.size());
        }
        const double commitSeconds = secondsSince(start);
        // The commit draws each new item's cards; only a card it could not
        // write is drawn again here, as the thumbnail queue would.
        int redrawn = 0;
        for (const auto& item : allItems()) {
            const auto card = item->urlForFileType(FileTypeThumbnailCardSpringBoard);
            std::error_code missing;
            if (card && std::filesystem::exists(*card, missing)) continue;
            ThumbnailCardManager::generateThumbnailAndOtherCacheForItemInteractionController(item);
            ++redrawn;
        }
        std::fprintf(stderr, "bench_browse: %d items committed with their cards in %.1f s, %d cards drawn again in %.1f s\n",
                     committed, commitSeconds, redrawn, secondsSince(start) - commitSeconds);
        platform::Clock::useVirtual();
        platform::UIViewAnimationTiming::setMode(platform::UIViewAnimationTiming::Mode::Immediate);
        BrowseStoryboards::registerStoryboards();
        ItemCollectionViewController::registerStoryboard();
    }
    ~BrowseDevice() {
        platform::MainRunLoop::reset();
        platform::Clock::useReal();
        Vault::app()->authentication()->setIsLoggued(false);
    }
    // The "All" view's list as the vault answers it: the records, each
    // item's controller made when the item is first asked for.
    static ItemICList allItems() {
        return CategoryInteractionController::CategoryInteractionControllerSmartView(
                   CategoryInteractionController::kAllCards)
            ->itemICInCategory();
    }
    int committed = 0;
};

// The device is dropped by main before the process's shared instances go.
std::unique_ptr<BrowseDevice>& sharedDevice() {
    static std::unique_ptr<BrowseDevice> shared;
    return shared;
}
BrowseDevice& device() {
    auto& shared = sharedDevice();
    if (!shared) shared = std::make_unique<BrowseDevice>(itemCount);
    return *shared;
}

// Runs what the main queue holds and what falls due within `seconds` of the virtual clock.
void settle(double seconds = 0) { platform::MainRunLoop::advanceVirtualClock(seconds); }

// "All items" in a navigation controller of a key window.
struct AllItemsScreen {
    explicit AllItemsScreen(const DisplayModeFactory::Mode& mode) {
        DisplayModeFactory::setCurrentDisplayMode(*mode);
        container = std::dynamic_pointer_cast<MultipleItemViewController>(
            platform::UIStoryboard::storyboardWithName("KestrinMainStoryboard")
                ->instantiateViewControllerWithIdentifier(MultipleItemViewController::kStoryboardIdentifier));
        container->setCatIc(CategoryInteractionController::CategoryInteractionControllerSmartView(
            CategoryInteractionController::kAllCards));
        window = std::make_shared<platform::UIWindow>();
        window->setRootViewController(std::make_shared<platform::UINavigationController>(container));
        window->makeKeyAndVisible();
    }
    ~AllItemsScreen() {
        window.reset();
        container.reset();
        settle();
    }
    AllItemsScreen(const AllItemsScreen&) = delete;
    AllItemsScreen& operator=(const AllItemsScreen&) = delete;

    std::shared_ptr<platform::UITableView> table() const {
        auto list = container ? std::dynamic_pointer_cast<ItemListViewController>(container->currentDetailViewController())
                              : nullptr;
        return list ? list->tableView() : nullptr;
    }
    std::shared_ptr<platform::UICollectionView> grid() const {
        auto cards = container ? std::dynamic_pointer_cast<ItemCollectionViewController>(
                                     container->currentDetailViewController())
                               : nullptr;
        return cards ? cards->collectionView() : nullptr;
    }
    // Lays the window out and answers the rows configured on screen.
    size_t firstScreenOfRows() {
        for (int turn = 0; turn < 20; ++turn) {
            settle();
            window->layoutIfNeeded();
            if (auto view = table()) {
                const size_t rows = view->visibleCells().size();
                if (rows > 0) return rows;
            }
            settle(0.05);
        }
        return 0;
    }
    // Lays the window out and answers the cards on screen, their pictures decoded.
    size_t firstScreenOfCards() {
        for (int turn = 0; turn < 20; ++turn) {
            settle();
            window->layoutIfNeeded();
            if (auto view = grid()) {
                const size_t cards = decodedCards(*view);
                if (cards > 0) return cards;
            }
            settle(0.05);
        }
        return 0;
    }
    // The visible cards whose picture has pixels, decoding them.
    static size_t decodedCards(platform::UICollectionView& view) {
        size_t decoded = 0;
        for (const auto& cell : view.visibleCells()) {
            auto card = std::dynamic_pointer_cast<ThumbnailCollectionViewCell>(cell);
            auto image = card && card->cardView() ? card->cardView()->image() : nullptr;
            if (image && image->cgImage()) ++decoded;
        }
        return decoded;
    }

    std::shared_ptr<MultipleItemViewController> container;
    std::shared_ptr<platform::UIWindow> window;
};

// The list step, the reference of the browse figures: seconds per list,
// measured once (the best of five) on the open vault.
double listStepSeconds() {
    static double best = 0;
    if (best > 0) return best;
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        auto items = BrowseDevice::allItems();
        size_t listed = items.size();
        benchmark::DoNotOptimize(listed);
        const double took = secondsSince(start);
        if (best == 0 || took < best) best = took;
    }
    return best;
}

void reportAgainstListStep(benchmark::State& state, double loopSeconds) {
    const double perIteration = loopSeconds / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["list_step_ms"] = listStepSeconds() * 1000;
    state.counters["x_list_step"] = perIteration / listStepSeconds();
}

void BM_ListStep(benchmark::State& state) {
    BrowseDevice& vault = device();
    size_t listed = 0;
    for (auto _ : state) {
        auto items = BrowseDevice::allItems();
        listed = items.size();
        benchmark::DoNotOptimize(listed);
    }
    if (listed != static_cast<size_t>(vault.committed)) state.SkipWithError("the list does not hold every item");
    state.counters["items"] = static_cast<double>(listed);
}

void BM_OpenAllItemsList(benchmark::State& state) {
    device();
    listStepSeconds();
    size_t rows = 0;
    double loop = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto screen = std::make_unique<AllItemsScreen>(DisplayModeFactory::alphabeticalList(true));
        rows = screen->firstScreenOfRows();
        loop += secondsSince(start);
        // Closing the screen is not part of opening it.
        state.PauseTiming();
        screen.reset();
        state.ResumeTiming();
    }
    if (rows == 0) state.SkipWithError("no row was shown");
    state.counters["rows_on_screen"] = static_cast<double>(rows);
    reportAgainstListStep(state, loop);
}

void BM_SwitchListMode(benchmark::State& state) {
    device();
    listStepSeconds();
    AllItemsScreen screen(DisplayModeFactory::alphabeticalList(true));
    if (screen.firstScreenOfRows() == 0) state.SkipWithError("no row was shown");
    auto picker = std::make_shared<DisplayModePickerTableViewController>();
    const DisplayModeFactory::Mode modes[] = {DisplayModeFactory::historicalList(true),
                                              DisplayModeFactory::alphabeticalList(true)};
    size_t turn = 0, rows = 0, sections = 0;
    double loop = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        screen.container->DisplayModePickerControllerDidChangedDisplayMode(*picker, modes[turn++ % 2]);
        rows = screen.firstScreenOfRows();
        loop += secondsSince(start);
        sections = screen.container->dataModel() ? screen.container->dataModel()->sectionCount() : 0;
    }
    if (rows == 0) state.SkipWithError("no row was shown after a switch");
    state.counters["rows_on_screen"] = static_cast<double>(rows);
    state.counters["sections"] = static_cast<double>(sections);
    reportAgainstListStep(state, loop);
}

void BM_OpenAllItemsCards(benchmark::State& state) {
    device();
    listStepSeconds();
    size_t cards = 0;
    double loop = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto screen = std::make_unique<AllItemsScreen>(DisplayModeFactory::alphabeticalList(false));
        cards = screen->firstScreenOfCards();
        loop += secondsSince(start);
        // Closing the screen is not part of opening it.
        state.PauseTiming();
        screen.reset();
        state.ResumeTiming();
    }
    if (cards == 0) state.SkipWithError("no card was shown");
    state.counters["cards_on_screen"] = static_cast<double>(cards);
    reportAgainstListStep(state, loop);
}

// A card picture the grid shows: its cached file and the device it is sealed for.
using CardPicture = std::pair<std::filesystem::path, std::optional<std::string>>;

// One step of the scroll from top to bottom: the grid's offset after it and
// the cards it brings on screen. The cards the screenful before it already
// showed keep their cells and pictures: the step has nothing to do for them.
struct ScrollStep {
    double offset = 0;
    std::vector<CardPicture> incoming;
};

// The grid of "All items" in cards, and the steps of one pass over it from
// the top (already on screen when a pass starts) to the bottom.
struct ScrollRun {
    std::unique_ptr<AllItemsScreen> screen;
    double top = 0;
    std::vector<ScrollStep> steps;
    size_t incomingCards = 0;
};

// Found by scrolling the grid once, a screen height at a time.
std::vector<ScrollStep> scrollStepsOf(AllItemsScreen& screen, double top) {
    std::vector<ScrollStep> steps;
    auto view = screen.grid();
    auto model = screen.container->dataModel();
    if (!view || !model) return steps;
    const double page = view->bounds().size.height;
    const double end = std::max(top, view->contentSize().height + view->contentInset().bottom - page);
    view->setContentOffset({0, top});
    settle();
    auto onScreen = view->indexPathsForVisibleItems();
    for (double y = top; page > 0 && y < end;) {
        y = std::min(y + page, end);
        view->setContentOffset({0, y});
        settle();
        auto shown = view->indexPathsForVisibleItems();
        ScrollStep step;
        step.offset = y;
        for (const auto& path : shown) {
            if (std::find(onScreen.begin(), onScreen.end(), path) != onScreen.end()) continue;
            auto item = model->itemICatIndexPath(path);
            // The grid shows the plain card picture and draws the title over it.
            auto url = item ? item->urlForFileType(FileTypeThumbnailCardSpringBoard) : std::nullopt;
            if (url) step.incoming.emplace_back(*url, item->deviceID());
        }
        steps.push_back(std::move(step));
        onScreen = std::move(shown);
    }
    return steps;
}

ScrollRun& scrollRunStorage() {
    static ScrollRun run;
    return run;
}

ScrollRun& scrollRun() {
    ScrollRun& run = scrollRunStorage();
    if (!run.screen) {
        device();
        run.screen = std::make_unique<AllItemsScreen>(DisplayModeFactory::alphabeticalList(false));
        run.screen->firstScreenOfCards();
        if (auto view = run.screen->grid()) run.top = view->contentOffset().y;
        run.steps = scrollStepsOf(*run.screen, run.top);
        for (const auto& step : run.steps) run.incomingCards += step.incoming.size();
    }
    return run;
}

// The same starting point for every pass, whatever ran before: the grid back
// at the top with its first screenful drawn and decoded, nothing left on the
// main queue, and the memory earlier work freed given back to the system, so
// that no pass finds more or less of it ready for its pictures than another.
void startPass(ScrollRun& run) {
    if (auto view = run.screen->grid()) {
        view->setContentOffset({0, run.top});
        settle();
        AllItemsScreen::decodedCards(*view);
    }
    malloc_trim(0);
}

// The process's minor page faults so far: fresh memory touched for the first time.
long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The processor time the process has used so far, in seconds: on a shared
// machine it tells the work done apart from the time spent waiting for a core.
double processorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// What a pass measures: its real and processor seconds and its page faults.
struct PassCost {
    double seconds = 0;
    double processor = 0;
    long faults = 0;
};

// Seconds per step (real, processor) of the floor's passes in this run, for the scroll's ratios.
std::vector<double>& floorStepSeconds() {
    static std::vector<double> seconds;
    return seconds;
}
std::vector<double>& floorStepProcessorSeconds() {
    static std::vector<double> seconds;
    return seconds;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The counters of a benchmark of passes over the scroll steps.
void reportPasses(benchmark::State& state, const ScrollRun& run, const PassCost& cost) {
    const double steps = static_cast<double>(run.steps.size()) * static_cast<double>(state.iterations());
    state.counters["screenfuls"] = static_cast<double>(run.steps.size());
    state.counters["cards_per_screenful"] = static_cast<double>(run.incomingCards) / static_cast<double>(run.steps.size());
    state.counters["screenful_ms"] = cost.seconds * 1000 / steps;
    state.counters["screenful_cpu_ms"] = cost.processor * 1000 / steps;
    state.counters["faults_per_screenful"] = static_cast<double>(cost.faults) / steps;
}

// Runs `pass` once per iteration, each from startPass, and adds up what it cost.
template <typename Pass>
PassCost measurePasses(benchmark::State& state, ScrollRun& run, Pass pass) {
    PassCost cost;
    for (auto _ : state) {
        state.PauseTiming();
        startPass(run);
        state.ResumeTiming();
        const long faults = minorFaults();
        const double processor = processorSeconds();
        const auto start = Clock::now();
        pass();
        cost.seconds += secondsSince(start);
        cost.processor += processorSeconds() - processor;
        cost.faults += minorFaults() - faults;
    }
    return cost;
}

void BM_DecodeScreenfulFloor(benchmark::State& state) {
    ScrollRun& run = scrollRun();
    if (run.steps.empty()) {
        state.SkipWithError("the grid showed nothing");
        return;
    }
    size_t decoded = 0, cards = 0;
    const PassCost cost = measurePasses(state, run, [&] {
        for (const auto& step : run.steps) {
            for (const auto& [url, deviceID] : step.incoming) {
                auto image =
                    file_structure::imageEncryptedWithDeviceID(url, deviceID, *Vault::app()->dataKeys());
                ++cards;
                if (image && image->cgImage()) ++decoded;
            }
        }
    });
    if (decoded != cards) state.SkipWithError("a cached card did not decode");
    const double steps = static_cast<double>(run.steps.size()) * static_cast<double>(state.iterations());
    floorStepSeconds().push_back(cost.seconds / steps);
    floorStepProcessorSeconds().push_back(cost.processor / steps);
    reportPasses(state, run, cost);
}

void BM_ScrollCardsScreenful(benchmark::State& state) {
    ScrollRun& run = scrollRun();
    auto view = run.screen->grid();
    if (!view || run.steps.empty()) {
        state.SkipWithError("the grid showed nothing");
        return;
    }
    size_t shown = 0, decoded = 0;
    const PassCost cost = measurePasses(state, run, [&] {
        for (const auto& step : run.steps) {
            view->setContentOffset({0, step.offset});
            settle();
            decoded += AllItemsScreen::decodedCards(*view);
            shown += view->visibleCells().size();
        }
    });
    if (decoded < shown) state.SkipWithError("a card on screen had no picture");
    reportPasses(state, run, cost);
    const double steps = static_cast<double>(run.steps.size()) * static_cast<double>(state.iterations());
    if (!floorStepSeconds().empty()) {
        state.counters["x_decode_floor"] = cost.seconds / steps / median(floorStepSeconds());
        state.counters["x_decode_floor_cpu"] = cost.processor / steps / median(floorStepProcessorSeconds());
    }
}

void BM_RawItemRowsFloor(benchmark::State& state) {
    BrowseDevice& vault = device();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(vault.local->dataBasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("the store cannot be opened");
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT * FROM \"ITEM\" WHERE \"CAT_NAME\" IS NOT NULL", -1, &rows, nullptr) != SQLITE_OK) {
        state.SkipWithError("the item rows cannot be read");
        sqlite3_close(db);
        return;
    }
    size_t count = 0, bytes = 0;
    for (auto _ : state) {
        count = 0;
        sqlite3_reset(rows);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            ++count;
            for (int c = 0, n = sqlite3_column_count(rows); c < n; ++c) bytes += static_cast<size_t>(sqlite3_column_bytes(rows, c));
        }
    }
    benchmark::DoNotOptimize(bytes);
    sqlite3_finalize(rows);
    sqlite3_close(db);
    state.counters["rows"] = static_cast<double>(count);
}

}  // namespace

int main(int argc, char** argv) {
    // A first argument that is a whole number is the item count.
    if (argc > 1 && argv[1][0] != '-') {
        const long wanted = std::strtol(argv[1], nullptr, 10);
        if (wanted < 1 || wanted > 100000) {
            std::fprintf(stderr, "bench_browse: the item count must be a whole number from 1 to 100,000\n");
            return 2;
        }
        itemCount = static_cast<int>(wanted);
        for (int i = 1; i + 1 < argc; ++i) argv[i] = argv[i + 1];
        --argc;
    }
    platform::MainRunLoop::makeCurrentThreadMain();
    benchmark::Initialize(&argc, argv);
    const auto unit = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("BM_RawItemRowsFloor", BM_RawItemRowsFloor)->Unit(unit);
    benchmark::RegisterBenchmark("BM_ListStep", BM_ListStep)->Unit(unit);
    benchmark::RegisterBenchmark("BM_OpenAllItemsList", BM_OpenAllItemsList)->Unit(unit);
    benchmark::RegisterBenchmark("BM_SwitchListMode", BM_SwitchListMode)->Unit(unit);
    benchmark::RegisterBenchmark("BM_OpenAllItemsCards", BM_OpenAllItemsCards)->Unit(unit);
    benchmark::RegisterBenchmark("BM_DecodeScreenfulFloor", BM_DecodeScreenfulFloor)->Unit(unit);
    benchmark::RegisterBenchmark("BM_ScrollCardsScreenful", BM_ScrollCardsScreenful)->Unit(unit);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    scrollRunStorage().screen.reset();
    sharedDevice().reset();
    return 0;
}
