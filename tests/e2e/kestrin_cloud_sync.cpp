// Two devices whose vault is kept in the cloud record service (one
// KESTRIN_CLOUD, two KESTRIN_HOME folders), each driven by `kestrin --script`
// runs as a new user would use them:
//  1. A's first launch keeps the vault in the cloud and adds two logins; its
//     next launch sends the rest of the vault. B's first launch restores from
//     the cloud, is refused a wrong passcode on the other device's login
//     screen, joins with A's passcode and shows A's items decrypted.
//  2. B runs and waits for a document that A adds meanwhile (A starts once B
//     has left its ready picture); B deletes a login, and A, still running,
//     sees it leave.
//  3. B adds a login under its own key, then edits a title with its network
//     off; A edits the same title; B, back on the network, takes A's title
//     over its own and sends it again; A shows the same, and opens B's login
//     with the passcode set up on B (the join screen's device panel first).
//  4. A's account is full, then its largest asset is small: A adds a login and
//     is told the storage is full, then a document and is told it is too big.
//  5. With A not running, B deletes A's login that it received when it
//     joined; A's next launch loses it, and A deletes B's login; B's next
//     launch loses that one; each device launched again (B twice) still has
//     neither.
//   kestrin_cloud_sync KESTRIN WORK E2E_FOLDER
// WORK is emptied first; each step STEP runs E2E_FOLDER/cloud-sync-STEP.script
// and compares what it prints with cloud-sync-STEP.expected. "@WORK@" in a
// script names the working folder, and the folder's path reads "@WORK@" in
// the printed screens. Dates are masked, and so is how far a progress bar has
// come. The internet probe of both devices loads a page served here on the
// loopback address. A mismatch leaves <name>.actual in the working folder.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/cloudkit/CKDatabase.h"
#include "platform/cloudkit/CKDatabaseStore.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/uikit/UIDocumentPickerViewController.h"
#include "tests/support/InternetProbePage.h"
#include "tests/support/MinimalPDF.h"
#include "tests/support/ScriptDevice.h"
#include "tests/support/TranscriptMask.h"

namespace fs = std::filesystem;

namespace {

using kestrin::test::ScriptDevice;
// The record service's container.
constexpr const char* kContainer = "iCloud.com.tarsell.kestrin.cloudkit";
// The longest a device takes to be ready for the other one, in real seconds.
constexpr double kReadySeconds = 300;

// The account's storage quota and largest asset, as the service's owner sets them.
bool setAccountLimits(const fs::path& home, int64_t quota, int64_t assetLimit) {
    platform::DeviceFolder::setHome(home);
    platform::CKDatabase database(kContainer);
    platform::Error error;
    if (database.setAccountLimits(quota, assetLimit, &error)) return true;
    std::cerr << "the account's limits could not be set: " << error.localizedDescription() << "\n";
    return false;
}

// A one-page document in the device's "Files" provider.
bool putDocument(const fs::path& home, const std::string& name) {
    platform::DeviceFolder::setHome(home);
    const fs::path folder = platform::UIDocumentPickerViewController::providerFolder();
    std::error_code error;
    fs::create_directories(folder, error);
    const std::string stream = "BT /F1 24 Tf 72 720 Td (Warranty) Tj ET";
    std::ofstream(folder / name, std::ios::binary) << kestrin::test::pdfFromObjects(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
         "/Resources << /Font << /F1 5 0 R >> >> >>",
         "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
    return fs::exists(folder / name);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "Usage: kestrin_cloud_sync KESTRIN WORK E2E_FOLDER\n";
        return 2;
    }
    const fs::path work = ScriptDevice::prepareWorkFolder(argv[2]);

    const kestrin::test::InternetProbePage probe;
    if (!probe.isRunning()) {
        std::cerr << "kestrin_cloud_sync: the probe's page could not be served\n";
        return 1;
    }
    ScriptDevice a(argv[1], work, argv[3], work / "device-a", "cloud-sync-", kestrin::test::maskDatesAndProgress);
    ScriptDevice b(argv[1], work, argv[3], work / "device-b", "cloud-sync-", kestrin::test::maskDatesAndProgress);
    if (!probe.pointDeviceAt(a.home()) || !probe.pointDeviceAt(b.home())) return 1;

    // 1. A sets the vault up in the cloud; B joins it.
    if (!a.run("a-first") || !a.run("a-second") || !b.run("b-restore")) return 1;

    // 2. B waits for A's new document, then deletes a login, which leaves A.
    const fs::path ready = work / "b-ready.png";
    if (!b.start("b-watch")) return 1;
    if (!b.waitForFileOrEnd(ready, kReadySeconds)) {
        std::cerr << "device B did not get ready for A's change\n";
        b.finish();
        return 1;
    }
    if (!putDocument(a.home(), "charlie.pdf") || !a.start("a-add")) return 1;
    const bool added = a.finish();
    if (!b.finish() || !added) return 1;

    // 3. One title edited on both, B's offline.
    if (!b.run("b-offline") || !a.run("a-edit") || !b.run("b-online") || !a.run("a-outcome")) return 1;

    // 4. The account's storage warnings.
    if (!setAccountLimits(a.home(), 0, platform::CKDatabaseStore::kDefaultAssetLimitBytes) || !a.run("a-full"))
        return 1;
    if (!putDocument(a.home(), "warranty.pdf") ||
        !setAccountLimits(a.home(), platform::CKDatabaseStore::kDefaultQuotaBytes, 64) || !a.run("a-too-big"))
        return 1;

    // 5. Deletions on either device stay done through the relaunches.
    if (!setAccountLimits(a.home(), platform::CKDatabaseStore::kDefaultQuotaBytes,
                          platform::CKDatabaseStore::kDefaultAssetLimitBytes))
        return 1;
    if (!b.run("b-delete") || !a.run("a-lost") || !b.run("b-relaunch") || !a.run("a-relaunch") ||
        !b.run("b-relaunch"))
        return 1;
    std::cout << "cloud sync: 16 runs passed\n";
    return 0;
}
