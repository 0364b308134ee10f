#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace kestrin {

class ContextObject;

// Gathers the saves that the store's file hooks (FileChanges) make after a
// burst of remote changes into one. While a batch is open for a store, a hook
// queued on the store's context changes its objects and hands what follows
// its save (the screens' notifications, thumbnails) to the batch; when the
// batch ends it queues, behind those hooks, one save of the context and then
// the handed steps in order. A hook that runs after the batch's save saves
// on its own, as without a batch. A second batch for the same store while
// one is open joins it. Not copyable.
class ContextSaveBatch {
public:
    // What the hooks queued during the batch share with it.
    class Pending {
    public:
        // On the store's context: runs `afterSave` once the batch has saved,
        // or saves and runs it now when the batch's save already ran.
        void saveThen(const std::shared_ptr<ContextObject>& store, std::function<void()> afterSave);

    private:
        friend class ContextSaveBatch;
        void flush(const ContextObject& store);

        platform::Mutex mutex_;
        bool saved_ KESTRIN_GUARDED_BY(mutex_) = false;
        std::vector<std::function<void()>> afterSave_ KESTRIN_GUARDED_BY(mutex_);
    };

    explicit ContextSaveBatch(std::shared_ptr<ContextObject> store);
    ~ContextSaveBatch();
    ContextSaveBatch(const ContextSaveBatch&) = delete;
    ContextSaveBatch& operator=(const ContextSaveBatch&) = delete;

    // The batch open for the store (any thread), or nullptr.
    static std::shared_ptr<Pending> openFor(const ContextObject& store);

private:
    std::shared_ptr<ContextObject> store_;
    std::shared_ptr<Pending> pending_;
    bool outermost_ = false;
};

}  // namespace kestrin
