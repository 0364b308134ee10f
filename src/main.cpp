// The app's entry point: hands control to the application loop, and carries
// the terminal front end (interactive on a terminal, or driven by a script).

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "crypto/CryptoLibraryPreparation.h"
#include "platform/bluetooth/BluetoothAir.h"
#include "platform/coredata/SQLiteConnection.h"
#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/MainQueueReleased.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/ProcessHeap.h"
#include "platform/foundation/RunRecord.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"
#include "platform/log/DDLog.h"
#include "platform/net/NetworkLibraryPreparation.h"
#include "platform/terminal/TerminalPresenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationMain.h"
#include "platform/ubiquity/UbiquityContainer.h"
#include "shell/AppComposition.h"
#include "shell/AppDelegateIOS.h"
#include "shell/UIApplicationKestrin.h"
#include "store/ContextManagement.h"

namespace {

const char* kUsage =
    "Usage: kestrin [--script FILE [--screenshots DIR]] [--version] [--help]\n"
    "\n"
    "Without arguments on a terminal, kestrin shows its screens as text and\n"
    "takes commands; elsewhere it starts and ends at once.\n"
    "\n"
    "  --script FILE  run the commands of FILE, one a line, printing the screen\n"
    "                 after each; stops with FILE:LINE on the first one whose\n"
    "                 target is not on screen (exit status 1)\n"
    "  --screenshots DIR  with --script, also write each printed screen as a\n"
    "                 PNG picture in DIR (screen-001.png, screen-002.png, ...)\n"
    "  --version      print the version\n"
    "  --help         print this help\n"
    "\n"
    "Commands:\n";

// The longest a screen waits at the terminal for the app to settle, in seconds.
constexpr double kInteractiveSettleSeconds = 10.0;

// The options, then every command of the terminal front end.
std::string usage() { return kUsage + platform::TerminalPresenter::commandList(); }

// The app's application class and delegate, handed the composition's
// services; the console log only when no screen is drawn on the console.
std::shared_ptr<platform::UIApplication> makeApplication() { return std::make_shared<kestrin::UIApplicationKestrin>(); }
std::function<std::shared_ptr<platform::UIApplicationDelegate>()> makeDelegate(
    const kestrin::ShellDependencies& services, bool consoleLogging) {
    return [services, consoleLogging] { return std::make_shared<kestrin::AppDelegateIOS>(services, consoleLogging); };
}

// Runs `work` on the main queue once the application has launched.
std::shared_ptr<platform::NotificationObserver> afterLaunch(std::function<void()> work) {
    return platform::NSNotificationCenter::defaultCenter().addObserverForName(
        platform::UIApplicationDidFinishLaunchingNotification, nullptr,
        [work = std::move(work)](const platform::NSNotification&) { platform::MainRunLoop::enqueue(work); });
}

int runScript(int argc, char** argv, const kestrin::ShellDependencies& services, const std::string& path,
              const std::optional<std::string>& screenshots) {
    // Scripts run on the virtual clock so that their output is the same on every run.
    platform::Clock::useVirtual();
    platform::TerminalPresenter presenter(std::cout, std::cerr);
    if (screenshots) presenter.setScreenshotDirectory(*screenshots);
    int status = 0;
    auto observer = afterLaunch([&] {
        status = presenter.runScript(path);
        platform::UIApplication::sharedApplication()->terminate();
    });
    platform::UIApplicationMain(argc, argv, makeApplication, makeDelegate(services, false));
    return status;
}

int runInteractive(int argc, char** argv, const kestrin::ShellDependencies& services) {
    auto presenter = std::make_shared<platform::TerminalPresenter>(std::cout, std::cerr);
    // A person sees the screen as it is after this long, still busy or not.
    presenter->setSettleBound(kInteractiveSettleSeconds);
    auto prompt = [] {
        std::cout << "> " << std::flush;
    };
    auto observer = afterLaunch([presenter, prompt] {
        presenter->handleInteractiveLine("show");
        prompt();
        // The terminal is read on its own thread; each line runs on the main
        // queue, the next one handed over once its screen is printed (lines
        // pasted at once run one after the other, each with its screen). The
        // reader's reference to the presenter is let go there too.
        std::thread([reader = platform::MainQueueReleased<platform::TerminalPresenter>(presenter), prompt] {
            std::string line;
            while (std::getline(std::cin, line)) {
                auto handled = std::make_shared<std::promise<void>>();
                auto done = handled->get_future();
                platform::MainRunLoop::enqueue([presenter = reader.get(), prompt, line, handled] {
                    presenter->handleInteractiveLine(line);
                    if (presenter->quitRequested()) {
                        platform::UIApplication::sharedApplication()->terminate();
                    } else {
                        prompt();
                    }
                    handled->set_value();
                });
                // A line the ending app never ran lets go of its promise: the wait ends too.
                done.wait();
            }
            platform::MainRunLoop::enqueue([] { platform::UIApplication::sharedApplication()->terminate(); });
        }).detach();
    });
    platform::UIApplicationMain(argc, argv, makeApplication, makeDelegate(services, false));
    std::cout << std::endl;
    return 0;
}

int runDetached(int argc, char** argv, const kestrin::ShellDependencies& services) {
    // Not on a terminal: start, let the launch finish, and end cleanly.
    auto observer = afterLaunch([] { platform::UIApplication::sharedApplication()->terminate(); });
    platform::UIApplicationMain(argc, argv, makeApplication, makeDelegate(services, true));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::string> script;
    std::optional<std::string> screenshots;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("kestrin %s\n", KESTRIN_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage().c_str(), stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--script") == 0) {
            if (i + 1 >= argc) {
                std::fputs("kestrin: --script needs a file\n", stderr);
                std::fputs(usage().c_str(), stderr);
                return 2;
            }
            script = argv[++i];
            continue;
        }
        if (std::strcmp(argv[i], "--screenshots") == 0) {
            if (i + 1 >= argc) {
                std::fputs("kestrin: --screenshots needs a folder\n", stderr);
                std::fputs(usage().c_str(), stderr);
                return 2;
            }
            screenshots = argv[++i];
            continue;
        }
        std::fprintf(stderr, "kestrin: unknown option %s\n", argv[i]);
        std::fputs(usage().c_str(), stderr);
        return 2;
    }
    if (screenshots && !script) {
        std::fputs("kestrin: --screenshots goes with --script\n", stderr);
        std::fputs(usage().c_str(), stderr);
        return 2;
    }
    // Before any other thread starts: a vault's work touches tens of MiB of
    // heap, taken in large steps.
    platform::ProcessHeap::prepareForLargeWork();
    // The first screens measure their text as they are made: the font
    // configuration is read and the faces of the bars' buttons and titles
    // are opened meanwhile, on a thread of their own, while the run is
    // recorded and the stores open.
    platform::TextLayout::startLoadingFonts(
        {platform::UIFont::systemFontOfSize(17), platform::UIFont::boldSystemFontOfSize(17)});
    // The crypto library's configuration and algorithms load meanwhile on
    // another thread: the door's passcode and the end of the run use them.
    const kestrin::CryptoLibraryPreparation cryptoLibrary;
    // And the network library, which the launch's first request (the push
    // installation) uses: the main thread does not wait for its loading.
    const platform::NetworkLibraryPreparation networkLibrary;
    // This run is recorded before the app writes anything: a start after a
    // run that did not end cleanly looks for what it left behind.
    const auto run = std::make_shared<platform::RunRecord>(platform::DeviceFolder::library() / platform::RunRecord::kFolderName,
                                                           "kestrin", KESTRIN_VERSION);
    // The launch (logging, stores, the door) runs on this thread's main queue.
    platform::MainRunLoop::makeCurrentThreadMain();
    // The stores' files open while the fonts load: the first screen waits
    // for those anyway, and the launch then finds the files open. After a run
    // that did not end cleanly, the launch's sweep comes first.
    if (!run->needsSweep()) kestrin::ContextManagement::openStoreFilesAhead();
    // The simulated radio around the device: its power and advertisers, when
    // the device folder has "bluetooth.plist" (a damaged file is only logged).
    if (platform::Error radioError; !platform::BluetoothAir::shared()->loadDeviceSettings(&radioError)) {
        DDLogError("bluetooth.plist not loaded: {}", radioError.localizedDescription());
    }
    // Every library's services, handed to the delegate, which passes them on
    // and registers the screens when it makes the main window.
    kestrin::AppComposition composition;
    composition.installServices();
    auto services = composition.services();
    services.runRecord = run;
    int status = 0;
    if (script) status = runScript(argc, argv, services, *script, screenshots);
    else if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) status = runInteractive(argc, argv, services);
    else status = runDetached(argc, argv, services);
    // What waits in the cloud documents goes up before the app ends.
    platform::UbiquityContainer::stopSharedAgent();
    // The run ends cleanly once nothing writes any more; work still running
    // leaves it recorded as unfinished.
    platform::NSUserDefaults::waitForWritesInBackground();
    if (platform::BackgroundWork::busyCount() != 0) return status;
    run->endedCleanly();
    // Nothing writes any more: the process ends here rather than taking
    // apart what the run built (the screens, the stores' objects, the
    // services), whose memory and files the system reclaims at once. The
    // stores' planner statistics are brought up to date as closing them
    // would, and the log and the screens printed are flushed first; a leak
    // check still looks for memory no longer held.
    platform::SQLiteConnection::optimizeOpenConnections();
    platform::DDLog::flushLog();
    std::cout.flush();
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}
