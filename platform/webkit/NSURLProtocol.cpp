/*
 * Keeps a process-wide list of loading hooks behind one mutex and finds the hook that accepts a
 * request, newest first.
 */
#include "platform/webkit/NSURLProtocol.h"

#include <algorithm>

namespace platform {

namespace {

std::mutex& hooksMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::shared_ptr<NSURLProtocol>>& hooks() {
    static std::vector<std::shared_ptr<NSURLProtocol>> registered;
    return registered;
}

}  // namespace

void NSURLProtocol::registerClass(const std::shared_ptr<NSURLProtocol>& hook) {
    if (!hook) return;
    std::lock_guard lock(hooksMutex());
    auto& all = hooks();
    // Registering a hook again keeps its old place in the order.
    if (std::find(all.begin(), all.end(), hook) == all.end()) all.push_back(hook);
}

void NSURLProtocol::unregisterClass(const std::shared_ptr<NSURLProtocol>& hook) {
    std::lock_guard lock(hooksMutex());
    std::erase(hooks(), hook);
}

std::shared_ptr<NSURLProtocol> NSURLProtocol::hookForRequest(const WebRequest& request) {
    std::vector<std::shared_ptr<NSURLProtocol>> all;
    {
        std::lock_guard lock(hooksMutex());
        // Hooks are asked from a copy, outside the lock, so canInitWithRequest may itself register
        // or unregister; the shared pointers keep each hook alive meanwhile.
        all = hooks();
    }
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->canInitWithRequest(request)) return *it;
    return nullptr;
}

}  // namespace platform
