// What the cloud document container reads from outside: relative paths from
// the journals and the service, journal files in the shared cloud folder and
// in the device folder, and the rows inside them. The first byte picks the
// reader.
#include <sqlite3.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "platform/ubiquity/UbiquityLocalJournal.h"
#include "platform/ubiquity/UbiquityRelativePath.h"
#include "platform/ubiquity/UbiquityServiceStore.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

// Rows of both journals, fields apart by 0x1f and rows by 0x1e, put in as
// given (texts and numbers as SQLite takes them), then read back.
void readRows(const std::string& text) {
    const fs::path folder = kestrin::fuzz::scratchFolder() / "rows";
    fs::create_directories(folder / "service");
    fs::create_directories(folder / "device");
    if (!platform::UbiquityServiceStore::open(folder / "service") || !platform::UbiquityLocalJournal::open(folder / "device"))
        return;
    sqlite3* service = nullptr;
    sqlite3* device = nullptr;
    sqlite3_open((folder / "service" / "journal.sqlite").c_str(), &service);
    sqlite3_open((folder / "device" / "journal.sqlite").c_str(), &device);
    sqlite3_stmt* file = nullptr;
    sqlite3_stmt* conflict = nullptr;
    sqlite3_stmt* entry = nullptr;
    sqlite3_prepare_v2(service, "INSERT OR REPLACE INTO files VALUES(?,?,?,?,?,?,?,?)", -1, &file, nullptr);
    sqlite3_prepare_v2(service, "INSERT INTO conflicts(path, modified, size, hash, device) VALUES(?,?,?,?,?)", -1,
                       &conflict, nullptr);
    sqlite3_prepare_v2(device, "INSERT OR REPLACE INTO entries VALUES(?,?,?,?,?,?,?,?,?,?)", -1, &entry, nullptr);
    for (const auto& row : split(text, '\x1e')) {
        const auto fields = split(row, '\x1f');
        sqlite3_stmt* statement = fields.size() == 5 ? conflict : fields.size() == 8 ? file : entry;
        if (!statement) continue;
        for (size_t i = 0; i < fields.size() && i < 10; ++i)
            sqlite3_bind_text(statement, static_cast<int>(i + 1), fields[i].data(), static_cast<int>(fields[i].size()),
                              SQLITE_TRANSIENT);
        sqlite3_step(statement);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    sqlite3_finalize(file);
    sqlite3_finalize(conflict);
    sqlite3_finalize(entry);
    sqlite3_close(service);
    sqlite3_close(device);
    if (auto store = platform::UbiquityServiceStore::open(folder / "service")) {
        if (const auto changes = store->changesSince(0, 1000))
            for (const auto& record : changes->records) (void)platform::UbiquityRelativePath::resolve(folder, record.path);
    }
    if (auto journal = platform::UbiquityLocalJournal::open(folder / "device"))
        for (const auto& [path, known] : journal->entries()) (void)platform::UbiquityRelativePath::resolve(folder, path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text = kestrin::fuzz::textOf(data + 1, size - 1);
    const fs::path scratch = kestrin::fuzz::scratchFolder();
    switch (data[0] % 4) {
        case 0:
            (void)platform::UbiquityRelativePath::normalised(text);
            (void)platform::UbiquityRelativePath::resolve(scratch, text);
            (void)platform::UbiquityRelativePath::relativeTo(scratch, scratch / text);
            break;
        case 1: {
            // A service journal file as found in the cloud folder.
            const fs::path folder = scratch / "service";
            fs::create_directories(folder);
            if (!kestrin::fuzz::writeInput(folder / "journal.sqlite", data + 1, size - 1)) return 0;
            if (auto store = platform::UbiquityServiceStore::open(folder)) (void)store->changesSince(0, 1000);
            break;
        }
        case 2: {
            // A device journal file as found in the device folder.
            const fs::path folder = scratch / "device";
            fs::create_directories(folder);
            if (!kestrin::fuzz::writeInput(folder / "journal.sqlite", data + 1, size - 1)) return 0;
            (void)platform::UbiquityLocalJournal::open(folder);
            break;
        }
        default:
            readRows(text);
            break;
    }
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(scratch, ignored)) fs::remove_all(entry.path(), ignored);
    return 0;
}
