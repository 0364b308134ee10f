// The action extension's entry point. The host is the command line: the
// request is a property-list file of input items, the screens are shown by
// the terminal front end, and the finalize argument goes to standard output
// or to the result file; a cancelled request writes nothing.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "extension/ExtensionContext.h"
#include "extension/ExtensionRequest.h"
#include "extension/ExtensionSharedGroupManager.h"
#include "extension/FinalizeArgument.h"
#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/MainQueueReleased.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunRecord.h"
#include "platform/terminal/TerminalPresenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationMain.h"
#include "ui/extension/ExtensionAppDelegate.h"
#include "ui/extension/ExtensionScreens.h"
#include "ui/extension/UINavigationController+MyNavigationController.h"
#include "ui/auth/tripin/TriPinScreens.h"

namespace {

const char* kUsage =
    "Usage: KestrinExtension --request FILE [--result FILE] [--script FILE [--screenshots DIR]] [--help]\n"
    "\n"
    "Shows the saved web logins for the page of the request once the app's\n"
    "passcode is entered, and hands the login picked back to the page.\n"
    "\n"
    "  --request FILE  the host's input items (a property list)\n"
    "  --result FILE   write the finalize argument (JSON) here instead of to\n"
    "                  standard output; a cancelled request writes nothing\n"
    "  --script FILE   run the commands of FILE, one a line, printing the screen\n"
    "                  after each (as kestrin --script)\n"
    "  --screenshots DIR  with --script, also write each printed screen as PNG\n"
    "  --help          print this help\n";

// An empty optional means the flag was not given. A flag given twice keeps its last value.
struct Options {
    std::optional<std::string> request;
    std::optional<std::string> result;
    std::optional<std::string> script;
    std::optional<std::string> screenshots;
};

// The extension's bundle is its own folder in the resources.
void useExtensionBundle() {
    const std::filesystem::path own = platform::NSBundle::mainBundle().resourcePath() / "extension";
    // Without an Info.plist in that folder the resource path stays as it was, and lookups go on in
    // the main resources.
    if (platform::NSFileManager::fileExistsAtPath(own / "Info.plist")) platform::NSBundle::setResourcePath(own);
}

// False when the result file could not be written, which main turns into exit status 1.
bool deliver(const Options& options, const platform::Value& argument) {
    const std::string json = kestrin::extension::FinalizeArgument::json(argument);
    if (!options.result) {
        std::cout << json << std::endl;
        return true;
    }
    // The argument holds a password: owner-only, written whole or not at all.
    return platform::NSFileManager::writeAtomically(*options.result, platform::Bytes(json.begin(), json.end()),
                                                    platform::NSFileManager::Protection::Complete);
}

// The work is queued on the main loop instead of running inside the launch notification. All three
// ways main runs the application (script, terminal, neither) start their part through this.
std::shared_ptr<platform::NotificationObserver> afterLaunch(std::function<void()> work) {
    return platform::NSNotificationCenter::defaultCenter().addObserverForName(
        platform::UIApplicationDidFinishLaunchingNotification, nullptr,
        [work = std::move(work)](const platform::NSNotification&) { platform::MainRunLoop::enqueue(work); });
}

// Returns the exit status for a wrong command line, so that main can return the call directly; 1
// is kept for a result that could not be written.
int usageError(const char* message) {
    std::fprintf(stderr, "KestrinExtension: %s\n", message);
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

// Reads the options, sets up the bundle and the screens, builds the manager and the context, and
// then runs the application in one of three ways. Each way comes back here once the application
// has ended, so that the keys can be removed and pending writes waited for. Help and usage errors
// return before the run record is made and so leave no trace of a run.
int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Points at the option the flag fills, so that one piece of code takes the value for all
        // four: "--result out.json" stores "out.json" in options.result and steps over it.
        std::optional<std::string>* slot = flag == "--request"       ? &options.request
                                           : flag == "--result"      ? &options.result
                                           : flag == "--script"      ? &options.script
                                           : flag == "--screenshots" ? &options.screenshots
                                                                     : nullptr;
        // The joined text is a temporary, but it lives until usageError has returned, so handing
        // over its c_str() is enough.
        if (!slot) return usageError(("unknown option " + flag).c_str());
        // Tested before the index moves on, so argv is not read past its last argument. The next
        // argument is taken as the value even when it begins with dashes.
        if (i + 1 >= argc) return usageError((flag + " needs a value").c_str());
        *slot = argv[++i];
    }
    if (!options.request) return usageError("--request is needed");
    if (options.screenshots && !options.script) return usageError("--screenshots goes with --script");

    // The extension writes in the device folder too: a run of it that does
    // not end cleanly has the app's next start look for what it left behind.
    platform::RunRecord run(platform::DeviceFolder::library() / platform::RunRecord::kFolderName, "extension", "");
    // The thread running main takes the main thread's role before the screens are registered,
    // since the application and its queued work run on it.
    platform::MainRunLoop::makeCurrentThreadMain();
    // Comes before the screens are registered, so that resources they look up from here on are
    // sought in the extension's own folder.
    useExtensionBundle();
    kestrin::ExtensionScreens::registerStoryboard();
    kestrin::TriPinScreens::registerScreens();
    MyNavigationController::install();

    // Declared outside the block because the completion handler and the script's work both write
    // it by reference. The block itself ends the life of the manager, the context and the
    // presenter variables before the closing steps below.
    int status = 0;
    {
        auto manager = std::make_shared<kestrin::extension::ExtensionSharedGroupManager>(
            kestrin::extension::ExtensionSharedGroupManager::dataURLInSharedContext());
        // The handler is called with the finalize argument, or with nothing for a cancelled
        // request; then no result is written and the status is left alone.
        auto context = std::make_shared<kestrin::extension::ExtensionContext>(
            kestrin::extension::ExtensionRequest::baseURIFromFile(*options.request),
            [&options, &status](const std::optional<platform::Value>& argument) {
                // A failed write sets the status but does not keep the application open: it is
                // terminated below either way.
                if (argument && !deliver(options, *argument)) {
                    std::fputs("KestrinExtension: the result could not be written\n", stderr);
                    status = 1;
                }
                // The host removes the extension once the request is complete.
                if (auto application = platform::UIApplication::sharedApplication()) application->terminate();
            });
        // The delegate shares the manager and the context with main, so main can still use the
        // manager after the application has ended.
        auto makeDelegate = [manager, context] {
            return std::make_shared<kestrin::ExtensionAppDelegate>(manager, context);
        };
        if (options.script) {
            // Scripts run on the virtual clock so that their output is the same on every run.
            platform::Clock::useVirtual();
            platform::TerminalPresenter presenter(std::cout, std::cerr);
            if (options.screenshots) presenter.setScreenshotDirectory(*options.screenshots);
            // Capturing by reference works because the presenter, the options and the status live
            // in this frame, which stays in place until UIApplicationMain returns.
            auto observer = afterLaunch([&] {
                const int scriptStatus = presenter.runScript(*options.script);
                // Only a failure is copied, so that a script that ends well does not wipe out a 1
                // set when the result could not be written.
                if (scriptStatus != 0) status = scriptStatus;
                // The end of the script ends the application, even when its commands have not
                // completed the request.
                platform::UIApplication::sharedApplication()->terminate();
            });
            platform::UIApplicationMain(argc, argv, nullptr, makeDelegate);
        } else if (isatty(STDIN_FILENO) && isatty(STDERR_FILENO)) {
            // The screens go to the terminal's error stream, so that standard
            // output carries the finalize argument alone.
            auto presenter = std::make_shared<platform::TerminalPresenter>(std::cerr, std::cerr);
            auto observer = afterLaunch([presenter] {
                presenter->printScreen();
                // getline blocks, so it has a thread of its own and the main loop stays free for
                // the screens. The thread is detached because it may still be waiting for input
                // when the application ends, and joining it would then hang the exit. It therefore
                // keeps its own hold on the presenter.
                std::thread([reader = platform::MainQueueReleased<platform::TerminalPresenter>(presenter)] {
                    std::string line;
                    while (std::getline(std::cin, line)) {
                        // The thread only reads; the line is handled on the main loop, where the
                        // presenter's other work is done. The closure copies the line, because the
                        // loop overwrites it with the next one.
                        platform::MainRunLoop::enqueue([presenter = reader.get(), line] {
                            presenter->handleInteractiveLine(line);
                            if (presenter->quitRequested()) platform::UIApplication::sharedApplication()->terminate();
                        });
                    }
                    // The input has ended, as with Ctrl-D at the start of a line: no further
                    // command can come, so this counts as quitting.
                    platform::MainRunLoop::enqueue([] { platform::UIApplication::sharedApplication()->terminate(); });
                }).detach();
            });
            platform::UIApplicationMain(argc, argv, nullptr, makeDelegate);
        } else {
            // With neither a script nor a terminal for both input and error output, nobody can
            // work the screens, so the application is launched and ended at once.
            auto observer = afterLaunch([] { platform::UIApplication::sharedApplication()->terminate(); });
            platform::UIApplicationMain(argc, argv, nullptr, makeDelegate);
        }
        // Reached from all three branches, after the application has stopped and its screens no
        // longer need the keys.
        manager->removeKeysFromMemory();
    }
    // Settings may still be on their way to disk; leaving main before they are written could lose
    // them.
    platform::NSUserDefaults::waitForWritesInBackground();
    // The run counts as cleanly ended only when no background work is still busy, since leaving
    // now would cut that work off. Otherwise the record stays unclosed and the app's next start
    // looks for leftovers.
    if (platform::BackgroundWork::busyCount() == 0) run.endedCleanly();
    return status;
}
