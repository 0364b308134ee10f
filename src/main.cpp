#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dispatch/MainRunLoop.h"
#include "shell/LoggingSetup.h"

namespace {

constexpr const char* kUsage =
    "Usage: kestrin [--version] [--help]\n"
    "\n"
    "Kestrin, the encrypted personal vault.\n"
    "\n"
    "  --version   print the version and exit\n"
    "  --help      print this help and exit\n"
    "\n"
    "Environment:\n"
    "  KESTRIN_HOME    the device folder (default $XDG_DATA_HOME/kestrin/device)\n"
    "  KESTRIN_CLOUD   the shared cloud folder (default $XDG_DATA_HOME/kestrin/cloud)\n";

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("kestrin %s\n", KESTRIN_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        std::fprintf(stderr, "kestrin: unknown option '%s'\n\n%s", argv[i], kUsage);
        return 2;
    }

    // The thread of the entry point is the main thread: it runs the main loop.
    platform::MainRunLoop::makeCurrentThreadMain();
    auto fileLogger = kestrin::initLogging();
    auto console = kestrin::addConsoleLogging();

    // Nothing is on screen yet: the loop runs the start-up work queued so far,
    // then ends cleanly.
    platform::MainRunLoop::enqueue([] { platform::MainRunLoop::stop(); });
    platform::MainRunLoop::run();
    return 0;
}
