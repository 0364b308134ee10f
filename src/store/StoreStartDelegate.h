#pragma once

#include <memory>

namespace kestrin {

class ContextObject;

// Work of the layers above the store that runs each time a user store has
// started (its context is open), such as the upgrades of data written by
// earlier versions. The store cannot reach those layers, so they install a
// delegate at start-up; without one nothing more is done. Main thread.
class StoreStartDelegate {
public:
    virtual ~StoreStartDelegate() = default;

    // The store is open; never called for the configuration store.
    virtual void storeDidStart(const std::shared_ptr<ContextObject>& store) = 0;

    // The delegate every store start uses; null removes it. Thread-safe.
    static void setShared(std::shared_ptr<StoreStartDelegate> delegate);
    static std::shared_ptr<StoreStartDelegate> shared();
};

}  // namespace kestrin
