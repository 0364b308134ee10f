// A record that this device cannot read, and a damaged database of the cloud
// record service, seen through the real app on two devices (one KESTRIN_CLOUD,
// two KESTRIN_HOME folders):
//  1. A keeps its vault on the device, adds a login and turns CloudKit on
//     (the runs of kestrin_cloud_settings);
//  2. a peer's record whose fields are no property list is put at the start
//     of the zone's log, before every record of A;
//  3. B restores from the cloud with A's passcode: A's login, stored after
//     the bad record, is read (the run of kestrin_cloud_settings);
//  4. B, launched again, opens its troubleshooting screen, which tells that
//     one item could not be read;
//  5. the service's database is overwritten; B, launched again, forces a
//     synchronisation, which fails, and the screen tells that the CloudKit
//     data is damaged; the database file is kept as it was, with a copy.
//   kestrin_cloud_unreadable KESTRIN WORK E2E_FOLDER
// WORK is emptied first; each step runs E2E_FOLDER/<prefix>STEP.script and
// compares what it prints with <prefix>STEP.expected (dates and progress
// masked). The pictures of the screens are written in WORK.

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <string>

#include "tests/support/InternetProbePage.h"
#include "tests/support/ScriptDevice.h"
#include "tests/support/TranscriptMask.h"

namespace fs = std::filesystem;

namespace {

using kestrin::test::ScriptDevice;

std::optional<fs::path> serviceDatabase(const fs::path& work) {
    for (const auto& entry : fs::recursive_directory_iterator(work / "cloud"))
        if (entry.path().filename() == "records.sqlite") return entry.path();
    std::cerr << "kestrin_cloud_unreadable: no database of the record service\n";
    return std::nullopt;
}

bool runSQL(const fs::path& database, const std::string& sql) {
    sqlite3* db = nullptr;
    bool done = sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    char* message = nullptr;
    if (done) {
        sqlite3_busy_timeout(db, 5000);
        done = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK;
    }
    if (!done) std::cerr << "kestrin_cloud_unreadable: " << (message ? message : sqlite3_errmsg(db)) << "\n";
    sqlite3_free(message);
    sqlite3_close(db);
    return done;
}

// A record of another device whose stored fields are no property list, made
// the zone's oldest change.
bool putBadRecordFirst(const fs::path& database) {
    return runSQL(database,
                  "BEGIN IMMEDIATE;"
                  "UPDATE records SET seq = seq + 1 WHERE zone = 'syncZone';"
                  "UPDATE zones SET next_seq = next_seq + 1 WHERE name = 'syncZone';"
                  "INSERT INTO records(zone, name, type, tag, created, modified, seq, deleted, bytes, fields) "
                  "SELECT 'syncZone', '0BAD0000-0000-4000-8000-000000000001', 'ITEM', 'bad', 1.7e9, 1.7e9, "
                  "log_floor + 1, 0, 16, X'6e6f2070726f7065727479206c697374' FROM zones WHERE name = 'syncZone';"
                  "COMMIT;");
}

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "Usage: kestrin_cloud_unreadable KESTRIN WORK E2E_FOLDER\n";
        return 2;
    }
    const fs::path work = ScriptDevice::prepareWorkFolder(argv[2]);
    const kestrin::test::InternetProbePage probe;
    if (!probe.isRunning()) {
        std::cerr << "kestrin_cloud_unreadable: the probe's page could not be served\n";
        return 1;
    }
    // The room the store's files take varies with what the runs wrote.
    const auto mask = [](const std::string& text) {
        static const std::regex size("Reset Data  [0-9.]+ (bytes|KB|MB)");
        return std::regex_replace(kestrin::test::maskDatesAndProgress(text), size, "Reset Data  <size>");
    };
    ScriptDevice a(argv[1], work, argv[3], work / "device-a", "cloud-settings-", mask);
    ScriptDevice bSettings(argv[1], work, argv[3], work / "device-b", "cloud-settings-", mask);
    ScriptDevice b(argv[1], work, argv[3], work / "device-b", "cloud-unreadable-", mask);
    if (!probe.pointDeviceAt(a.home()) || !probe.pointDeviceAt(b.home())) return 1;
    if (!a.run("a-first") || !a.run("a-turn-on")) return 1;
    const auto database = serviceDatabase(work);
    if (!database || !putBadRecordFirst(*database)) return 1;
    if (!bSettings.run("b-restore") || !b.run("b-unreadable")) return 1;

    // Nothing runs now: the whole file is overwritten.
    const std::string damaged(fs::file_size(*database), 'Z');
    for (const char* journal : {"-wal", "-shm"}) fs::remove(database->string() + journal);
    std::ofstream(*database, std::ios::binary | std::ios::trunc) << damaged;
    if (!b.run("b-damaged")) return 1;
    if (contents(*database) != damaged || contents(database->string() + ".damaged") != damaged) {
        std::cerr << "kestrin_cloud_unreadable: the damaged database was not kept as it was, with a copy\n";
        return 1;
    }
    std::cout << "cloud unreadable: 5 runs passed\n";
    return 0;
}
