// Two devices whose vault is kept in iCloud Drive (one KESTRIN_CLOUD, two
// KESTRIN_HOME folders), and a third party that writes into the cloud folder
// as a hostile or broken other device would:
//  1. A's first launch keeps the vault in iCloud Drive and adds a login; B's
//     first launch restores from iCloud Drive and joins.
//  2. The login's "item-info.plist" is replaced on the service by a new
//     version of 200,000 nested arrays.
//  3. B is launched twice: it opens both times and shows the login as it
//     was; the refusal is reported once, at the first launch, and the
//     refused version is kept in B's "Conflicts" folder. B's own copy of the
//     login is untouched.
//  4. A store damaged before the refusal existed (the deep file copied into
//     B's own store): B still opens and shows the login.
//   kestrin_icloud_drive_refusal KESTRIN WORK E2E_FOLDER
// WORK is emptied first; each step STEP runs E2E_FOLDER/icloud-drive-STEP.script
// and compares what it prints with icloud-drive-STEP.expected. The pictures
// of the report and of B's list are written in WORK.

#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/NSFileManager.h"
#include "platform/ubiquity/UbiquityServiceStore.h"
#include "tests/support/DeepPropertyList.h"
#include "tests/support/ScriptDevice.h"
#include "tests/support/ScriptRun.h"
#include "tests/support/TranscriptMask.h"

namespace fs = std::filesystem;

namespace {

using kestrin::test::ScriptDevice;
using kestrin::test::ScriptRun;

constexpr const char* kItemInfo = "item-info.plist";

std::string normalised(const std::string& text) {
    return kestrin::test::maskTranscript(text, {"> tap iCloud Drive", "> network on"});
}

// The service folder of the one account and container of the cloud folder.
std::optional<fs::path> serviceFolder(const fs::path& cloud) {
    std::error_code error;
    for (const auto& account : fs::directory_iterator(cloud / "ubiquity", error))
        for (const auto& container : fs::directory_iterator(account.path(), error))
            if (fs::exists(container.path() / "journal.sqlite")) return container.path();
    return std::nullopt;
}

// Writes the deep list as a new version of the one item's "item-info.plist"
// on the service, made on the version the service holds, later than it.
bool writeDeepVersion(const fs::path& work) {
    const auto folder = serviceFolder(work / "cloud");
    auto service = folder ? platform::UbiquityServiceStore::open(*folder) : nullptr;
    if (!service) {
        std::cerr << "no container service in " << work / "cloud" << "\n";
        return false;
    }
    const auto changes = service->changesSince(0, 100000);
    std::vector<platform::UbiquityServiceStore::Record> items;
    for (const auto& record : changes ? changes->records : std::vector<platform::UbiquityServiceStore::Record>{})
        if (!record.deleted && fs::path(record.path).filename() == kItemInfo) items.push_back(record);
    if (items.size() != 1) {
        std::cerr << "the service holds " << items.size() << " items, not the one login\n";
        return false;
    }
    const fs::path deep = work / "deep-item-info.plist";
    const std::string text = kestrin::test::deepPropertyList();
    if (!platform::NSFileManager::writeAtomically(deep, platform::Bytes(text.begin(), text.end()))) return false;
    const auto& item = items.front();
    platform::Error error;
    if (!service->upload({item.path, item.version, item.modified + 60, "hostile-device"}, deep, &error)) {
        std::cerr << "the deep version was not written: " << error.localizedDescription() << "\n";
        return false;
    }
    return true;
}

// B's own store copy of the login's "item-info.plist".
std::optional<fs::path> storeItemInfo(const fs::path& home) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(home / "Library" / "Private Documents", error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->path().filename() == kItemInfo && it->path().parent_path().filename().string().rfind("i_", 0) == 0)
            return it->path();
    return std::nullopt;
}

// B's copy of the container file that the store file `storeFile` mirrors.
std::optional<fs::path> containerCopyOf(const fs::path& home, const fs::path& storeFile) {
    const fs::path tail = storeFile.parent_path().parent_path().filename() / storeFile.parent_path().filename() /
                          storeFile.filename();
    std::error_code error;
    for (const auto& container : fs::directory_iterator(home / "Library" / "Ubiquity", error))
        if (fs::exists(container.path() / "RootUserDocument" / tail)) return container.path() / "RootUserDocument" / tail;
    std::cerr << "B holds no copy of the container file " << tail << "\n";
    return std::nullopt;
}

std::string contentOf(const fs::path& file) { return ScriptRun::readText(file); }

// The refused version is kept, whole, in B's "Conflicts" folder.
bool refusedVersionKept(const fs::path& home) {
    const std::string deep = kestrin::test::deepPropertyList();
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(home / "Library" / "Conflicts", error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->path().filename() == kItemInfo && it->path().parent_path().filename().string().ends_with(" refused") &&
            contentOf(it->path()) == deep)
            return true;
    std::cerr << "B's Conflicts folder does not keep the refused version\n";
    return false;
}

// How many times B's log files (a launch may roll them) report the refusal.
size_t refusalsLogged(const fs::path& home) {
    constexpr std::string_view kRefused = "that another device wrote was refused";
    size_t count = 0;
    std::error_code error;
    for (const auto& file : fs::directory_iterator(home / "Library" / "Caches" / "Logs", error)) {
        const std::string log = ScriptRun::readText(file.path());
        for (auto at = log.find(kRefused); at != std::string::npos; at = log.find(kRefused, at + 1)) ++count;
    }
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "Usage: kestrin_icloud_drive_refusal KESTRIN WORK E2E_FOLDER\n";
        return 2;
    }
    const fs::path work = ScriptDevice::prepareWorkFolder(argv[2]);

    ScriptDevice a(argv[1], work, argv[3], work / "device-a", "icloud-drive-", normalised);
    ScriptDevice b(argv[1], work, argv[3], work / "device-b", "icloud-drive-", normalised);

    // 1. A sets the vault up in iCloud Drive; B joins it.
    if (!a.run("a-first") || !b.run("b-restore")) return 1;
    const auto own = storeItemInfo(b.home());
    if (!own) {
        std::cerr << "B's store holds no login\n";
        return 1;
    }
    const std::string before = contentOf(*own);
    // 2. The hostile version.
    if (!writeDeepVersion(work)) return 1;
    // 3. B opens twice, the login as it was; one report.
    if (!b.run("b-refused-first") || !b.run("b-refused-again")) return 1;
    if (contentOf(*own) != before) {
        std::cerr << "B's own copy of the login changed\n";
        return 1;
    }
    if (!refusedVersionKept(b.home())) return 1;
    if (const size_t logged = refusalsLogged(b.home()); logged != 1) {
        std::cerr << "the refusal is logged " << logged << " times, not once\n";
        return 1;
    }
    // 4. A store damaged before the refusal existed: the deep version was
    // copied over B's own, with the time of B's copy of the container file.
    const auto container = containerCopyOf(b.home(), *own);
    if (!container) return 1;
    std::error_code error;
    fs::copy_file(*container, *own, fs::copy_options::overwrite_existing, error);
    if (!error) fs::last_write_time(*own, fs::last_write_time(*container), error);
    if (error) {
        std::cerr << "the deep version was not copied into B's store: " << error.message() << "\n";
        return 1;
    }
    if (!b.run("b-damaged-store")) return 1;
    std::cout << "iCloud Drive refusal: 5 runs passed\n";
    return 0;
}
