#include "shell/ShellHooks.h"

#include "platform/dispatch/MainQueueCheck.h"

namespace kestrin {

namespace {
std::shared_ptr<ShellHooks>& slot() {
    static std::shared_ptr<ShellHooks> hooks;
    return hooks;
}
}  // namespace

std::shared_ptr<ShellHooks> ShellHooks::sharedInstance() {
    platform::assertMainQueue();
    auto& hooks = slot();
    if (!hooks) hooks = std::make_shared<ShellHooks>();
    return hooks;
}

void ShellHooks::resetSharedInstance() {
    platform::assertMainQueue();
    slot().reset();
}

}  // namespace kestrin
