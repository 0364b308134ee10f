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
//   kestrin_cloud_sync KESTRIN WORK E2E_FOLDER
// WORK is emptied first; each step STEP runs E2E_FOLDER/cloud-sync-STEP.script
// and compares what it prints with cloud-sync-STEP.expected. "@WORK@" in a
// script names the working folder, and the folder's path reads "@WORK@" in
// the printed screens. Dates are masked, and so is how far a progress bar has
// come. The internet probe of both devices loads a page served here on the
// loopback address. A mismatch leaves <name>.actual in the working folder.

#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/cloudkit/CKDatabase.h"
#include "platform/cloudkit/CKDatabaseStore.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIDocumentPickerViewController.h"
#include "tests/support/LocalHTTPServer.h"
#include "tests/support/MinimalPDF.h"
#include "tests/support/ScriptRun.h"

namespace fs = std::filesystem;

namespace {

using kestrin::test::ScriptRun;

constexpr const char* kWorkPlaceholder = "@WORK@";
// The app's settings: the internet probe's page, the record service's container.
constexpr const char* kProbeURLKey = "KestrinInternetProbeURL";
constexpr const char* kContainer = "iCloud.com.tarsell.kestrin.cloudkit";
// The longest one run may take, and the longest a device takes to be ready
// for the other one, in real seconds.
constexpr double kRunSeconds = 600;
constexpr double kReadySeconds = 300;

std::string masked(const std::string& text) {
    static const std::regex date("[0-9]+/[0-9]+/[0-9]+");
    static const std::regex progress("<progress [0-9]+%>");
    return std::regex_replace(std::regex_replace(text, date, "<date>"), progress, "<progress>");
}

// One device: its folder, and its runs of the app.
class Device {
public:
    Device(std::string kestrin, fs::path work, fs::path e2e, fs::path home)
        : kestrin_(std::move(kestrin)), work_(std::move(work)), e2e_(std::move(e2e)), home_(std::move(home)) {}

    const fs::path& home() const { return home_; }

    // Starts the run of a step; false when it could not start.
    bool start(const std::string& step) {
        step_ = step;
        const fs::path source = e2e_ / ("cloud-sync-" + step + ".script");
        script_ = work_ / source.filename();
        std::ofstream(script_, std::ios::binary)
            << ScriptRun::replaceAll(ScriptRun::readText(source), kWorkPlaceholder, work_.string());
        printed_ = work_ / ("cloud-sync-" + step + ".printed");
        pid_ = fork();
        if (pid_ < 0) {
            std::cerr << "the run of " << step << " could not start\n";
            return false;
        }
        if (pid_ == 0) {
            setenv("KESTRIN_HOME", home_.c_str(), 1);
            if (!std::freopen(printed_.c_str(), "w", stdout)) _exit(127);
            execl(kestrin_.c_str(), kestrin_.c_str(), "--script", script_.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Readable once the run has ended: waits are woken by it, never by a clock.
        endDescriptor_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
        if (endDescriptor_ < 0) {
            std::cerr << "the run of " << step << " cannot be watched\n";
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            return false;
        }
        return true;
    }

    // Readable once the current run has ended.
    int endDescriptor() const { return endDescriptor_; }

    // Whether the run has ended (its status then kept).
    bool ended() {
        if (status_) return true;
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            ::close(endDescriptor_);
            endDescriptor_ = -1;
        }
        return status_.has_value();
    }

    // Waits for the run to end and compares what it printed.
    bool finish() {
        if (!waitUntil([this] { return ended(); }, {endDescriptor_}, kRunSeconds)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            ::close(endDescriptor_);
            endDescriptor_ = -1;
            std::cerr << "the run of " << step_ << " did not end within " << kRunSeconds << " s\n";
            return false;
        }
        const std::string actual = ScriptRun::replaceAll(ScriptRun::readText(printed_), work_.string(), kWorkPlaceholder);
        const int status = *status_;
        status_.reset();
        if (status != 0) {
            std::cerr << "kestrin ended with status " << status << " on " << script_ << "\n" << actual;
            return false;
        }
        const fs::path expected = e2e_ / ("cloud-sync-" + step_ + ".expected");
        if (masked(actual) != masked(ScriptRun::readText(expected))) {
            const fs::path out = expected.stem().string() + ".actual";
            std::ofstream(out, std::ios::binary) << actual;
            std::cerr << "the printed screens differ from " << expected << "; see " << fs::absolute(out) << "\n";
            return false;
        }
        return true;
    }

    bool run(const std::string& step) { return start(step) && finish(); }

    // Waits until `condition` holds, at most `seconds`, looking at it again
    // each time one of `descriptors` becomes readable (a run's end, the events
    // of a watched folder, which `drain` reads away).
    template <class Condition>
    static bool waitUntil(Condition condition, const std::vector<int>& descriptors, double seconds,
                          const std::function<void()>& drain = {}) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        std::vector<pollfd> watched;
        for (int descriptor : descriptors) watched.push_back({descriptor, POLLIN, 0});
        while (!condition()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now()).count();
            if (left <= 0) return false;
            if (::poll(watched.data(), watched.size(), static_cast<int>(left)) < 0 && errno != EINTR) return false;
            if (drain) drain();
        }
        return true;
    }

private:
    std::string kestrin_;
    fs::path work_;
    fs::path e2e_;
    fs::path home_;
    std::string step_;
    fs::path script_;
    fs::path printed_;
    pid_t pid_ = -1;
    int endDescriptor_ = -1;
    std::optional<int> status_;
};

// Waits until `file` exists or the run of `device` ends, at most `seconds`:
// woken by what is made in the file's folder and by the run's end.
bool waitForFileOrEnd(const fs::path& file, Device& device, double seconds) {
    const int events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (events < 0 || ::inotify_add_watch(events, file.parent_path().c_str(),
                                          IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        if (events >= 0) ::close(events);
        std::cerr << "the folder of " << file << " cannot be watched\n";
        return false;
    }
    const auto drain = [events] {
        alignas(inotify_event) char buffer[4096];
        while (::read(events, buffer, sizeof buffer) > 0) {
        }
    };
    // The watch is in place before the first look, so nothing made meanwhile is missed.
    const bool found = Device::waitUntil([&] { return fs::exists(file) || device.ended(); },
                                         {events, device.endDescriptor()}, seconds, drain);
    ::close(events);
    return found && fs::exists(file);
}

// Settings written in a device's folder, as its owner would have them.
bool setUpDevice(const fs::path& home, const std::string& probeURL) {
    platform::DeviceFolder::setHome(home);
    platform::NSUserDefaults::resetSharedInstances();
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->setObject(platform::Value(probeURL), kProbeURLKey);
    const bool saved = defaults->synchronize();
    platform::NSUserDefaults::resetSharedInstances();
    if (!saved) std::cerr << "the settings of " << home << " could not be written\n";
    return saved;
}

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
    const fs::path work = fs::absolute(argv[2]);
    std::error_code ignored;
    fs::remove_all(work, ignored);
    fs::create_directories(work);
    const fs::path cloud = work / "cloud";
    setenv("KESTRIN_CLOUD", cloud.c_str(), 1);
    platform::DeviceFolder::setCloud(cloud);

    kestrin::test::LocalHTTPServer probe([](const kestrin::test::LocalHTTPServer::Request& request) {
        kestrin::test::LocalHTTPServer::Response response;
        response.status = request.path == "/probe" ? 200 : 404;
        response.body = "ok";
        return response;
    });
    if (!probe.isRunning()) {
        std::cerr << "kestrin_cloud_sync: the probe's page could not be served\n";
        return 1;
    }
    Device a(argv[1], work, argv[3], work / "device-a");
    Device b(argv[1], work, argv[3], work / "device-b");
    if (!setUpDevice(a.home(), probe.url("/probe")) || !setUpDevice(b.home(), probe.url("/probe"))) return 1;

    // 1. A sets the vault up in the cloud; B joins it.
    if (!a.run("a-first") || !a.run("a-second") || !b.run("b-restore")) return 1;

    // 2. B waits for A's new document, then deletes a login, which leaves A.
    const fs::path ready = work / "b-ready.png";
    if (!b.start("b-watch")) return 1;
    if (!waitForFileOrEnd(ready, b, kReadySeconds)) {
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
    std::cout << "cloud sync: 11 runs passed\n";
    return 0;
}
