// A storage location turned on from the Settings tab takes effect at once, for
// each kind (CloudKit, iCloud Drive, Dropbox), on two device folders (one
// KESTRIN_CLOUD, two KESTRIN_HOME folders) started as `make run` starts the
// app (scripts/run-app, the sharing backend beside it; no probe setting):
//  1. A's first launch keeps the vault on the device and adds a login.
//  2. A turns the kind on from Settings, Synchronization; in the same run the
//     category editor offers the new store and the login's category moves
//     into it.
//  3. B's first launch, with A not run again, restores from that storage,
//     joins with A's PIN and shows A's login in clear.
//   kestrin_storage_from_settings RUN_APP BUILD_DIR WORK E2E_FOLDER KIND
// KIND is "cloudkit", "icloud-drive" or "dropbox". WORK is emptied first;
// step 1 runs E2E_FOLDER/storage-on-a-first.script, the others
// storage-on-KIND-STEP.script, each compared with its .expected. Dates,
// progress, the Dropbox account's number and the engines' console lines are
// masked, and so is the screen printed right after a command that starts
// transfers. The pictures of the settings, the category editor's choice, the
// join screen and B's login are written in WORK. A mismatch leaves
// <name>.actual in the current folder.

#include <filesystem>
#include <iostream>
#include <string>

#include "tests/support/RunAppLauncher.h"
#include "tests/support/ScriptDevice.h"
#include "tests/support/TranscriptMask.h"

namespace fs = std::filesystem;

namespace {

using kestrin::test::ScriptDevice;


// The commands after which the screen printed depends on how far transfers have come.
std::string normalised(const std::string& text) {
    return kestrin::test::maskDropboxTranscript(text, {"> tap Allow", "> tap iCloud Drive", "> tap Continue"});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "Usage: kestrin_storage_from_settings RUN_APP BUILD_DIR WORK E2E_FOLDER KIND\n";
        return 2;
    }
    const std::string kind = argv[5];
    if (kind != "cloudkit" && kind != "icloud-drive" && kind != "dropbox") {
        std::cerr << "kestrin_storage_from_settings: unknown kind " << kind << "\n";
        return 2;
    }
    const fs::path work = ScriptDevice::prepareWorkFolder(argv[3]);
    const std::string launcher = kestrin::test::RunAppLauncher::write(work, argv[1], argv[2]).string();
    if (launcher.empty()) return 1;
    ScriptDevice a(launcher, work, argv[4], work / "device-a", "storage-on-", normalised);
    ScriptDevice b(launcher, work, argv[4], work / "device-b", "storage-on-", normalised);
    if (!a.run("a-first") || !a.run(kind + "-a-on") || !b.run(kind + "-b-restore")) return 1;
    std::cout << "storage from settings (" << kind << "): 3 runs passed\n";
    return 0;
}
