/*
 * Merges the saves of a burst of changes to one store into a single save. The outermost batch
 * registers a shared Pending under the store, and hooks find it with openFor and hand it their
 * follow-up steps. Its destructor takes the entry out and queues the flush on the store's context.
 * One mutex guards the table of open batches, another the steps of each Pending.
 */
#include "store/ContextSaveBatch.h"

#include <map>
#include <utility>

#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/foundation/MutexLock.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"

namespace kestrin {

namespace {

// The batches open now, by store; an entry lives as long as its outermost batch.
struct OpenBatches {
    std::mutex mutex;
    // Keyed by address: the outermost batch owns a reference to its store, so the address cannot
    // be reused while the entry exists.
    std::map<const ContextObject*, std::shared_ptr<ContextSaveBatch::Pending>> byStore;
};

OpenBatches& openBatches() {
    static OpenBatches batches;
    return batches;
}

void save(const ContextObject& store) { ContextManagement::saveDBForMOC(store.moc()); }

}  // namespace

void ContextSaveBatch::Pending::saveThen(const std::shared_ptr<ContextObject>& store, std::function<void()> afterSave) {
    {
        platform::MutexLock lock(mutex_);
        if (!saved_) {
            afterSave_.push_back(std::move(afterSave));
            return;
        }
    }
    // Reached only after the flush; the save runs with the lock released.
    save(*store);
    if (afterSave) afterSave();
}

void ContextSaveBatch::Pending::flush(const ContextObject& store) {
    save(store);
    std::vector<std::function<void()>> steps;
    {
        platform::MutexLock lock(mutex_);
        saved_ = true;
        // The steps are taken out under the lock and run outside it, so a step may itself call
        // saveThen without deadlock.
        steps.swap(afterSave_);
    }
    for (const auto& step : steps)
        if (step) step();
}

ContextSaveBatch::ContextSaveBatch(std::shared_ptr<ContextObject> store) : store_(std::move(store)) {
    if (!store_) return;
    auto& batches = openBatches();
    std::lock_guard lock(batches.mutex);
    auto& pending = batches.byStore[store_.get()];
    if (!pending) {
        pending = std::make_shared<Pending>();
        outermost_ = true;
    }
    pending_ = pending;
}

ContextSaveBatch::~ContextSaveBatch() {
    if (!outermost_) return;
    {
        auto& batches = openBatches();
        std::lock_guard lock(batches.mutex);
        // Erased before the flush is queued, so a hook asking from now on gets no batch. Hooks
        // that already hold the Pending keep it alive.
        batches.byStore.erase(store_.get());
    }
    // Queued behind the hooks of the batch: they have all changed the
    // objects when the one save runs.
    auto context = store_->moc();
    if (!context) return;
    context->performBlock([store = store_, pending = pending_] {
        if (store->moc()) pending->flush(*store);
    });
}

std::shared_ptr<ContextSaveBatch::Pending> ContextSaveBatch::openFor(const ContextObject& store) {
    auto& batches = openBatches();
    std::lock_guard lock(batches.mutex);
    const auto found = batches.byStore.find(&store);
    return found == batches.byStore.end() ? nullptr : found->second;
}

}  // namespace kestrin
