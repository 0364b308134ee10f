#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/webkit/WebRequest.h"

namespace platform {

// A hook of the app's URL loading: while registered, it loads every request
// it accepts in place of the engine's own loader, on the loading thread.
class NSURLProtocol {
public:
    virtual ~NSURLProtocol() = default;
    // Whether the hook takes this request up (any thread).
    virtual bool canInitWithRequest(const WebRequest& request) const = 0;
    // Loads the request, blocking the loading thread; true with the answer,
    // false with an error, as the engine's loader does.
    virtual bool loadRequest(const WebRequest& request, const std::atomic<bool>& cancelled, WebResponse* response,
                             Error* error) = 0;

    // The registered hooks, the last registered asked first. Thread-safe.
    static void registerClass(const std::shared_ptr<NSURLProtocol>& hook);
    static void unregisterClass(const std::shared_ptr<NSURLProtocol>& hook);
    // The hook that takes the request, or nullptr.
    static std::shared_ptr<NSURLProtocol> hookForRequest(const WebRequest& request);
};

}  // namespace platform
