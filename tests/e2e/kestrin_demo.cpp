// The demonstration screens driven by a script, for the end-to-end tests of
// the terminal front end: kestrin_demo --script FILE [--screenshots DIR].
// Prints each screen as kestrin's script mode does.

#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/terminal/TerminalPresenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationMain.h"
#include "tests/platform/terminal/DemoScreenTree.h"

int main(int argc, char** argv) {
    std::optional<std::string> script;
    std::optional<std::string> screenshots;
    // Options are read as flag and value pairs. With "--script a.txt --screenshots", argc is 4, so
    // the loop stops at i = 3 and the flag without a value is ignored. An unknown flag is skipped
    // along with its value, and a repeated one keeps the last.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--script") == 0) script = argv[i + 1];
        else if (std::strcmp(argv[i], "--screenshots") == 0) screenshots = argv[i + 1];
    }
    if (!script) {
        std::cerr << "Usage: kestrin_demo --script FILE [--screenshots DIR]\n";
        return 2;
    }
    platform::MainRunLoop::makeCurrentThreadMain();
    platform::Clock::useVirtual();
    platform::TerminalPresenter presenter(std::cout, std::cerr);
    if (screenshots) presenter.setScreenshotDirectory(*screenshots);
    int status = 0;
    // Registered before UIApplicationMain, which starts the launch this notification reports.
    auto observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        platform::UIApplicationDidFinishLaunchingNotification, nullptr, [&](const platform::NSNotification&) {
            // Queued rather than run inside the notification, so the observer returns before the
            // script starts. The captured references are to main's locals, which outlive both
            // lambdas.
            platform::MainRunLoop::enqueue([&] {
                status = presenter.runScript(*script);
                platform::UIApplication::sharedApplication()->terminate();
            });
        });
    platform::UIApplicationMain(argc, argv, nullptr,
                                [] { return std::make_shared<platform::DemoAppDelegate>(); });
    // Still 0 if the queued block never stored the script's result.
    return status;
}
