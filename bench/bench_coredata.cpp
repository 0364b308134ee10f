// The object store against raw SQLite on the same schema, in the same
// process: a bulk insert of 10,000 items with 10 field values each in one
// save, the items of one category sorted by ORDER, a count with a predicate
// and a lookup by ITEM_ID (also both sides in turn, repeated, for the median
// of their ratios).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "bench/BenchAlternated.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM.h"
#include "store/StoreDataModel.h"

namespace {

using kestrin::FIELD_VALUE;
using kestrin::ITEM;
using kestrin::StoreDataModel;

// Compares the object store with plain SQLite on bulk inserts, a sorted category fetch, a count
// and a look-up by identifier. Both sides take their values from the same helpers, and the read
// benchmarks share one filled store, which is written when the first of them asks for it, before
// its timed loop. The raw side creates no tables: it opens a file in which the object store has
// already made the schema. The last benchmark runs both sides in turn within one process, so that
// a change in the machine's load touches both.
constexpr int kItems = 10000;
constexpr int kFieldsPerItem = 10;
// Item i goes to category i % kCategories, so each category holds 10,000 / 100 = 100 items.
constexpr int kCategories = 100;

// A temporary folder for the stores, removed when the program ends.
const std::filesystem::path& workDirectory() {
    struct Folder {
        std::filesystem::path path;
        Folder() {
            std::string pattern = (std::filesystem::temp_directory_path() / "bench-coredata-XXXXXX").string();
            // mkdtemp writes the final name over the X characters, so it needs a writable buffer,
            // and the path is taken from that buffer afterwards.
            if (!mkdtemp(pattern.data())) std::abort();
            path = pattern;
        }
        ~Folder() {
            // The overload with an error code is used because an exception leaving a destructor
            // would end the program.
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

// The rollback journal goes with the database, since SQLite could otherwise try to play a leftover
// journal into a new file of the same name. Removing a file that does not exist is not an error
// here.
void removeStore(const std::filesystem::path& path) {
    std::filesystem::remove(path);
    std::filesystem::remove(path.string() + "-journal");
}

platform::Value storeOptions() {
    platform::Value options;
    options.set(platform::NSMigratePersistentStoresAutomaticallyOption, true);
    options.set(platform::NSInferMappingModelAutomaticallyOption, true);
    platform::Value pragmas;
    // The same journal mode as RawDatabase sets, so that both sides pay for the same kind of
    // commit.
    pragmas.set("journal_mode", "DELETE");
    options.set(platform::NSSQLitePragmasOption, pragmas);
    return options;
}

// Opens the store, creating the file if needed, and ends the program on failure, so callers use
// the result without a check. The raw insert benchmark calls it just to get the schema.
std::shared_ptr<platform::NSManagedObjectContext> openContext(const std::filesystem::path& path) {
    auto coordinator = std::make_shared<platform::NSPersistentStoreCoordinator>(StoreDataModel::makeUserKestrin());
    platform::Error error;
    if (!coordinator->addPersistentStoreWithType(platform::NSSQLiteStoreType, "", path, storeOptions(), &error)) {
        std::fprintf(stderr, "open failed: %s\n", error.localizedDescription().c_str());
        std::abort();
    }
    auto context =
        std::make_shared<platform::NSManagedObjectContext>(platform::NSManagedObjectContextConcurrencyType::MainQueue);
    context->setPersistentStoreCoordinator(coordinator);
    return context;
}

// The values one item and its fields get, the same for both sides.
std::string itemId(int i) {
    char buf[40];
    // The text has the shape of a UUID, 36 characters, which fits the buffer with its terminator.
    // Item 1 gives 00000001-0000-4000-8000-000000001EEF, as 7919 is 1EEF in hexadecimal. The
    // largest product, 9999 * 7919 = 79,182,081, fits an int.
    std::snprintf(buf, sizeof buf, "%08X-0000-4000-8000-%012X", i, i * 7919);
    return buf;
}
std::string categoryId(int c) { return "CAT-" + std::to_string(c); }
// One blob serves every item name and field content. It is static because the raw side binds its
// address without a copy, so it has to outlive the statements.
const platform::Bytes& cipher() {
    static const platform::Bytes bytes(48, 0xA5);
    return bytes;
}
const char* const kFieldNames[kFieldsPerItem] = {"Username", "Password", "Url", "Note", "Email",
                                                 "Phone",    "Address",  "Pin", "Code", "Extra"};

// Fills the context only; the rows reach the file when the caller saves, so a timed insert has to
// include the save.
void insertWithContext(platform::NSManagedObjectContext& context) {
    const platform::Date now = platform::Date::fromTimeIntervalSince1970(1700000000);
    for (int i = 0; i < kItems; ++i) {
        auto item = std::static_pointer_cast<ITEM>(context.insertNewObjectForEntityForName("ITEM"));
        const std::string id = itemId(i);
        item->setITEM_ID(id);
        item->setitemIdAtCreation(id);
        item->setCAT_NAME(categoryId(i % kCategories));
        item->setXIB_NAME("Login");
        item->setENCRYPT_DEVICE("DEVICE-1");
        item->setENC_ITEM_NAME(cipher());
        // Every tenth item is a favourite, and 10 divides kCategories, so favourites fall only in
        // categories whose number is a multiple of ten: all 100 items of CAT-0 are favourites and
        // none of CAT-1. The count benchmarks' result depends on this.
        item->setIS_FAVORITE(i % 10 == 0 ? "Y" : "N");
        item->setSTATUS(1);
        // ORDER runs against insertion, from 10,000 for item 0 down to 1 for item 9999, so reading
        // rows in the order they were inserted does not give the sorted result.
        item->setORDER(static_cast<double>(kItems - i));
        item->setALL_ORDER(static_cast<double>(i));
        item->setCREATED_DATE(now);
        item->setMODIFIED_DATE(now);
        for (const char* name : kFieldNames) {
            auto field = std::static_pointer_cast<FIELD_VALUE>(context.insertNewObjectForEntityForName("FIELD_VALUE"));
            field->setFIELD_NAME(name);
            field->setTYPE("text");
            field->setENC_STRING_CONTENT(cipher());
            // The raw side writes this link by hand, as the item's key in FIELD_VALUE's ITEM
            // column.
            item->addFIELD_VALUESObject(field);
        }
    }
}

// ---- raw SQLite ----

struct RawDatabase {
    sqlite3* db = nullptr;
    explicit RawDatabase(const std::filesystem::path& path) {
        // Without the create flag the open fails if the file is missing, so the store must have
        // made it first. NOMUTEX drops the connection's own locking, so two threads must not use
        // it at the same time.
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        exec("PRAGMA journal_mode = DELETE");
        // SQLite sets this for each connection, so it has to be repeated on every open.
        exec("PRAGMA foreign_keys = ON");
    }
    ~RawDatabase() { sqlite3_close_v2(db); }
    void exec(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    // SQL that does not compile ends the program with SQLite's message, so callers do not check
    // the result. The caller owns the statement and finalizes it.
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "prepare failed: %s\n", sqlite3_errmsg(db));
            std::abort();
        }
        return st;
    }
};

// Expects empty tables, because it numbers the keys itself from 1 and existing rows would clash.
// All 110,000 rows go through two reused statements in one transaction, the counterpart of the
// object store's single save.
void insertRaw(RawDatabase& raw) {
    // Dates are stored as seconds from the platform's reference date, so the 1970-based instant
    // used in insertWithContext is shifted by the offset.
    const double now = 1700000000 - platform::Date::kReferenceDateOffset;
    sqlite3_stmt* item = raw.prepare(
        "INSERT INTO ITEM (Z_PK, ITEM_ID, itemIdAtCreation, CAT_NAME, XIB_NAME, ENCRYPT_DEVICE, ENC_ITEM_NAME, "
        "IS_FAVORITE, STATUS, \"ORDER\", ALL_ORDER, CREATED_DATE, MODIFIED_DATE) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* field = raw.prepare(
        "INSERT INTO FIELD_VALUE (Z_PK, FIELD_NAME, TYPE, ENC_STRING_CONTENT, ITEM) VALUES (?, ?, ?, ?, ?)");
    raw.exec("BEGIN IMMEDIATE");
    int64_t fieldKey = 0;
    for (int i = 0; i < kItems; ++i) {
        // Both strings are bound without a copy, so they are locals of the loop body and outlive
        // the step that reads them.
        const std::string id = itemId(i);
        const std::string category = categoryId(i % kCategories);
        // Item i has key i + 1, and its fields bind the same number as their ITEM. The item's row
        // goes in before its fields, so the row they refer to already exists.
        sqlite3_bind_int64(item, 1, i + 1);
        sqlite3_bind_text(item, 2, id.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(item, 3, id.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(item, 4, category.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(item, 5, "Login", -1, SQLITE_STATIC);
        sqlite3_bind_text(item, 6, "DEVICE-1", -1, SQLITE_STATIC);
        sqlite3_bind_blob(item, 7, cipher().data(), static_cast<int>(cipher().size()), SQLITE_STATIC);
        sqlite3_bind_text(item, 8, i % 10 == 0 ? "Y" : "N", -1, SQLITE_STATIC);
        sqlite3_bind_int(item, 9, 1);
        sqlite3_bind_double(item, 10, static_cast<double>(kItems - i));
        sqlite3_bind_double(item, 11, static_cast<double>(i));
        sqlite3_bind_double(item, 12, now);
        sqlite3_bind_double(item, 13, now);
        sqlite3_step(item);
        sqlite3_reset(item);
        for (const char* name : kFieldNames) {
            // The counter runs on across items, from 1 to 100,000: the item with i = 2 gets field
            // keys 21 to 30.
            sqlite3_bind_int64(field, 1, ++fieldKey);
            sqlite3_bind_text(field, 2, name, -1, SQLITE_STATIC);
            sqlite3_bind_text(field, 3, "text", -1, SQLITE_STATIC);
            sqlite3_bind_blob(field, 4, cipher().data(), static_cast<int>(cipher().size()), SQLITE_STATIC);
            sqlite3_bind_int64(field, 5, i + 1);
            sqlite3_step(field);
            sqlite3_reset(field);
        }
    }
    raw.exec("COMMIT");
    sqlite3_finalize(item);
    sqlite3_finalize(field);
}

// A row read by hand into owned values, as code over raw SQLite would.
using Cell = std::variant<std::monostate, int64_t, double, std::string, std::vector<uint8_t>>;
struct RawRow {
    // One cell for each selected column, in the select's order; the empty alternative stands for
    // NULL.
    std::vector<Cell> cells;
};

// Call it only after a step that gave a row. Text and blobs are copied, because SQLite's pointers
// end with the next step or reset, while the rows are kept until the whole result is gathered.
RawRow readRow(sqlite3_stmt* st) {
    RawRow row;
    const int n = sqlite3_column_count(st);
    row.cells.reserve(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) {
        // The type is asked for before the value is read, since reading a column as another type
        // can convert it and leave its type undefined.
        switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                row.cells.emplace_back(static_cast<int64_t>(sqlite3_column_int64(st, c)));
                break;
            case SQLITE_FLOAT:
                row.cells.emplace_back(sqlite3_column_double(st, c));
                break;
            case SQLITE_TEXT:
                row.cells.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                   static_cast<size_t>(sqlite3_column_bytes(st, c))));
                break;
            case SQLITE_BLOB: {
                // A blob of length zero gives a null pointer and a size of 0, which makes an empty
                // vector.
                const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, c));
                row.cells.emplace_back(std::vector<uint8_t>(p, p + sqlite3_column_bytes(st, c)));
                break;
            }
            default:
                // A cell built without arguments holds the variant's first alternative, which
                // marks NULL.
                row.cells.emplace_back();
                break;
        }
    }
    return row;
}

// The store every read benchmark uses, written once.
const std::filesystem::path& filledStore() {
    // A function's static is initialised once, so later calls just return the path. The context is
    // a local of the lambda and is released before any benchmark opens the file.
    static const std::filesystem::path path = [] {
        auto p = workDirectory() / "filled.sqlite";
        removeStore(p);
        auto context = openContext(p);
        insertWithContext(*context);
        // A half-filled store would falsify every read figure, so the program stops here.
        if (!context->save()) std::abort();
        return p;
    }();
    return path;
}

const std::string& itemColumns() {
    // Every column of ITEM, as the object store reads it.
    static const std::string columns = [] {
        std::string c = "Z_PK";
        auto model = StoreDataModel::makeUserKestrin();
        model->validate();
        const auto* entity = model->entityNamed("ITEM");
        // The names are quoted because one of them, ORDER, is an SQL keyword.
        for (const auto& a : entity->attributes()) c += ", \"" + a.name() + "\"";
        for (const auto& r : entity->relationships())
            if (!r.isToMany()) c += ", \"" + r.name() + "\"";
        // To-many relationships were left out because the link is held in the other table, as
        // FIELD_VALUE's ITEM column does; a to-one relationship has a column here.
        return c;
    }();
    return columns;
}

// ---- benchmarks ----

void BM_Insert_ObjectStore(benchmark::State& state) {
    const auto path = workDirectory() / "insert-store.sqlite";
    for (auto _ : state) {
        state.PauseTiming();
        removeStore(path);
        auto context = openContext(path);
        state.ResumeTiming();
        insertWithContext(*context);
        if (!context->save()) state.SkipWithError("save failed");
        state.PauseTiming();
        // Releasing the context also frees the objects it holds, so it is done with the clock
        // stopped.
        context.reset();
        state.ResumeTiming();
    }
    // Each item counts together with its ten fields, so an iteration processes 10,000 * 11 =
    // 110,000 objects.
    state.SetItemsProcessed(state.iterations() * kItems * (1 + kFieldsPerItem));
}

void BM_Insert_RawSQLite(benchmark::State& state) {
    const auto path = workDirectory() / "insert-raw.sqlite";
    for (auto _ : state) {
        state.PauseTiming();
        removeStore(path);
        // The returned context is not kept, so it is released at the end of this statement, before
        // the raw connection opens the file.
        openContext(path);  // the same schema, made by the store
        RawDatabase raw(path);
        state.ResumeTiming();
        insertRaw(raw);
    }
    state.SetItemsProcessed(state.iterations() * kItems * (1 + kFieldsPerItem));
}

void BM_FetchCategorySortedByOrder_ObjectStore(benchmark::State& state) {
    auto context = openContext(filledStore());
    // Moves on one category per iteration and wraps after CAT-99, so successive fetches ask for
    // different rows.
    int c = 0;
    size_t rows = 0;
    for (auto _ : state) {
        // The request and its predicate are built inside the timed loop, so parsing the format
        // counts towards the object store; the raw side compiles its SQL once, before the loop.
        platform::NSFetchRequest request("ITEM");
        request.setPredicate(
            platform::NSPredicate::predicateWithFormat("CAT_NAME==%@", {categoryId(c++ % kCategories)}));
        request.setSortDescriptors({{"ORDER", true}});
        auto items = context->executeFetchRequest(request);
        rows += items->size();
        benchmark::DoNotOptimize(items);
    }
    // The average rows per fetch, which is 100 when every fetch is complete. The raw benchmark
    // reports the same counter, so the two can be checked against each other.
    state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

void BM_FetchCategorySortedByOrder_RawSQLite(benchmark::State& state) {
    RawDatabase raw(filledStore());
    const std::string sql = "SELECT " + itemColumns() + " FROM ITEM WHERE CAT_NAME = ? ORDER BY \"ORDER\"";
    sqlite3_stmt* st = raw.prepare(sql.c_str());
    int c = 0;
    size_t rows = 0;
    for (auto _ : state) {
        const std::string category = categoryId(c++ % kCategories);
        sqlite3_bind_text(st, 1, category.c_str(), -1, SQLITE_STATIC);
        std::vector<RawRow> result;
        while (sqlite3_step(st) == SQLITE_ROW) result.push_back(readRow(st));
        // The reset lets the next iteration bind a new category; it also comes before the string
        // bound here goes out of scope.
        sqlite3_reset(st);
        rows += result.size();
        benchmark::DoNotOptimize(result);
    }
    sqlite3_finalize(st);
    state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

// CAT-0 to CAT-9. The raw count repeats the number ten in its placeholders and in its bind loop,
// so a change here has to be made there too.
const platform::Value::Array& favouriteCategories() {
    static const platform::Value::Array ids = [] {
        platform::Value::Array a;
        for (int c = 0; c < 10; ++c) a.emplace_back(categoryId(c));
        return a;
    }();
    return ids;
}

// Of the ten categories asked for, only CAT-0 holds favourites, so a correct count is 100.
void BM_CountWithPredicate_ObjectStore(benchmark::State& state) {
    auto context = openContext(filledStore());
    size_t total = 0;
    for (auto _ : state) {
        platform::NSFetchRequest request("ITEM");
        request.setPredicate(platform::NSPredicate::predicateWithFormat(" IS_FAVORITE='Y' AND (CAT_NAME in %@) ",
                                                                        {favouriteCategories()}));
        // A count that fails adds nothing, which shows as a "count" figure below the raw side's.
        total += context->countForFetchRequest(request).value_or(0);
    }
    state.counters["count"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}

void BM_CountWithPredicate_RawSQLite(benchmark::State& state) {
    RawDatabase raw(filledStore());
    sqlite3_stmt* st =
        raw.prepare("SELECT count(*) FROM ITEM WHERE IS_FAVORITE = 'Y' AND CAT_NAME IN (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    size_t total = 0;
    for (auto _ : state) {
        // The strings are held for the whole iteration because the bindings point into them until
        // the step has run.
        std::vector<std::string> ids;
        for (const auto& v : favouriteCategories()) ids.push_back(*v.string());
        for (int i = 0; i < 10; ++i)
            sqlite3_bind_text(st, i + 1, ids[static_cast<size_t>(i)].c_str(), -1, SQLITE_STATIC);
        // A count without grouping gives exactly one row, so a single step is enough.
        sqlite3_step(st);
        total += static_cast<size_t>(sqlite3_column_int64(st, 0));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    state.counters["count"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}

void BM_FetchByItemID_ObjectStore(benchmark::State& state) {
    auto context = openContext(filledStore());
    // The fixed seed makes this benchmark and its raw counterpart draw the same sequence of
    // identifiers.
    std::mt19937 random(1);
    for (auto _ : state) {
        platform::NSFetchRequest request("ITEM");
        request.setPredicate(
            platform::NSPredicate::predicateWithFormat("ITEM_ID==%@", {itemId(static_cast<int>(random() % kItems))}));
        auto items = context->executeFetchRequest(request);
        // Identifiers are unique in the filled store, so anything but one hit means the look-up
        // went wrong.
        if (!items || items->size() != 1) state.SkipWithError("not found");
        benchmark::DoNotOptimize(items);
    }
}

void BM_FetchByItemID_RawSQLite(benchmark::State& state) {
    RawDatabase raw(filledStore());
    const std::string sql = "SELECT " + itemColumns() + " FROM ITEM WHERE ITEM_ID = ?";
    sqlite3_stmt* st = raw.prepare(sql.c_str());
    std::mt19937 random(1);
    for (auto _ : state) {
        const std::string id = itemId(static_cast<int>(random() % kItems));
        sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_STATIC);
        std::vector<RawRow> result;
        while (sqlite3_step(st) == SQLITE_ROW) result.push_back(readRow(st));
        sqlite3_reset(st);
        if (result.size() != 1) state.SkipWithError("not found");
        benchmark::DoNotOptimize(result);
    }
    sqlite3_finalize(st);
}

// The same look-ups through the object store and through raw SQLite, in
// turn, repeated: the median of the rounds' ratios beside the machine's load.
void BM_FetchByItemID_Alternated(benchmark::State& state) {
    // Look-ups per side in one round; a batch this long keeps the cost of reading the clock small
    // beside the work.
    constexpr int kLookups = 2000;
    auto context = openContext(filledStore());
    RawDatabase raw(filledStore());
    const std::string sql = "SELECT " + itemColumns() + " FROM ITEM WHERE ITEM_ID = ?";
    sqlite3_stmt* st = raw.prepare(sql.c_str());
    // Gathered over both sides and every round and reported once at the end, so that a miss does
    // not cut the alternation short.
    bool found = true;
    auto seconds = [](auto&& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Both sides draw from this one generator, so in a round they look up different identifiers,
    // taken from the same range.
    std::mt19937 random(1);
    for (auto _ : state) {
        // The order of the two callables matters: the raw side comes first as the floor and the
        // object store second as the side being measured.
        const auto figures = kestrin::bench::BenchAlternated::run(
            static_cast<int>(state.range(0)),
            [&] {
                return seconds([&] {
                    for (int i = 0; i < kLookups; ++i) {
                        const std::string id = itemId(static_cast<int>(random() % kItems));
                        sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_STATIC);
                        std::vector<RawRow> result;
                        while (sqlite3_step(st) == SQLITE_ROW) result.push_back(readRow(st));
                        sqlite3_reset(st);
                        found = found && result.size() == 1;
                        benchmark::DoNotOptimize(result);
                    }
                });
            },
            [&] {
                return seconds([&] {
                    for (int i = 0; i < kLookups; ++i) {
                        platform::NSFetchRequest request("ITEM");
                        request.setPredicate(platform::NSPredicate::predicateWithFormat(
                            "ITEM_ID==%@", {itemId(static_cast<int>(random() % kItems))}));
                        auto items = context->executeFetchRequest(request);
                        found = found && items && items->size() == 1;
                        benchmark::DoNotOptimize(items);
                    }
                });
            });
        kestrin::bench::BenchAlternated::report(state, figures);
    }
    sqlite3_finalize(st);
    if (!found) state.SkipWithError("not found");
}

// With the count fixed, the library does not run the benchmark again to find one, which would
// repeat the long untimed setup.
BENCHMARK(BM_Insert_ObjectStore)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Insert_RawSQLite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FetchCategorySortedByOrder_ObjectStore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FetchCategorySortedByOrder_RawSQLite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CountWithPredicate_ObjectStore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CountWithPredicate_RawSQLite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FetchByItemID_ObjectStore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FetchByItemID_RawSQLite)->Unit(benchmark::kMicrosecond);
// Argument: the alternated rounds.
BENCHMARK(BM_FetchByItemID_Alternated)->Arg(15)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
