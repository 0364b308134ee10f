// A vault turned over to the cloud record service from the Settings tab, on
// two devices (one KESTRIN_CLOUD, two KESTRIN_HOME folders), each driven by
// `kestrin --script` runs as a new user would use them:
//  1. A's first launch keeps the vault on the device and adds a login; then
//     A opens Settings, Synchronization, turns CloudKit on, moves the login's
//     category into it and forces a synchronisation, seen from 0 % to 100 %.
//  2. B's first launch restores from the cloud with A's passcode and shows
//     A's login.
//  3. A turns CloudKit off keeping its categories, which stay on A.
//   kestrin_cloud_settings KESTRIN WORK E2E_FOLDER
// WORK is emptied first; each step STEP runs E2E_FOLDER/cloud-settings-STEP.script
// and compares what it prints with cloud-settings-STEP.expected. Dates and
// how far a progress bar has come are masked. The internet probe of both
// devices loads a page served here on the loopback address. A mismatch
// leaves <name>.actual in the working folder.

#include <filesystem>
#include <iostream>
#include <string>

#include "tests/support/InternetProbePage.h"
#include "tests/support/ScriptDevice.h"
#include "tests/support/TranscriptMask.h"

namespace fs = std::filesystem;

namespace {

using kestrin::test::ScriptDevice;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "Usage: kestrin_cloud_settings KESTRIN WORK E2E_FOLDER\n";
        return 2;
    }
    const fs::path work = ScriptDevice::prepareWorkFolder(argv[2]);
    const kestrin::test::InternetProbePage probe;
    if (!probe.isRunning()) {
        std::cerr << "kestrin_cloud_settings: the probe's page could not be served\n";
        return 1;
    }
    ScriptDevice a(argv[1], work, argv[3], work / "device-a", "cloud-settings-", kestrin::test::maskDatesAndProgress);
    ScriptDevice b(argv[1], work, argv[3], work / "device-b", "cloud-settings-", kestrin::test::maskDatesAndProgress);
    if (!probe.pointDeviceAt(a.home()) || !probe.pointDeviceAt(b.home())) return 1;
    if (!a.run("a-first") || !a.run("a-turn-on") || !b.run("b-restore") || !a.run("a-turn-off")) return 1;
    std::cout << "cloud settings: 4 runs passed\n";
    return 0;
}
