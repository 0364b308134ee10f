#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/AtomicWriteBatch.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace kestrin {

// Writes the files of many units into one open batch of atomic writes from a
// few worker threads, while the thread that owns the batch prepares the next
// units: each unit's writes (the cipher, the encoding, the write itself and
// the start of its write-back) are recorded in the batch under the unit's
// group. Every file of the batch is thus written before its commit's one
// sync pass, which makes them durable together and then renames them. A
// unit whose write fails has its group abandoned (its temporary files
// removed); the others go on.
// The queue of units not yet taken is bounded: submit waits while it is
// full, so that the units held in memory stay few. A worker is woken only
// when one waits for work, and the thread that owns the batch only when it
// waits for room or for the end: a handing-over costs neither side a wake-up
// while both are busy.
class BatchFileWriter {
public:
    using Write = std::function<bool(platform::Error* error)>;

    // Workers follow the CPUs this process may run on.
    explicit BatchFileWriter(platform::AtomicWriteBatch& batch, std::size_t threads = defaultThreads());
    // Waits for the units submitted.
    ~BatchFileWriter();
    BatchFileWriter(const BatchFileWriter&) = delete;
    BatchFileWriter& operator=(const BatchFileWriter&) = delete;

    // Runs `write` on a worker, its atomic writes recorded under `group`
    // (one unit per group: a failed group takes no later unit).
    void submit(std::size_t group, Write write);
    // Several units at once, in their order, with one wake-up of the
    // workers for all of them: waits while the queue is full, then queues
    // them all (the queue then holds at most its bound and these units).
    void submit(std::vector<std::pair<std::size_t, Write>> units);
    // Waits until every unit submitted is written, or failed; the
    // failed groups with their errors. The writer takes new units after.
    std::map<std::size_t, platform::Error> finish();

    static std::size_t defaultThreads();

    // Drops the previous contents a batch kept (AtomicWriteBatch::dropPrevious)
    // from as many threads: freeing a file's blocks waits on the disk.
    static void dropPrevious(const std::vector<std::vector<platform::AtomicWriteBatch::Replaced>>& previous,
                             std::size_t threads = defaultThreads());

private:
    struct Unit {
        std::size_t group;
        Write write;
    };
    void work();
    void run(Unit& unit);

    platform::AtomicWriteBatch& batch_;
    const std::size_t capacity_;
    platform::Mutex mutex_;
    // Workers wait here for units, or for the end.
    std::condition_variable work_;
    // The owner waits here for room in the queue, or for every unit done.
    std::condition_variable done_;
    std::deque<Unit> queue_ KESTRIN_GUARDED_BY(mutex_);
    std::size_t running_ KESTRIN_GUARDED_BY(mutex_) = 0;
    // Workers waiting on work_, and whether the owner waits on done_.
    std::size_t idle_ KESTRIN_GUARDED_BY(mutex_) = 0;
    bool ownerWaiting_ KESTRIN_GUARDED_BY(mutex_) = false;
    bool stopping_ KESTRIN_GUARDED_BY(mutex_) = false;
    std::map<std::size_t, platform::Error> failed_ KESTRIN_GUARDED_BY(mutex_);
    std::vector<std::jthread> workers_;
};

}  // namespace kestrin
