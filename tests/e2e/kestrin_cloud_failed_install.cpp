// A device that reaches the cloud record service but not the internet (its
// probe page answers nothing) tries the cloud record service ("iCloud
// (synchronised)") and gives up each time:
//  1. first launch: the installation fails, "Cancel", the vault stays on the
//     device; in the synchronisation settings CloudKit is off; turned on there
//     it fails again and, given up, stays off; the category editor offers the
//     device only;
//  2. the next launch shows the same.
// Afterwards the device keeps no CloudKit link, registration or store folder.
//   kestrin_cloud_failed_install KESTRIN WORK E2E_FOLDER
// WORK is emptied first; each step STEP runs
// E2E_FOLDER/cloud-failed-install-STEP.script and compares what it prints
// with cloud-failed-install-STEP.expected (dates and progress masked).

#include <filesystem>
#include <iostream>
#include <string>

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/InternetProbePage.h"
#include "tests/support/ScriptDevice.h"
#include "tests/support/TranscriptMask.h"

namespace fs = std::filesystem;

namespace {

using kestrin::test::ScriptDevice;

// No setting that would link a CloudKit store at the next launch, and no
// CloudKit store folder.
bool keepsNoCloudKitStore(const fs::path& home) {
    platform::DeviceFolder::setHome(home);
    platform::NSUserDefaults::resetSharedInstances();
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    const platform::Value registered = defaults->objectForKey("cloudKitAllContextTokens");
    bool clean = !defaults->boolForKey("cloudKitActivated") && defaults->objectForKey("currentCloudKitContextID").isNull() &&
                 (registered.isNull() || (registered.dictionary() && registered.dictionary()->empty()));
    platform::NSUserDefaults::resetSharedInstances();
    if (!clean) std::cerr << "the settings of " << home << " still link or register a CloudKit store\n";
    for (const auto& entry : fs::recursive_directory_iterator(home)) {
        if (entry.path().filename().string().rfind("FileContextCloudKit", 0) == 0) {
            std::cerr << "a CloudKit store folder was left: " << entry.path() << "\n";
            clean = false;
        }
    }
    return clean;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "Usage: kestrin_cloud_failed_install KESTRIN WORK E2E_FOLDER\n";
        return 2;
    }
    const fs::path work = ScriptDevice::prepareWorkFolder(argv[2]);
    const kestrin::test::InternetProbePage probe(kestrin::test::InternetProbePage::Answer::Nothing);
    if (!probe.isRunning()) {
        std::cerr << "kestrin_cloud_failed_install: the probe's page could not be served\n";
        return 1;
    }
    ScriptDevice a(argv[1], work, argv[3], work / "device-a", "cloud-failed-install-",
                   kestrin::test::maskDatesAndProgress);
    if (!probe.pointDeviceAt(a.home())) return 1;
    if (!a.run("a-first") || !keepsNoCloudKitStore(a.home())) return 1;
    if (!a.run("a-relaunch") || !keepsNoCloudKitStore(a.home())) return 1;
    std::cout << "cloud failed install: 2 runs passed\n";
    return 0;
}
