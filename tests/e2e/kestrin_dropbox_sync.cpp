// Two devices whose vault is kept in one Dropbox account (one KESTRIN_CLOUD,
// two KESTRIN_HOME folders), each driven by `kestrin --script` runs as a new
// user would use them:
//  1. A's first launch keeps the vault in Dropbox, linking the account
//     through the service's own screen and its callback into the app, and
//     adds two logins. B's first launch restores from the same account,
//     joins with A's passcode and shows the logins, in clear.
//  2. B renames a login; A, unlocked again, shows B's title.
//  3. B deletes the other login, received when it joined; A, launched
//     again, no longer lists it, and neither does B, launched again after A.
//   kestrin_dropbox_sync KESTRIN WORK E2E_FOLDER
// WORK is emptied first; each step STEP runs E2E_FOLDER/dropbox-STEP.script
// and compares what it prints with dropbox-STEP.expected. "@WORK@" in a
// script names the working folder, and the folder's path reads "@WORK@" in
// the printed screens. Dates, progress and the account's number (a new one
// for each run) are masked, the engines' console lines are left out of the
// comparison, and so is the screen printed right after the link is allowed
// (the first mirroring is under way). The pictures of the link screen, the
// join screen and A's list at the end are written in WORK.

#include <filesystem>
#include <iostream>
#include <string>

#include "tests/support/ScriptDevice.h"
#include "tests/support/TranscriptMask.h"

namespace fs = std::filesystem;

namespace {

using kestrin::test::ScriptDevice;

std::string normalised(const std::string& text) { return kestrin::test::maskDropboxTranscript(text, {"> tap Allow"}); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "Usage: kestrin_dropbox_sync KESTRIN WORK E2E_FOLDER\n";
        return 2;
    }
    const fs::path work = ScriptDevice::prepareWorkFolder(argv[2]);

    ScriptDevice a(argv[1], work, argv[3], work / "device-a", "dropbox-", normalised);
    ScriptDevice b(argv[1], work, argv[3], work / "device-b", "dropbox-", normalised);

    if (!a.run("a-first") || !b.run("b-restore") || !b.run("b-edit") || !a.run("a-outcome")) return 1;
    if (!b.run("b-delete") || !a.run("a-relaunch") || !b.run("b-relaunch")) return 1;
    std::cout << "Dropbox sync: 7 runs passed\n";
    return 0;
}
