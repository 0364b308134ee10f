// Two devices whose vault is kept in one Dropbox account (one KESTRIN_CLOUD,
// two KESTRIN_HOME folders), and a third party that writes into the app
// folder as a hostile or broken other device would:
//  1. A's first launch keeps the vault in Dropbox and adds two logins; B's
//     first launch restores from the account and joins.
//  2. The "Alpha" login's "item-info.plist" is replaced in the app folder by
//     a new revision of 200,000 nested arrays.
//  3. B is launched twice: it opens both times and shows the login as it
//     was; the refusal is reported once, at the first launch, and the
//     refused revision is kept in B's "Conflicts" folder. B's own copy of the
//     login is untouched, and the second launch's pass came to the revision
//     and refused it quietly.
//   kestrin_dropbox_refusal KESTRIN WORK E2E_FOLDER
// WORK is emptied first; each step STEP runs E2E_FOLDER/dropbox-STEP.script
// and compares what it prints with dropbox-STEP.expected. The pictures of
// the report and of B's list are written in WORK.

#include <filesystem>
#include <iostream>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dropbox/DropboxJournal.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/DeepPropertyList.h"
#include "tests/support/ScriptDevice.h"
#include "tests/support/ScriptRun.h"
#include "tests/support/TranscriptMask.h"

namespace fs = std::filesystem;

namespace {

using kestrin::test::ScriptDevice;
using kestrin::test::ScriptRun;

constexpr const char* kItemInfo = "item-info.plist";

std::string normalised(const std::string& text) { return kestrin::test::maskDropboxTranscript(text, {"> tap Allow"}); }

std::string contentOf(const fs::path& file) { return ScriptRun::readText(file); }

// The item informations of B's own store.
std::vector<fs::path> storeItemInfos(const fs::path& home) {
    std::vector<fs::path> found;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(home / "Library" / "Private Documents", error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->path().filename() == kItemInfo && it->path().parent_path().filename().string().rfind("i_", 0) == 0)
            found.push_back(it->path());
    return found;
}

// B's own store copy of the "Alpha" login's item information: the login
// made first (its other values are encrypted).
std::optional<fs::path> alphaItemInfo(const fs::path& home) {
    std::optional<fs::path> alpha;
    std::optional<double> first;
    for (const auto& file : storeItemInfos(home)) {
        const auto info = platform::PropertyList::readFile(file);
        const auto* created = info ? (*info)["CREATED_DATE"].date() : nullptr;
        if (created && (!first || created->timeIntervalSince1970() < *first)) {
            first = created->timeIntervalSince1970();
            alpha = file;
        }
    }
    if (!alpha) std::cerr << "B's store holds no item information of a login\n";
    return alpha;
}

// The app folder of the one account in the cloud folder.
std::optional<fs::path> appFolder(const fs::path& cloud) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(cloud / "dropbox", error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->path().filename() == "journal.sqlite") return it->path().parent_path();
    std::cerr << "no Dropbox app folder in " << cloud << "\n";
    return std::nullopt;
}

// Writes the deep list as a new revision of the login's "item-info.plist"
// in the app folder (the one whose folder is that of B's copy `own`), made
// on the revision the app folder holds.
bool writeDeepRevision(const fs::path& work, const fs::path& own) {
    const auto folder = appFolder(work / "cloud");
    auto journal = folder ? platform::DropboxJournal::open(*folder) : nullptr;
    if (!journal) return false;
    const std::string tail = "/" + platform::DropboxPath::lowercase((own.parent_path().parent_path().filename() /
                                                                     own.parent_path().filename() / kItemInfo)
                                                                        .string());
    int64_t last = 0;
    std::vector<std::string> paths;
    for (const auto& path : journal->changesAfter(0, &last))
        if (path.ends_with(tail)) paths.push_back(path);
    if (paths.size() != 1) {
        std::cerr << "the app folder holds " << paths.size() << " files ending in " << tail << ", not one\n";
        return false;
    }
    const auto path = platform::DropboxPath::fromString(paths.front());
    const auto entry = path ? journal->info(*path) : std::nullopt;
    if (!entry) {
        std::cerr << "the app folder has no entry for " << paths.front() << "\n";
        return false;
    }
    const fs::path deep = work / "deep-item-info.plist";
    const std::string text = kestrin::test::deepPropertyList();
    if (!platform::NSFileManager::writeAtomically(deep, platform::Bytes(text.begin(), text.end()))) return false;
    platform::Error error;
    const auto written = journal->write(*path, deep, entry->revision, std::numeric_limits<int64_t>::max(), &error);
    if (!written || written->path.stringValue() != path->stringValue()) {
        std::cerr << "the deep revision was not written: " << error.localizedDescription() << "\n";
        return false;
    }
    return true;
}

// The refused revision is kept, whole, in B's "Conflicts" folder.
bool refusedRevisionKept(const fs::path& home) {
    const std::string deep = kestrin::test::deepPropertyList();
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(home / "Library" / "Conflicts", error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->path().filename() == kItemInfo &&
            it->path().parent_path().filename().string().find(" Dropbox revision ") != std::string::npos &&
            contentOf(it->path()) == deep)
            return true;
    std::cerr << "B's Conflicts folder does not keep the refused revision\n";
    return false;
}

// How many times B's log files (a launch may roll them) hold `line`.
size_t timesLogged(const fs::path& home, std::string_view line) {
    size_t count = 0;
    std::error_code error;
    for (const auto& file : fs::directory_iterator(home / "Library" / "Caches" / "Logs", error)) {
        const std::string log = ScriptRun::readText(file.path());
        for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
    }
    return count;
}

// The refusal, logged as it is reported.
constexpr std::string_view kRefused = "that another device wrote was refused";
// A later pass over the revision refused, which reports nothing.
constexpr std::string_view kRefusedBefore = "This version of the file was refused before";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "Usage: kestrin_dropbox_refusal KESTRIN WORK E2E_FOLDER\n";
        return 2;
    }
    const fs::path work = ScriptDevice::prepareWorkFolder(argv[2]);

    ScriptDevice a(argv[1], work, argv[3], work / "device-a", "dropbox-", normalised);
    ScriptDevice b(argv[1], work, argv[3], work / "device-b", "dropbox-", normalised);

    // 1. A sets the vault up in Dropbox; B joins it.
    if (!a.run("a-first") || !b.run("b-restore")) return 1;
    const auto own = alphaItemInfo(b.home());
    if (!own) return 1;
    const std::string before = contentOf(*own);
    // 2. The hostile revision.
    if (!writeDeepRevision(work, *own)) return 1;
    // 3. B opens twice, the login as it was; one report.
    if (!b.run("b-refused-first")) return 1;
    const size_t passesBefore = timesLogged(b.home(), kRefusedBefore);
    if (!b.run("b-refused-again")) return 1;
    if (timesLogged(b.home(), kRefusedBefore) <= passesBefore) {
        std::cerr << "B's second launch did not come to the refused revision\n";
        return 1;
    }
    if (contentOf(*own) != before) {
        std::cerr << "B's own copy of the login changed\n";
        return 1;
    }
    if (!refusedRevisionKept(b.home())) return 1;
    if (const size_t logged = timesLogged(b.home(), kRefused); logged != 1) {
        std::cerr << "the refusal is logged " << logged << " times, not once\n";
        return 1;
    }
    std::cout << "Dropbox refusal: 4 runs passed\n";
    return 0;
}
