#include "shell/ExtensionSharedFileTextFeeder.h"

#include <utility>

#include "platform/foundation/UniqueMutexLock.h"
#include "shell/ExtensionSharedFileText.h"

namespace kestrin {

ExtensionSharedFileTextFeeder::ExtensionSharedFileTextFeeder(ExtensionSharedFileText& text)
    : text_(text), thread_([this] { run(); }) {}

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
    lock.wait(changed_, [this]() KESTRIN_REQUIRES(mutex_) { return waiting_.size() < kMostBatchesWaiting; });
    waiting_.push_back(std::move(batch_));
    batch_ = Batch{};
    if (!done_.empty()) {
        batch_ = std::move(done_.back());
        done_.pop_back();
        batch_.used = 0;
    }
    changed_.notify_all();
}

void ExtensionSharedFileTextFeeder::finish() {
    if (!thread_.joinable()) return;
    handOver();
    {
        platform::UniqueMutexLock lock(mutex_);
        ended_ = true;
        changed_.notify_all();
    }
    thread_.join();
}

void ExtensionSharedFileTextFeeder::run() {
    for (;;) {
        Batch batch;
        {
            platform::UniqueMutexLock lock(mutex_);
            lock.wait(changed_, [this]() KESTRIN_REQUIRES(mutex_) { return !waiting_.empty() || ended_; });
            if (waiting_.empty()) return;
            batch = std::move(waiting_.front());
            waiting_.pop_front();
            changed_.notify_all();
        }
        for (std::size_t i = 0; i < batch.used; ++i) text_.add(batch.records[i]);
        platform::UniqueMutexLock lock(mutex_);
        done_.push_back(std::move(batch));
    }
}

}  // namespace kestrin
