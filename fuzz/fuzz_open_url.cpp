// URLs another app opens the app with (anything at all): routed with the
// services left as do-nothing hooks, so no file is moved. Never a crash.
#include "FuzzInput.h"
#include "platform/dispatch/MainRunLoop.h"
#include "shell/OpenURLRouter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool mainThread = [] {
        platform::MainRunLoop::makeCurrentThreadMain();
        return true;
    }();
    (void)mainThread;
    const std::string url = kestrin::fuzz::textOf(data, size);
    (void)kestrin::OpenURLRouter::redactedForLog(url);
    (void)kestrin::OpenURLRouter::isAcceptableFileName(url);
    (void)kestrin::OpenURLRouter::openURL(url, "fuzz");
    return 0;
}
