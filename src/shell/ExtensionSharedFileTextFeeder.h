#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "items/ExtensionItems.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace kestrin {

class ExtensionSharedFileText;

// Hands the records of the extension's shared file to its text on threads
// of its own, in the order they are given, so that the records are laid out
// and the text written to its file while the next records are still being
// read from the stores. The records go over in batches: kLayoutThreads
// threads lay the batches out (values in Base64, texts escaped) side by
// side, and one more puts them into the text in the order they were given.
// The text is touched by that thread alone until finish, which waits for
// every record to be in it; only then may the caller use the text again.
// Destroying the feeder finishes it. A batch comes back once in the text and
// is filled again: a record is copied into a place whose memory the records
// before it already took, so that the many records of a vault take no memory
// one after the other. A batch's laid-out text is wiped once in the text.
class ExtensionSharedFileTextFeeder {
public:
    // Records handed over together, the most batches handed over and not yet
    // in the text (the giving thread waits for the text beyond that), and
    // the threads laying them out.
    static constexpr std::size_t kBatchRecords = 64;
    static constexpr std::size_t kMostBatchesWaiting = 64;
    static constexpr std::size_t kLayoutThreads = 3;

    explicit ExtensionSharedFileTextFeeder(ExtensionSharedFileText& text);
    ~ExtensionSharedFileTextFeeder();
    ExtensionSharedFileTextFeeder(const ExtensionSharedFileTextFeeder&) = delete;
    ExtensionSharedFileTextFeeder& operator=(const ExtensionSharedFileTextFeeder&) = delete;

    void add(const ExtensionItems::Entry& entry);
    // Waits until every record given is in the text; once.
    void finish();

private:
    // Records in their places; the first `used` are the batch's. Once laid
    // out, `laidOut` holds their texts one after another, record i ending at
    // ends[i].
    struct Batch {
        std::vector<ExtensionItems::Entry> records;
        std::size_t used = 0;
        std::size_t number = 0;
        std::string laidOut;
        std::vector<std::size_t> ends;
    };
    void handOver();
    void layOutBatches();
    void writeBatches();

    ExtensionSharedFileText& text_;
    Batch batch_;
    platform::Mutex mutex_;
    std::condition_variable changed_;
    // Handed over, waiting to be laid out.
    std::deque<Batch> waiting_ KESTRIN_GUARDED_BY(mutex_);
    // Laid out, by number, waiting for those before them to be in the text.
    std::map<std::size_t, Batch> laidOut_ KESTRIN_GUARDED_BY(mutex_);
    // In the text, to be filled again.
    std::vector<Batch> done_ KESTRIN_GUARDED_BY(mutex_);
    std::size_t handedOver_ KESTRIN_GUARDED_BY(mutex_) = 0;
    std::size_t inText_ KESTRIN_GUARDED_BY(mutex_) = 0;
    bool ended_ KESTRIN_GUARDED_BY(mutex_) = false;
    std::vector<std::thread> layoutThreads_;
    std::thread writer_;
};

}  // namespace kestrin
