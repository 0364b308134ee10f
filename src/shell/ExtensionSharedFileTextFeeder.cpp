/*
 * Runs records through a pipeline in which the mutex and the one condition variable guard every
 * queue and counter. The calling thread fills batch_ without a lock, so add and finish must not
 * run at the same time as each other. Layout threads take batches from waiting_ in any
 * interleaving and store the results in laidOut_ by number, from which the writer restores the
 * order. handedOver_ and inText_ count the batches at either end: their difference limits the
 * memory in use, and their equality after ended_ lets the writer stop.
 */
#include "shell/ExtensionSharedFileTextFeeder.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/foundation/UniqueMutexLock.h"
#include "shell/ExtensionSharedFileText.h"

namespace kestrin {

ExtensionSharedFileTextFeeder::ExtensionSharedFileTextFeeder(ExtensionSharedFileText& text) : text_(text) {
    try {
        for (std::size_t i = 0; i < kLayoutThreads; ++i) layoutThreads_.emplace_back([this] { layOutBatches(); });
        writer_ = std::thread([this] { writeBatches(); });
    } catch (...) {
        // No feeder without all its threads: those started end before the failure goes on.
        {
            platform::UniqueMutexLock lock(mutex_);
            ended_ = true;
            changed_.notify_all();
        }
        // Only layout threads can be running here, as the writer is started last. They must be
        // joined, because destroying a joinable std::thread terminates the program.
        for (auto& thread : layoutThreads_) thread.join();
        throw;
    }
}

ExtensionSharedFileTextFeeder::~ExtensionSharedFileTextFeeder() { finish(); }

void ExtensionSharedFileTextFeeder::add(const ExtensionItems::Entry& entry) {
    if (batch_.used < batch_.records.size())
        batch_.records[batch_.used] = entry;
    else
        batch_.records.push_back(entry);
    if (++batch_.used >= kBatchRecords) handOver();
}

void ExtensionSharedFileTextFeeder::handOver() {
    if (batch_.used == 0) return;
    platform::UniqueMutexLock lock(mutex_);
    // With 64 batches handed over and none in the text, the next one waits here until the writer
    // raises inText_.
    lock.wait(changed_,
              [this]() KESTRIN_REQUIRES(mutex_) { return handedOver_ - inText_ < kMostBatchesWaiting; });
    batch_.number = handedOver_++;
    waiting_.push_back(std::move(batch_));
    // Moving leaves the old `used` count behind, so the batch is reset even when no finished one
    // can be reused.
    batch_ = Batch{};
    if (!done_.empty()) {
        batch_ = std::move(done_.back());
        done_.pop_back();
        // The old entries stay in `records`, so add assigns over them instead of growing the
        // vector.
        batch_.used = 0;
    }
    changed_.notify_all();
}

void ExtensionSharedFileTextFeeder::finish() {
    // After the join below the writer is no longer joinable, which makes the destructor's call
    // harmless after an explicit finish.
    if (!writer_.joinable()) return;
    // The partly filled batch has to go before ended_ is set, or the layout threads could leave
    // without it.
    handOver();
    {
        platform::UniqueMutexLock lock(mutex_);
        ended_ = true;
        changed_.notify_all();
    }
    for (auto& thread : layoutThreads_) thread.join();
    writer_.join();
}

namespace {

// Appends to a text that holds sealed values, growing it by hand so that no
// copy of what it held is let go unwiped.
void appendWiped(std::string& to, std::string_view more) {
    if (to.capacity() - to.size() < more.size()) {
        std::string grown;
        // With capacity 100, size 90 and 30 more to add, this reserves max(200, 120) = 200, so the
        // appends below do not reallocate.
        grown.reserve(std::max(2 * to.capacity(), to.size() + more.size()));
        grown.append(to);
        std::fill(to.begin(), to.end(), '\0');
        to.swap(grown);
    }
    to.append(more);
}

}  // namespace

void ExtensionSharedFileTextFeeder::layOutBatches() {
    // Each record is laid out here first, then added to its batch's text.
    std::string record;
    struct Wipe {
        std::string& text;
        // Covers the whole capacity, since a longer earlier record leaves bytes beyond the current
        // end.
        ~Wipe() { text.assign(text.capacity(), '\0'); }
    } wipe{record};
    for (;;) {
        Batch batch;
        {
            platform::UniqueMutexLock lock(mutex_);
            lock.wait(changed_, [this]() KESTRIN_REQUIRES(mutex_) { return !waiting_.empty() || ended_; });
            // Empty here means ended_ is set; batches still waiting at the end are laid out first.
            if (waiting_.empty()) return;
            batch = std::move(waiting_.front());
            waiting_.pop_front();
        }
        batch.laidOut.clear();
        batch.ends.clear();
        for (std::size_t i = 0; i < batch.used; ++i) {
            record.clear();
            ExtensionSharedFileText::layOut(record, batch.records[i]);
            appendWiped(batch.laidOut, record);
            batch.ends.push_back(batch.laidOut.size());
        }
        platform::UniqueMutexLock lock(mutex_);
        const std::size_t number = batch.number;
        laidOut_.emplace(number, std::move(batch));
        changed_.notify_all();
    }
}

void ExtensionSharedFileTextFeeder::writeBatches() {
    for (;;) {
        Batch batch;
        {
            platform::UniqueMutexLock lock(mutex_);
            lock.wait(changed_, [this]() KESTRIN_REQUIRES(mutex_) {
                // Batch 1 laid out before batch 0 stays in the map until 0 is in the text. A batch
                // still being laid out keeps the counters apart, so the writer cannot leave early.
                return laidOut_.contains(inText_) || (ended_ && inText_ == handedOver_);
            });
            auto next = laidOut_.find(inText_);
            if (next == laidOut_.end()) return;
            batch = std::move(next->second);
            laidOut_.erase(next);
        }
        const std::string_view laidOut(batch.laidOut);
        std::size_t from = 0;
        for (std::size_t i = 0; i < batch.used; ++i) {
            // With ends {40, 100}, record 0 is bytes 0 to 39 and record 1 the 60 bytes from 40.
            text_.addLaidOut(batch.records[i].itemID, laidOut.substr(from, batch.ends[i] - from));
            from = batch.ends[i];
        }
        // The laid-out records hold sealed values: wiped before the room is used again.
        std::fill(batch.laidOut.begin(), batch.laidOut.end(), '\0');
        platform::UniqueMutexLock lock(mutex_);
        ++inText_;
        done_.push_back(std::move(batch));
        changed_.notify_all();
    }
}

}  // namespace kestrin
