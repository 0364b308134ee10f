// A vault kept on the device that is turned over to Dropbox from the Settings
// tab, on one device (its KESTRIN_HOME folder, and the working folder's
// cloud folder as the Dropbox account), driven by `kestrin --script` runs as
// a new user would use it:
//  1. A's first launch keeps the vault on the device and adds a login.
//  2. A opens Settings, Synchronization, turns Dropbox on and links the
//     account through the service's own sheet (an address typed, the link
//     allowed); the login's category moves into the Dropbox store.
//  3. A opens the Dropbox troubleshooting, rebuilds the store's local copy
//     from Dropbox (the login is still there, the account still linked),
//     then resets it after the confirmation (the category is gone).
//   kestrin_dropbox_settings KESTRIN WORK E2E_FOLDER
// WORK is emptied first; each step STEP runs
// E2E_FOLDER/dropbox-settings-STEP.script and compares what it prints with
// dropbox-settings-STEP.expected. Dates, progress and the account's number
// are masked, the engines' console lines are left out of the comparison, and
// so are the screens printed right after the link is allowed and after the
// rebuild starts (transfers are under way); the next `wait` shows where they
// led. The pictures of every screen reached are written in WORK. A mismatch
// leaves <name>.actual in the current folder.

#include <filesystem>
#include <iostream>
#include <string>

#include "tests/support/ScriptDevice.h"
#include "tests/support/TranscriptMask.h"

namespace fs = std::filesystem;

namespace {

using kestrin::test::ScriptDevice;

std::string normalised(const std::string& text) {
    return kestrin::test::maskDropboxTranscript(text, {"> tap Allow", "> tap Rebuild Cache"});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "Usage: kestrin_dropbox_settings KESTRIN WORK E2E_FOLDER\n";
        return 2;
    }
    const fs::path work = ScriptDevice::prepareWorkFolder(argv[2]);
    ScriptDevice a(argv[1], work, argv[3], work / "device-a", "dropbox-settings-", normalised);
    if (!a.run("a-first") || !a.run("a-link") || !a.run("a-troubleshoot")) return 1;
    std::cout << "Dropbox settings: 3 runs passed\n";
    return 0;
}
