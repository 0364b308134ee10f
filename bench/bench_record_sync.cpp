// Record synchronisation between two devices of one cloud account. Device A
// holds 10,000 web logins and 100 items with a 1 MiB document, made and
// committed before the measure (the item commit has a bench of its own).
// Measured: A's engine, made and registered as the CloudKit store makes it,
// runs its first synchronisation, which uploads every object as a record
// (the documents as assets); then device B, a second device folder on the
// same cloud folder, runs its first synchronisation: a full fetch applied to
// its empty store, marked as the installer marks it (the thumbnails of the
// items it takes in are redrawn afterwards off the main thread, and are not
// measured), the files written into its item folders. Each part ends when
// its engine is idle. Printed beside the time: each part's seconds, the peak
// memory of the measure ("peak_RSS_MiB", the process's peak since the
// measure started) and the median of the per-round ratios to the floor
// ("x_floor").
//
// The floor, run in turn with the measure (each round on a new device A, made
// untimed): the same rows and files copied
// with SQLite and file copies alone, with the durable writes the stored
// formats need. Up: each object's rows (an item with its field values) read
// from A's database and saved as one record row of a cloud database, one
// transaction per record (the service saves record by record: write-ahead
// log, synchronous NORMAL), each file copied into the cloud's asset folder
// under its content's hash; A's database then records the state of every
// object in one transaction. Down: every cloud row read back and its rows and
// state inserted into B's database (the store's format: rollback journal,
// synchronous FULL) in one transaction, and every file (the assets, and each
// item's information file) copied into B's item folders durably as one batch
// (each written beside its target, all flushed from a few threads, renamed
// in, each folder flushed once), B's item folders made first.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchAlternated.h"
#include "bench/BenchFileCopy.h"
#include "bench/BenchFileWorkFloor.h"
#include "bench/BenchFloors.h"
#include "bench/BenchMemory.h"
#include "bench/BenchVaultDevice.h"
#include "crypto/CryptoHelper.h"
#include "items/ItemBatchCommit.h"
#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "platform/coredata/NSFetchRequest.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/ByteCodec.h"
#include "platform/foundation/DeviceFolder.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/NSURL+file_structure.h"
#include "store/ZMFileType.h"
#include "sync/cloudkit/ActivityStatusManager.h"
#include "sync/cloudkit/SyncEngine.h"

namespace {

using kestrin::bench::copyFile;

namespace fs = std::filesystem;
using namespace kestrin;

constexpr int kCategories = 20;
constexpr size_t kDocumentBytes = size_t{1} << 20;
constexpr const char* kDeviceB = "B0B0B0B0-0000-4000-8000-00000000000B";
// The passcode of both devices (BenchVaultDevice opens A's vault with it).
constexpr const char* kPasscode = "2468";
constexpr double kEngineTimeoutSeconds = 3600;

// The internet probe's page, served on the loopback address.
class ProbePage {
public:
    ProbePage() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        daemon_ = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL, 0, nullptr, nullptr,
                                   &ProbePage::answer, nullptr, MHD_OPTION_SOCK_ADDR,
                                   reinterpret_cast<const sockaddr*>(&address), MHD_OPTION_END);
        const auto* info = daemon_ ? MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT) : nullptr;
        if (info) port_ = info->port;
    }
    ~ProbePage() {
        if (daemon_) MHD_stop_daemon(daemon_);
    }
    ProbePage(const ProbePage&) = delete;
    ProbePage& operator=(const ProbePage&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/probe"; }

private:
    static MHD_Result answer(void*, MHD_Connection* connection, const char*, const char*, const char*, const char*,
                             size_t*, void**) {
        static const char kBody[] = "ok";
        MHD_Response* response = MHD_create_response_from_buffer(2, const_cast<char*>(kBody), MHD_RESPMEM_PERSISTENT);
        const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
        MHD_destroy_response(response);
        return queued;
    }

    MHD_Daemon* daemon_ = nullptr;
    uint16_t port_ = 0;
};

// Category identifiers shaped as the app makes them (a receiving device
// refuses any other: they name folders).
std::vector<std::string> categoryIdentifiers() {
    std::vector<std::string> ids;
    for (int c = 0; c < kCategories; ++c) {
        char id[40];
        std::snprintf(id, sizeof id, "CA7E6021-0000-4000-8000-%012d", c);
        ids.emplace_back(id);
    }
    return ids;
}

// Device A, its objects committed: the web logins spread over the
// categories, and the document items in the first category. `files` lists
// every file an item record carries (icon, documents), relative to the
// store's folder, and `infoFiles` every item's information file.
struct DeviceA : bench::BenchVaultDevice {
    DeviceA(int webLogins, int documents) : BenchVaultDevice("record-sync", categoryIdentifiers()) {
        ItemBatchCommit::Result result;
        if (!ItemBatchCommit::commitItems(makeWebLogins(webLogins, 0), false, &result)) return;
        committed = result.committed.size();
        fs::create_directories(root / "incoming");
        auto category = categories().front();
        for (int i = 0; i < documents; ++i) {
            const auto source = root / "incoming" / ("document-" + std::to_string(i) + ".pdf");
            {
                std::ofstream out(source, std::ios::binary);
                std::string content(kDocumentBytes, static_cast<char>('a' + i % 26));
                const auto tag = std::to_string(i);
                std::copy(tag.begin(), tag.end(), content.begin());
                out << content;
            }
            auto item = ItemICFactory().createNewItemICWithFileURL(source, "document.pdf", category);
            if (item && item->commitChangesWithChangeNotification(false)) {
                ++committed;
                result.committed.push_back(item);
            }
        }
        for (const auto& item : result.committed) {
            const auto id = item->itemID();
            const auto categoryID = item->categoryID();
            if (!id || !categoryID) continue;
            for (int type : {FileTypeItemIcon, FileTypeFileDocument, FileTypeFileDocument2}) {
                const auto file = file_structure::URLForItem(*id, *categoryID, type, *local);
                if (file && fs::exists(*file)) files.push_back(fs::relative(*file, local->directoryPath()));
            }
            const auto info = file_structure::URLForItem(*id, *categoryID, FileTypeItemInfo, *local);
            if (info && fs::exists(*info)) infoFiles.push_back(fs::relative(*info, local->directoryPath()));
        }
        fs::remove_all(root / "incoming");
    }

    size_t objects() const { return committed + kCategories; }

    size_t committed = 0;
    std::vector<fs::path> files;
    // Each item's information file, which the receiving device writes again from the record.
    std::vector<fs::path> infoFiles;
};

std::optional<size_t> countOf(ContextObject& store, const std::string& entity) {
    return store.moc()->countForFetchRequest(platform::NSFetchRequest(entity));
}

// ---- The measure ----

SyncEngine::Services engineServices(const std::string& deviceID, const ProbePage& probe) {
    auto services = SyncEngine::appServices(deviceID);
    services.probe = InternetProbe(probe.url());
    return services;
}

// An engine registered as the CloudKit store registers its own.
std::shared_ptr<SyncEngine> makeEngine(const std::shared_ptr<ContextObject>& store, SyncEngine::Services services) {
    auto engine = std::make_shared<SyncEngine>(store, store->contextInfoDirectoryPath() / "syncToken",
                                               std::move(services));
    for (const auto& [entity, key, adapter] :
         {std::tuple{"CATEGORY", "categoryId", "SyncManagedObjectCategory"},
          std::tuple{"ContextKey", "device_UUID", "SyncManagedObjectContextKey"},
          std::tuple{"ITEM", "ITEM_ID", "SyncManagedObjectItem"}}) {
        platform::Value::Dictionary options{{SyncEngine::kLocalRecordIDOption, platform::Value(key)},
                                            {SyncEngine::kSyncObjectClassOption, platform::Value(adapter)}};
        engine->registerNSManagedObjectClassToSync(entity, platform::Value(options));
    }
    return engine;
}

// Runs the engine's first synchronisation until it and every call it started have ended.
bool firstSynchronisation(SyncEngine& engine) {
    std::optional<bool> answer;
    engine.forceInitialSyncWithProgress(nullptr, [&answer](bool ok, std::optional<platform::Error>) { answer = ok; });
    const bool ended = platform::MainRunLoop::runUntil(
        [&] { return answer.has_value() && engine.operationInProgress() == 0 && !engine.isSyncing(); },
        kEngineTimeoutSeconds);
    return ended && answer.value_or(false);
}

// B's empty store, in a device folder of its own beside A's.
std::shared_ptr<ContextObject> openStoreOfDeviceB(const fs::path& home) {
    platform::DeviceFolder::setHome(home);
    auto store = ContextObject::contextWithName("RecordSyncB");
    store->regenerateAllContextPath();
    bool opened = false;
    ContextManagement::sharedInstance()->managedObjectContextForType(
        store, [&opened](bool ok, std::shared_ptr<platform::NSManagedObjectContext>) { opened = ok; });
    if (!opened) return nullptr;
    // B has joined with A's passcode: its vault is open.
    store->loadContextMasterKeyInMemoryWithUserPassword(std::string(kPasscode));
    return store;
}

// What one round of the measure found on B, and its parts' seconds.
struct MeasureRound {
    double uploadSeconds = 0, applySeconds = 0;
    long peakKiB = 0;
    size_t itemsOnB = 0, filesOnB = 0, objects = 0, files = 0;
};

// One round of the measure on a new device A (made and removed untimed):
// A's first synchronisation, then B's on its empty store. Sets `failure` to
// the first failure.
MeasureRound measureRound(int webLogins, int documents, std::string& failure) {
    auto fail = [&failure](const char* what) {
        if (failure.empty()) failure = what;
    };
    MeasureRound round;
    auto a = std::make_unique<DeviceA>(webLogins, documents);
    if (a->committed != static_cast<size_t>(webLogins + documents)) {
        fail("device A's items were not committed");
        return round;
    }
    ProbePage probe;
    auto engineA = makeEngine(a->local, engineServices(CryptoHelper::getDeviceID(), probe));
    const fs::path homeA = platform::DeviceFolder::home();
    const bool resetPeak = bench::resetPeakResident();
    const long residentBefore = bench::peakResidentKiB();

    auto start = std::chrono::steady_clock::now();
    if (!firstSynchronisation(*engineA)) fail("A's first synchronisation failed");
    round.uploadSeconds = bench::BenchFloors::since(start);

    start = std::chrono::steady_clock::now();
    auto storeB = openStoreOfDeviceB(a->root / "deviceB");
    if (!storeB) fail("B's store did not open");
    auto engineB = storeB ? makeEngine(storeB, engineServices(kDeviceB, probe)) : nullptr;
    // As the installer runs a new device's first synchronisation.
    if (storeB) storeB->setIsContextFirstSync(true);
    if (engineB && !firstSynchronisation(*engineB)) fail("B's first synchronisation failed");
    if (storeB) storeB->setIsContextFirstSync(false);
    round.applySeconds = bench::BenchFloors::since(start);

    round.peakKiB = resetPeak ? bench::peakResidentSinceResetKiB() : bench::peakResidentKiB() - residentBefore;
    const size_t itemsOnA = countOf(*a->local, "ITEM").value_or(0);
    round.itemsOnB = storeB ? countOf(*storeB, "ITEM").value_or(0) : 0;
    if (itemsOnA == 0 || round.itemsOnB != itemsOnA) fail("B's items differ from A's");
    for (const auto& file : a->files) round.filesOnB += storeB && fs::exists(storeB->directoryPath() / file);
    if (round.filesOnB != a->files.size()) fail("B lacks files of A's items");
    round.objects = a->objects();
    round.files = a->files.size();
    engineA->stopSync();
    if (engineB) engineB->stopSync();
    engineA.reset();
    engineB.reset();
    storeB.reset();
    platform::DeviceFolder::setHome(homeA);
    a.reset();
    return round;
}

// ---- The floor ----

// A row of one table as bytes: the table's name, then each column's type and value.
void appendSized(std::string& out, const void* data, size_t size) {
    const auto length = static_cast<uint32_t>(size);
    out.append(reinterpret_cast<const char*>(&length), sizeof length);
    out.append(static_cast<const char*>(data), size);
}

void appendRow(std::string& out, const std::string& table, sqlite3_stmt* row) {
    appendSized(out, table.data(), table.size());
    const int columns = sqlite3_column_count(row);
    out.push_back(static_cast<char>(columns));
    for (int c = 0; c < columns; ++c) {
        const int type = sqlite3_column_type(row, c);
        out.push_back(static_cast<char>(type));
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 value = sqlite3_column_int64(row, c);
            out.append(reinterpret_cast<const char*>(&value), sizeof value);
        } else if (type == SQLITE_FLOAT) {
            const double value = sqlite3_column_double(row, c);
            out.append(reinterpret_cast<const char*>(&value), sizeof value);
        } else if (type != SQLITE_NULL) {
            appendSized(out, sqlite3_column_blob(row, c), static_cast<size_t>(sqlite3_column_bytes(row, c)));
        }
    }
}

// Reads the rows of a record's bytes back and inserts each into its table of `db`.
bool insertRows(sqlite3* db, std::map<std::string, sqlite3_stmt*>& inserts, const void* bytes, size_t size) {
    const char* at = static_cast<const char*>(bytes);
    const char* end = at + size;
    auto sized = [&](std::string_view& out) {
        uint32_t length = 0;
        if (end - at < static_cast<ptrdiff_t>(sizeof length)) return false;
        std::memcpy(&length, at, sizeof length);
        at += sizeof length;
        if (end - at < static_cast<ptrdiff_t>(length)) return false;
        out = std::string_view(at, length);
        at += length;
        return true;
    };
    while (at < end) {
        std::string_view table;
        if (!sized(table) || at >= end) return false;
        const int columns = static_cast<unsigned char>(*at++);
        auto& insert = inserts[std::string(table)];
        if (!insert) {
            std::string sql = "INSERT INTO \"" + std::string(table) + "\" VALUES(";
            for (int c = 0; c < columns; ++c) sql += c ? ",?" : "?";
            if (sqlite3_prepare_v2(db, (sql + ")").c_str(), -1, &insert, nullptr) != SQLITE_OK) return false;
        }
        for (int c = 1; c <= columns; ++c) {
            if (at >= end) return false;
            const int type = *at++;
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                if (end - at < 8) return false;
                if (type == SQLITE_INTEGER) {
                    sqlite3_int64 value;
                    std::memcpy(&value, at, 8);
                    sqlite3_bind_int64(insert, c, value);
                } else {
                    double value;
                    std::memcpy(&value, at, 8);
                    sqlite3_bind_double(insert, c, value);
                }
                at += 8;
            } else if (type == SQLITE_NULL) {
                sqlite3_bind_null(insert, c);
            } else {
                std::string_view value;
                if (!sized(value)) return false;
                if (type == SQLITE_TEXT)
                    sqlite3_bind_text(insert, c, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
                else
                    sqlite3_bind_blob(insert, c, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
            }
        }
        const bool done = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
        if (!done) return false;
    }
    return true;
}

// Syncs every path (files, or folders after renames in them) from a few
// threads at once; false when one failed.
bool syncAll(const std::vector<fs::path>& paths) {
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    auto work = [&] {
        for (size_t i = next++; i < paths.size(); i = next++) {
            const int fd = ::open(paths[i].c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::fsync(fd) != 0) ok = false;
            if (fd >= 0) ::close(fd);
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (size_t t = 1; t < bench::BenchFileWorkFloor::kThreads; ++t) helpers.emplace_back(work);
        work();
    }
    return ok;
}

// Copies each file to its target durably, as a batch: every copy written
// beside its target, all of them synced together, renamed in, then each
// folder synced once.
bool copyDurably(const std::vector<std::pair<fs::path, fs::path>>& copies) {
    std::vector<fs::path> temporaries;
    std::set<fs::path> folders;
    for (const auto& [from, to] : copies) {
        const fs::path temporary = to.string() + ".part";
        if (copyFile(from, temporary, false, nullptr, false) < 0) return false;
        temporaries.push_back(temporary);
        folders.insert(to.parent_path());
    }
    if (!syncAll(temporaries)) return false;
    for (size_t i = 0; i < copies.size(); ++i)
        if (::rename(temporaries[i].c_str(), copies[i].second.c_str()) != 0) return false;
    return syncAll(std::vector<fs::path>(folders.begin(), folders.end()));
}

struct Database {
    explicit Database(const fs::path& path, const char* pragmas) {
        if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) sqlite3_exec(db, pragmas, nullptr, nullptr, nullptr);
    }
    ~Database() { sqlite3_close(db); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    bool exec(const std::string& sql) const { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }
    sqlite3_stmt* prepare(const std::string& sql) const {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        return statement;
    }
    sqlite3* db = nullptr;
};

// The store's format, as its stack opens it: rollback journal, full synchronisation.
constexpr const char* kStorePragmas = "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;";
constexpr const char* kCloudPragmas = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;";

// One round of the floor on a new device A (made and removed untimed): its
// seconds, or a negative number when a call failed.
double floorRound(int webLogins, int documents) {
    auto a = std::make_unique<DeviceA>(webLogins, documents);
    const fs::path storeA = a->local->directoryPath();
    const fs::path databaseA = a->local->dataBasePath();
    const fs::path cloud = a->root / "floor-cloud";
    const fs::path storeB = a->root / "floor-deviceB";
    fs::create_directories(cloud / "assets");
    fs::create_directories(storeB);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digest(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::vector<std::string> schema;
    {
        Database source(databaseA, "");
        sqlite3_stmt* tables = source.prepare(
            "SELECT sql FROM sqlite_master WHERE type = 'table' AND sql IS NOT NULL AND name NOT LIKE 'sqlite_%'");
        while (sqlite3_step(tables) == SQLITE_ROW)
            schema.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(tables, 0)));
        sqlite3_finalize(tables);
    }
    std::vector<std::string> assetNames;
    const auto start = std::chrono::steady_clock::now();
    bool ok = true;

    // Up: one record row per object, one transaction each; the files by their hash.
    {
        Database source(databaseA, kStorePragmas);
        Database records(cloud / "records.sqlite", kCloudPragmas);
        ok = ok && records.exec("CREATE TABLE records(name TEXT PRIMARY KEY, type TEXT, fields BLOB) WITHOUT ROWID");
        sqlite3_stmt* insert = records.prepare("INSERT INTO records VALUES(?, ?, ?)");
        sqlite3_stmt* fields = source.prepare("SELECT * FROM \"FIELD_VALUE\" WHERE \"ITEM\" = ?");
        int64_t name = 0;
        for (const char* table : {"CATEGORY", "ITEM"}) {
            sqlite3_stmt* rows = source.prepare(std::string("SELECT * FROM \"") + table + "\"");
            while (sqlite3_step(rows) == SQLITE_ROW) {
                std::string bytes;
                appendRow(bytes, table, rows);
                if (std::string_view(table) == "ITEM") {
                    sqlite3_bind_int64(fields, 1, sqlite3_column_int64(rows, 0));
                    while (sqlite3_step(fields) == SQLITE_ROW) appendRow(bytes, "FIELD_VALUE", fields);
                    sqlite3_reset(fields);
                }
                const std::string recordName = std::to_string(++name);
                ok = ok && records.exec("BEGIN IMMEDIATE");
                sqlite3_bind_text(insert, 1, recordName.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 2, table, -1, SQLITE_STATIC);
                sqlite3_bind_blob(insert, 3, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
                ok = ok && sqlite3_step(insert) == SQLITE_DONE;
                sqlite3_reset(insert);
                ok = ok && records.exec("COMMIT");
            }
            sqlite3_finalize(rows);
        }
        sqlite3_finalize(fields);
        sqlite3_finalize(insert);
        for (const auto& file : a->files) {
            EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr);
            const fs::path incoming = cloud / "assets" / "incoming";
            ok = ok && copyFile(storeA / file, incoming, false, digest.get(), false) >= 0;
            std::array<unsigned char, EVP_MAX_MD_SIZE> hash;
            unsigned hashSize = 0;
            EVP_DigestFinal_ex(digest.get(), hash.data(), &hashSize);
            const auto hashName = platform::ByteCodec::hexEncode(std::span<const uint8_t>(hash.data(), hashSize));
            ok = ok && ::rename(incoming.c_str(), (cloud / "assets" / hashName).c_str()) == 0;
            assetNames.push_back(hashName);
        }
        // A records each object's state.
        ok = ok && source.exec("CREATE TABLE floor_states(name TEXT PRIMARY KEY, tag TEXT)") &&
             source.exec("BEGIN IMMEDIATE");
        sqlite3_stmt* stateRow = source.prepare("INSERT INTO floor_states VALUES(?, 'tag')");
        for (int64_t n = 1; n <= name; ++n) {
            sqlite3_bind_text(stateRow, 1, std::to_string(n).c_str(), -1, SQLITE_TRANSIENT);
            ok = ok && sqlite3_step(stateRow) == SQLITE_DONE;
            sqlite3_reset(stateRow);
        }
        sqlite3_finalize(stateRow);
        ok = ok && source.exec("COMMIT");
    }
    // Down: every record's rows and state in one transaction; each file durably.
    {
        Database records(cloud / "records.sqlite", kCloudPragmas);
        Database target(storeB / "floor.sqlite", kStorePragmas);
        for (const auto& create : schema) ok = ok && target.exec(create);
        ok = ok && target.exec("CREATE TABLE floor_states(name TEXT PRIMARY KEY, tag TEXT)");
        ok = ok && target.exec("BEGIN IMMEDIATE");
        std::map<std::string, sqlite3_stmt*> inserts;
        sqlite3_stmt* stateRow = target.prepare("INSERT INTO floor_states VALUES(?, ?)");
        sqlite3_stmt* rows = records.prepare("SELECT name, fields FROM records");
        while (sqlite3_step(rows) == SQLITE_ROW) {
            ok = ok && insertRows(target.db, inserts, sqlite3_column_blob(rows, 1),
                                  static_cast<size_t>(sqlite3_column_bytes(rows, 1)));
            sqlite3_bind_text(stateRow, 1, reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)), -1,
                              SQLITE_TRANSIENT);
            sqlite3_bind_text(stateRow, 2, "tag", -1, SQLITE_STATIC);
            ok = ok && sqlite3_step(stateRow) == SQLITE_DONE;
            sqlite3_reset(stateRow);
        }
        sqlite3_finalize(rows);
        sqlite3_finalize(stateRow);
        for (auto& [table, insert] : inserts) sqlite3_finalize(insert);
        ok = ok && target.exec("COMMIT");
        // B's item folders, each entered durably in its category's folder.
        std::set<fs::path> itemFolders, categoryFolders;
        for (const auto& file : a->infoFiles) itemFolders.insert((storeB / file).parent_path());
        for (const auto& file : a->files) itemFolders.insert((storeB / file).parent_path());
        for (const auto& folder : itemFolders) {
            std::error_code made;
            fs::create_directories(folder, made);
            ok = ok && !made;
            categoryFolders.insert(folder.parent_path());
        }
        ok = ok && syncAll(std::vector<fs::path>(categoryFolders.begin(), categoryFolders.end()));
        std::vector<std::pair<fs::path, fs::path>> copies;
        for (size_t f = 0; f < a->files.size() && f < assetNames.size(); ++f)
            copies.emplace_back(cloud / "assets" / assetNames[f], storeB / a->files[f]);
        for (const auto& file : a->infoFiles) copies.emplace_back(storeA / file, storeB / file);
        ok = ok && copyDurably(copies);
    }

    const double seconds = bench::BenchFloors::since(start);
    a.reset();
    return ok ? seconds : -1;
}

// The floor and the two first synchronisations, in turn, each round on new
// devices.
void BM_RecordSync_UploadOnAThenFetchOnBBesideFloor(benchmark::State& state) {
    const int webLogins = static_cast<int>(state.range(0));
    const int documents = static_cast<int>(state.range(1));
    bool floorOK = true;
    std::string failure;
    std::vector<double> uploads, applies, peaks;
    MeasureRound last;
    for (auto _ : state) {
        const auto figures = bench::BenchAlternated::run(
            static_cast<int>(state.range(2)),
            [&] {
                const double seconds = floorRound(webLogins, documents);
                floorOK = floorOK && seconds > 0;
                return seconds;
            },
            [&] {
                last = measureRound(webLogins, documents, failure);
                uploads.push_back(last.uploadSeconds);
                applies.push_back(last.applySeconds);
                peaks.push_back(static_cast<double>(last.peakKiB) / 1024.0);
                return last.uploadSeconds + last.applySeconds;
            });
        bench::BenchAlternated::report(state, figures);
    }
    state.counters["items_B"] = static_cast<double>(last.itemsOnB);
    state.counters["files_B"] = static_cast<double>(last.filesOnB);
    state.counters["objects"] = static_cast<double>(last.objects);
    state.counters["files"] = static_cast<double>(last.files);
    state.counters["upload_s"] = bench::BenchFloors::medianOf(uploads);
    state.counters["apply_s"] = bench::BenchFloors::medianOf(applies);
    state.counters["peak_RSS_MiB"] = bench::BenchFloors::medianOf(peaks);
    if (!floorOK) state.SkipWithError("a copy failed");
    if (!failure.empty()) state.SkipWithError(failure.c_str());
}

// Arguments: web logins, items with a document, rounds.
BENCHMARK(BM_RecordSync_UploadOnAThenFetchOnBBesideFloor)
    ->Args({10000, 100, 3})
    ->ArgNames({"web_logins", "documents", "rounds"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
