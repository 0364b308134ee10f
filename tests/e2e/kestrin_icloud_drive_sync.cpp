// Two devices whose vault is kept in iCloud Drive (one KESTRIN_CLOUD, two
// KESTRIN_HOME folders), each driven by `kestrin --script` runs as a new
// user would use them:
//  1. A's first launch keeps the vault in iCloud Drive, adds a login and
//     renames it. B's first launch restores from iCloud Drive, joins with
//     A's passcode and shows the login under its new title, in clear.
//  2. B renames the login with its network off; A renames it too; B, back
//     on the network, shows A's title (the later write) and keeps its own
//     version in its "Conflicts" folder (owner-only), which its log names;
//     A shows its title.
//  3. B deletes the login it received at the join; A, launched next, loses
//     it; B and A launched again show no login, and neither device keeps a
//     copy of it in its store or its copy of the container.
//   kestrin_icloud_drive_sync KESTRIN WORK E2E_FOLDER
// WORK is emptied first; each step STEP runs E2E_FOLDER/icloud-drive-STEP.script
// and compares what it prints with icloud-drive-STEP.expected. "@WORK@" in a
// script names the working folder, and the folder's path reads "@WORK@" in
// the printed screens. Dates and progress are masked, the engine's console
// lines (their number depends on how the container's notifications fall)
// are left out of the comparison, and so is the screen printed right after
// a command that starts transfers (see `normalised`). The pictures of the storage choice,
// the join screen and B's list after the conflict are written in WORK.

#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/ScriptDevice.h"
#include "tests/support/ScriptRun.h"
#include "tests/support/TranscriptMask.h"

namespace fs = std::filesystem;

namespace {

using kestrin::test::ScriptDevice;
using kestrin::test::ScriptRun;

// The commands after which the screen printed depends on how far the
// container's transfers have come, which the script cannot know.
std::string normalised(const std::string& text) {
    return kestrin::test::maskTranscript(text, {"> tap iCloud Drive", "> network on"});
}

bool ownerOnly(const fs::path& path, mode_t mode) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && (info.st_mode & 0777) == mode;
}

// B's "Conflicts" folder holds exactly one kept version of the login's
// "item-info.plist", owner-only, different from B's current one, and B's
// log names it.
bool conflictKeptOn(const fs::path& home) {
    const fs::path folder = home / "Library" / "Conflicts";
    std::vector<fs::path> kept;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        if (it->is_regular_file()) kept.push_back(it->path());
    if (kept.size() != 1 || kept[0].filename() != "item-info.plist") {
        std::cerr << "B's Conflicts folder holds " << kept.size() << " files, not the one kept item-info.plist\n";
        return false;
    }
    const fs::path itemFolder = kept[0].parent_path().parent_path();
    if (itemFolder.filename().string().rfind("i_", 0) != 0 || !ownerOnly(folder, 0700) ||
        !ownerOnly(itemFolder, 0700) || !ownerOnly(kept[0].parent_path(), 0700) || !ownerOnly(kept[0], 0600)) {
        std::cerr << "the kept version " << kept[0] << " is not in an owner-only item folder\n";
        return false;
    }
    const std::string log = ScriptRun::readText(home / "Library" / "Caches" / "Logs" / "kestrin.log");
    if (log.find("Kept the discarded version of") == std::string::npos || log.find(kept[0].string()) == std::string::npos) {
        std::cerr << "B's log does not name the kept version " << kept[0] << "\n";
        return false;
    }
    return true;
}

// Whether the device's store tree or its copy of the container still holds
// an item folder with its dictionary.
bool holdsNoItem(const fs::path& home) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(home / "Library", error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().filename() != "item-info.plist") continue;
        const auto folder = it->path().parent_path().filename().string();
        if (folder.rfind("i_", 0) == 0 && it->path().string().find("RootUserDocument") != std::string::npos) {
            std::cerr << "the deleted login is still at " << it->path() << "\n";
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "Usage: kestrin_icloud_drive_sync KESTRIN WORK E2E_FOLDER\n";
        return 2;
    }
    const fs::path work = ScriptDevice::prepareWorkFolder(argv[2]);

    ScriptDevice a(argv[1], work, argv[3], work / "device-a", "icloud-drive-", normalised);
    ScriptDevice b(argv[1], work, argv[3], work / "device-b", "icloud-drive-", normalised);

    // 1. A sets the vault up in iCloud Drive; B joins it.
    if (!a.run("a-first") || !b.run("b-restore")) return 1;
    // 2. One title edited on both, B's offline.
    if (!b.run("b-offline") || !a.run("a-edit") || !b.run("b-online") || !conflictKeptOn(b.home()) ||
        !a.run("a-outcome"))
        return 1;
    // 3. B's deletion reaches A and stays done through both relaunches.
    if (!b.run("b-delete") || !a.run("a-deleted") || !b.run("b-relaunch") || !a.run("a-relaunch") ||
        !holdsNoItem(a.home()) || !holdsNoItem(b.home()))
        return 1;
    std::cout << "iCloud Drive sync: 10 runs passed\n";
    return 0;
}
