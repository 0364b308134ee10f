// A new user's first launch into the cloud record service ("iCloud
// (synchronised)"), on two device folders (one KESTRIN_CLOUD, two
// KESTRIN_HOME folders) started as `make run` starts the app: every run goes
// through scripts/run-app, which starts the sharing backend on a free
// loopback port and hands its address to the app. Nothing here writes a
// setting of the devices, so the internet probe asks the page that the
// backend of that run serves:
//  1. A's first launch keeps the vault in the cloud and adds a login.
//  2. B's first launch restores from the cloud, joins with A's PIN and shows
//     A's login in clear.
// Neither device's settings name a probe page afterwards.
//   kestrin_cloud_first_launch RUN_APP BUILD_DIR WORK E2E_FOLDER
// WORK is emptied first; each step STEP runs
// E2E_FOLDER/cloud-first-launch-STEP.script and compares what it prints with
// cloud-first-launch-STEP.expected. Dates and how far a progress bar has come
// are masked. The pictures of the storage choice, the join screen and both
// lists are written in WORK. A mismatch leaves <name>.actual in the working
// folder.

#include <filesystem>
#include <iostream>
#include <string>

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/RunAppLauncher.h"
#include "tests/support/ScriptDevice.h"
#include "tests/support/TranscriptMask.h"

namespace fs = std::filesystem;

namespace {

using kestrin::test::ScriptDevice;

// The setting that would name the probe's page.
constexpr const char* kProbeSetting = "KestrinInternetProbeURL";

bool namesNoProbePage(const fs::path& home) {
    platform::DeviceFolder::setHome(home);
    platform::NSUserDefaults::resetSharedInstances();
    const bool none = platform::NSUserDefaults::standardUserDefaults()->objectForKey(kProbeSetting).isNull();
    platform::NSUserDefaults::resetSharedInstances();
    if (!none) std::cerr << "the settings of " << home << " name a probe page\n";
    return none;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "Usage: kestrin_cloud_first_launch RUN_APP BUILD_DIR WORK E2E_FOLDER\n";
        return 2;
    }
    const fs::path work = ScriptDevice::prepareWorkFolder(argv[3]);
    const std::string launcher = kestrin::test::RunAppLauncher::write(work, argv[1], argv[2]).string();
    if (launcher.empty()) return 1;
    ScriptDevice a(launcher, work, argv[4], work / "device-a", "cloud-first-launch-", kestrin::test::maskDatesAndProgress);
    ScriptDevice b(launcher, work, argv[4], work / "device-b", "cloud-first-launch-", kestrin::test::maskDatesAndProgress);
    if (!a.run("a-first") || !b.run("b-join")) return 1;
    if (!namesNoProbePage(a.home()) || !namesNoProbePage(b.home())) return 1;
    std::cout << "cloud first launch: 2 runs passed\n";
    return 0;
}
