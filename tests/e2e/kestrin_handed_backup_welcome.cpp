// A backup handed over at the welcome of a new device, as a new user meets
// it (one KESTRIN_CLOUD, three KESTRIN_HOME folders):
//  1. A, set up by kestrin_make_vault from its recipe, makes a user backup
//     through Settings, "Export Backup" and "Export to iTunes".
//  2. Another app hands that file to the new device B at its welcome: the
//     restore is offered at once, and "Yes, import" restores it with A's
//     backup key; B then lists A's items.
//  3. The new device C gets the same file on its first set-up step, where
//     nothing is offered; back at the welcome, "From a backup file" lists
//     it. A cancelled prompt and a wrong key leave it listed; A's key
//     restores it, and C lists A's items.
// Each restored device keeps nothing waiting, and the file stays with the
// app that handed it.
//   kestrin_handed_backup_welcome KESTRIN MAKE_VAULT WORK E2E_FOLDER RECIPE_A
// WORK is emptied first; each step STEP runs
// E2E_FOLDER/handed-backup-welcome-STEP.script ("@BACKUP@" reads the handed
// file's path) and compares what it prints with
// handed-backup-welcome-STEP.expected. Dates and how far a progress bar has
// come are masked. The pictures of the offer, the prompt and the listed
// backup are written in WORK. A mismatch leaves <name>.actual in the current
// folder.

#include <cstdlib>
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

constexpr const char* kPrefix = "handed-backup-welcome-";

bool setUpDevice(const std::string& makeVault, const fs::path& home, const std::string& recipe) {
    setenv("KESTRIN_HOME", home.c_str(), 1);
    std::string output;
    const int status = ScriptRun::runCommandLine(
        ScriptRun::shellQuoted(makeVault) + " --recipe " + ScriptRun::shellQuoted(recipe) + " 2>&1", &output);
    unsetenv("KESTRIN_HOME");
    if (status != 0) std::cerr << "the device " << home << " could not be set up:\n" << output;
    return status == 0;
}

// The user backups ("vqbx") in a folder.
std::vector<fs::path> userBackupsIn(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code code;
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
        if (it->is_regular_file() && it->path().extension() == ".vqbx") found.push_back(it->path());
    }
    return found;
}

// Whether anything still waits for import on the device.
bool nothingWaits(const fs::path& home) {
    const fs::path waiting = home / "Library" / "Private Documents" / "UserFileWaitingForImport";
    std::error_code code;
    if (fs::exists(waiting, code) && !fs::is_empty(waiting, code)) {
        std::cerr << "a restored backup still waits for import in " << waiting << "\n";
        return false;
    }
    return true;
}

bool pictured(const std::vector<fs::path>& pictures) {
    for (const auto& picture : pictures) {
        std::error_code code;
        if (!fs::is_regular_file(picture, code) || fs::file_size(picture, code) == 0) {
            std::cerr << "no picture " << picture << "\n";
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "Usage: kestrin_handed_backup_welcome KESTRIN MAKE_VAULT WORK E2E_FOLDER RECIPE_A\n";
        return 2;
    }
    const std::string kestrin = argv[1];
    const fs::path work = ScriptDevice::prepareWorkFolder(argv[3]);
    const auto mask = kestrin::test::maskDatesAndProgress;
    ScriptDevice a(kestrin, work, argv[4], work / "device-a", kPrefix, mask);
    ScriptDevice b(kestrin, work, argv[4], work / "device-b", kPrefix, mask);
    ScriptDevice c(kestrin, work, argv[4], work / "device-c", kPrefix, mask);

    if (!setUpDevice(argv[2], a.home(), argv[5]) || !a.run("a-export")) return 1;
    const auto exported = userBackupsIn(a.home() / "Documents");
    if (exported.size() != 1) {
        std::cerr << "device A exported " << exported.size() << " user backups to its Documents folder, expected 1\n";
        return 1;
    }
    // Another app hands the file over from a folder of its own.
    const fs::path handed = work / "handed" / exported.front().filename();
    fs::create_directories(handed.parent_path());
    fs::copy_file(exported.front(), handed);
    b.setPlaceholder("BACKUP", handed.string());
    c.setPlaceholder("BACKUP", handed.string());

    if (!b.run("b-offer") || !nothingWaits(b.home())) return 1;
    if (!c.run("c-row") || !nothingWaits(c.home())) return 1;
    if (!fs::exists(handed)) {
        std::cerr << "the handed file was taken from the app that handed it\n";
        return 1;
    }
    if (!pictured({work / "offer.png", work / "offer-prompt.png", work / "b-list.png", work / "row.png",
                   work / "row-kept.png", work / "row-invalid-key.png", work / "c-list.png"}))
        return 1;
    std::cout << "handed backup at the welcome: 3 runs passed\n";
    return 0;
}
