#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <thread>
#include <vector>

#include "items/ExtensionItems.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace kestrin {

class ExtensionSharedFileText;

// Hands the records of the extension's shared file to its text on a thread
// of its own, in the order they are given, so that each record is laid out
// and the text written to its file while the next records are still being
// read from the stores. The text is touched by that thread alone until
// finish, which waits for every record to be in it; only then may the caller
// use the text again. Destroying the feeder finishes it. The records go over
// in batches that come back once laid out and are filled again: a record is
// copied into a place whose memory the records before it already took, so
// that the many records of a vault take no memory one after the other.
class ExtensionSharedFileTextFeeder {
public:
    // Records handed over together, and the most batches waiting at once
    // (the giving thread waits for the text beyond that).
    static constexpr std::size_t kBatchRecords = 64;
    static constexpr std::size_t kMostBatchesWaiting = 64;

    explicit ExtensionSharedFileTextFeeder(ExtensionSharedFileText& text);
    ~ExtensionSharedFileTextFeeder();
    ExtensionSharedFileTextFeeder(const ExtensionSharedFileTextFeeder&) = delete;
    ExtensionSharedFileTextFeeder& operator=(const ExtensionSharedFileTextFeeder&) = delete;

    void add(const ExtensionItems::Entry& entry);
    // Waits until every record given is in the text; once.
    void finish();

private:
    // Records in their places; the first `used` are the batch's.
    struct Batch {
        std::vector<ExtensionItems::Entry> records;
        std::size_t used = 0;
    };
    void handOver();
    void run();

    ExtensionSharedFileText& text_;
    Batch batch_;
    platform::Mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> waiting_ KESTRIN_GUARDED_BY(mutex_);
    // Batches laid out, to be filled again.
    std::vector<Batch> done_ KESTRIN_GUARDED_BY(mutex_);
    bool ended_ KESTRIN_GUARDED_BY(mutex_) = false;
    std::thread thread_;
};

}  // namespace kestrin
