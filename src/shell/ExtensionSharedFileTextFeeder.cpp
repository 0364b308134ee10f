#include "shell/ExtensionSharedFileTextFeeder.h"

#include <utility>

#include "platform/foundation/UniqueMutexLock.h"
#include "shell/ExtensionSharedFileText.h"

namespace kestrin {

ExtensionSharedFileTextFeeder::ExtensionSharedFileTextFeeder(ExtensionSharedFileText& text)
    : text_(text), thread_([this] { run(); }) {
    batch_.reserve(kBatchRecords);
}

ExtensionSharedFileTextFeeder::~ExtensionSharedFileTextFeeder() { finish(); }

void ExtensionSharedFileTextFeeder::add(ExtensionItems::Entry&& entry) {
    batch_.push_back(std::move(entry));
    if (batch_.size() >= kBatchRecords) handOver();
}

void ExtensionSharedFileTextFeeder::handOver() {
    if (batch_.empty()) return;
    Batch next;
    next.reserve(kBatchRecords);
    next.swap(batch_);
    platform::UniqueMutexLock lock(mutex_);
    lock.wait(changed_, [this]() KESTRIN_REQUIRES(mutex_) { return waiting_.size() < kMostBatchesWaiting; });
    waiting_.push_back(std::move(next));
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
        for (const ExtensionItems::Entry& entry : batch) text_.add(entry);
    }
}

}  // namespace kestrin
