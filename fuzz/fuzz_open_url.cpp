// URLs another app opens the app with (anything at all): routed with
// do-nothing services, so no file is moved. Never a crash.
#include "FuzzInput.h"
#include "platform/dispatch/MainRunLoop.h"
#include "shell/AwaitingServices.h"
#include "shell/HandedOverFiles.h"
#include "shell/OpenURLRouter.h"

namespace {

// Puts the input through the log redaction, the file name check and the router itself. The router
// is built once with these handlers, which answer false to every request, and is then used for all
// inputs.
class NoHandedOverFiles final : public kestrin::HandedOverFiles {
public:
    bool moveFileInPrepareForImport(const std::string&, const std::string&) override { return false; }
    bool promptImportOfWaitingFiles(const std::shared_ptr<platform::UIViewController>&) override { return false; }
    bool promptRestoreOfWaitingBackup(const std::shared_ptr<platform::UIViewController>&,
                                      std::function<void()>) override {
        // The completion function is dropped without being called.
        return false;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A static initialiser runs once, so the first input's thread becomes the main one, before the
    // router is built.
    static const bool mainThread = [] {
        platform::MainRunLoop::makeCurrentThreadMain();
        return true;
    }();
    (void)mainThread;
    const std::string url = kestrin::fuzz::textOf(data, size);
    (void)kestrin::OpenURLRouter::redactedForLog(url);
    (void)kestrin::OpenURLRouter::isAcceptableFileName(url);
    // Kept between inputs: whatever its services hold on to carries over to the next run.
    static const kestrin::OpenURLRouter router(std::make_shared<NoHandedOverFiles>(),
                                               std::make_shared<kestrin::AwaitingServices>());
    (void)router.openURL(url, "fuzz");
    return 0;
}
