// Saving one new web login through the item editor's save (title, fields in
// their order, the last login remembered, the commit with its change
// notification, then "itemMustBeVisible") into a vault of 10,000 web logins,
// beside the floor: the rows and the information file of one new item
// written durably with bare calls (StoredSaveFloor). The two run in turn,
// ten saves a round; the report gives each one's median time per save and
// the median of the per-round ratios ("x_floor").
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchAlternated.h"
#include "bench/BenchFileWorkFloor.h"
#include "bench/BenchFloors.h"
#include "bench/BenchVaultDevice.h"
#include "items/CategoryInteractionController.h"
#include "items/ItemBatchCommit.h"
#include "items/ItemInterationController.h"
#include "store/ContextManagement.h"
#include "store/ZMFileType.h"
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

// The least work one new web login requires of the stored formats, as
// bare calls: its item row and its field value rows inserted in one
// transaction of the store's file (a copy, rollback journal, synchronous
// FULL), each row a copy of the last saved item's (values already sealed:
// the cipher's part of a save is a few blocks), and its folder made with its
// information file (of the same size) written under a temporary name,
// synced, renamed in, the folder and the folder holding it synced. The floor
// was the same save through the bare item model, which the editor's save
// beat: both are that model's commit, so it bounded the editor's own layer
// at about 1x and not the work the formats require.
class StoredSaveFloor {
public:
    explicit StoredSaveFloor(FilledVault& v) : root_(v.device.root / "save-floor"), content_() {
        std::error_code ec;
        std::filesystem::create_directories(root_, ec);
        const auto copy = root_ / "store.sqlite";
        if (!std::filesystem::copy_file(v.device.local->dataBasePath(), copy, ec) || ec) return;
        const auto items = v.category->itemICInCategory();
        const auto info = items.empty() ? std::nullopt : items[0]->urlForFileType(FileTypeItemInfo);
        const auto bytes = info ? std::filesystem::file_size(*info, ec) : 0;
        if (ec || bytes == 0) return;
        content_.assign(bytes, 'x');
        bool ok = sqlite3_open(copy.c_str(), &db_) == SQLITE_OK &&
                  sqlite3_exec(db_, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr,
                               nullptr) == SQLITE_OK;
        sqlite3_stmt* last = nullptr;
        ok = ok && sqlite3_prepare_v2(db_, "SELECT max(Z_PK) FROM ITEM", -1, &last, nullptr) == SQLITE_OK &&
             sqlite3_step(last) == SQLITE_ROW;
        if (ok) source_ = sqlite3_column_int64(last, 0);
        sqlite3_finalize(last);
        const std::string itemColumns = columnsBut(ok, "ITEM", "Z_PK");
        const std::string valueColumns = columnsBut(ok, "FIELD_VALUE", "Z_PK");
        std::string valueSource = "," + valueColumns + ",";
        const auto at = valueSource.find(",\"ITEM\",");
        ok = ok && at != std::string::npos;
        if (ok) valueSource.replace(at, 8, ",?1,");
        valueSource = valueSource.substr(1, valueSource.size() - 2);
        ok = ok && prepare("INSERT INTO ITEM (" + itemColumns + ") SELECT " + itemColumns + " FROM ITEM WHERE Z_PK = ?1",
                           insertItem_);
        ok = ok && prepare("INSERT INTO FIELD_VALUE (" + valueColumns + ") SELECT " + valueSource +
                               " FROM FIELD_VALUE WHERE \"ITEM\" = ?2",
                           insertValues_);
        ready_ = ok && source_ > 0;
    }
    ~StoredSaveFloor() {
        sqlite3_finalize(insertItem_);
        sqlite3_finalize(insertValues_);
        sqlite3_close(db_);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    StoredSaveFloor(const StoredSaveFloor&) = delete;
    StoredSaveFloor& operator=(const StoredSaveFloor&) = delete;

    bool ready() const { return ready_; }

    // `saves` new items: their seconds, or a negative number when a call failed.
    double round(int saves) {
        double seconds = 0;
        for (int i = 0; i < saves; ++i) {
            const auto start = std::chrono::steady_clock::now();
            bool ok = ready_ && sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            sqlite3_bind_int64(insertItem_, 1, source_);
            ok = ok && sqlite3_step(insertItem_) == SQLITE_DONE;
            sqlite3_reset(insertItem_);
            const sqlite3_int64 made = sqlite3_last_insert_rowid(db_);
            sqlite3_bind_int64(insertValues_, 1, made);
            sqlite3_bind_int64(insertValues_, 2, source_);
            ok = ok && sqlite3_step(insertValues_) == SQLITE_DONE;
            sqlite3_reset(insertValues_);
            ok = ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
            ok = ok && writeFolder(root_ / ("i_" + std::to_string(made)));
            seconds += bench::BenchFloors::since(start);
            if (!ok) return -1;
        }
        return seconds;
    }

private:
    std::string columnsBut(bool& ok, const std::string& table, const std::string& left) {
        sqlite3_stmt* info = nullptr;
        std::string columns;
        ok = ok && sqlite3_prepare_v2(db_, ("PRAGMA table_info(" + table + ")").c_str(), -1, &info, nullptr) == SQLITE_OK;
        while (ok && sqlite3_step(info) == SQLITE_ROW) {
            const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
            if (name != left) columns += (columns.empty() ? "\"" : ",\"") + name + "\"";
        }
        sqlite3_finalize(info);
        ok = ok && !columns.empty();
        return columns;
    }
    bool prepare(const std::string& sql, sqlite3_stmt*& statement) {
        return sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK;
    }
    bool writeFolder(const std::filesystem::path& folder) const {
        if (::mkdir(folder.c_str(), 0700) != 0) return false;
        const auto temporary = folder / "item-info.plist.tmp";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const bool written = ::write(fd, content_.data(), content_.size()) == static_cast<ssize_t>(content_.size()) &&
                             ::fsync(fd) == 0;
        return ::close(fd) == 0 && written &&
               ::rename(temporary.c_str(), (folder / "item-info.plist").c_str()) == 0 &&
               bench::BenchFileWorkFloor::syncPath(folder) && bench::BenchFileWorkFloor::syncPath(root_);
    }

    std::filesystem::path root_;
    std::string content_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insertItem_ = nullptr;
    sqlite3_stmt* insertValues_ = nullptr;
    sqlite3_int64 source_ = 0;
    bool ready_ = false;
};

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
    StoredSaveFloor floor(*ready);
    if (!floor.ready()) return state.SkipWithError("the floor's copy of the store could not be made");
    long editorN = 0;
    bool floorOK = true, editorOK = true;
    for (auto _ : state) {
        auto figures = bench::BenchAlternated::run(
            static_cast<int>(state.range(0)),
            [&] {
                const double seconds = floor.round(kSavesPerRound);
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
    if (!floorOK) state.SkipWithError("the floor's save failed");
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
