/*
 * Runs queued file writes on worker threads, as participants of one AtomicWriteBatch. submit
 * queues units, work takes them in order, and run abandons a group at its first failure and skips
 * its later units. One mutex guards the queue, counters and failures; work_ wakes workers, and
 * done_ wakes the owner in submit or finish. The single ownerWaiting_ flag assumes one owner
 * thread.
 */
#include "store/BatchFileWriter.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/dispatch/ProcessorCount.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/UniqueMutexLock.h"

namespace kestrin {

namespace {

// A worker's time is its own work and the file calls, which wait little:
// about one worker per CPU (the thread that feeds them has one too).
constexpr std::size_t kWorkersPerCPU = 1;
// Units waiting per worker before submit waits.
constexpr std::size_t kQueuedPerWorker = 4;

}  // namespace

std::size_t BatchFileWriter::defaultThreads() {
    return std::max<std::size_t>(2, platform::processorsOfThisProcess() * kWorkersPerCPU);
}

void BatchFileWriter::dropPrevious(const std::vector<std::vector<platform::AtomicWriteBatch::Replaced>>& previous,
                                   std::size_t threads) {
    // Threads claim indexes from this counter, so each list is dropped once. The helpers are
    // declared last and therefore joined before the counter and the lambda go away.
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < previous.size(); i = next++)
            platform::AtomicWriteBatch::dropPrevious(previous[i]);
    };
    std::vector<std::jthread> helpers;
    // Starts at 1 because the caller works too: 8 threads and 3 lists make 2 helpers.
    for (std::size_t t = 1; t < std::min(threads, previous.size()); ++t) helpers.emplace_back(work);
    work();
}

BatchFileWriter::BatchFileWriter(platform::AtomicWriteBatch& batch, std::size_t threads)
    : batch_(batch), capacity_(std::max<std::size_t>(1, threads) * kQueuedPerWorker) {
    for (std::size_t i = 0; i < std::max<std::size_t>(1, threads); ++i) workers_.emplace_back([this] { work(); });
}

BatchFileWriter::~BatchFileWriter() {
    // Runs what is still queued. The failures returned here are discarded, so a caller who needs
    // them calls finish first.
    finish();
    {
        platform::MutexLock lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    workers_.clear();  // joined here
}

void BatchFileWriter::submit(std::size_t group, Write write) {
    std::vector<std::pair<std::size_t, Write>> units;
    units.emplace_back(group, std::move(write));
    submit(std::move(units));
}

void BatchFileWriter::submit(std::vector<std::pair<std::size_t, Write>> units) {
    if (units.empty()) return;
    platform::UniqueMutexLock lock(mutex_);
    // Room is checked once for the whole list, so the queue can exceed its capacity: 7 queued of 8
    // plus 5 units makes 12.
    if (queue_.size() >= capacity_) {
        ownerWaiting_ = true;
        lock.wait(done_, [this]() KESTRIN_REQUIRES(mutex_) { return queue_.size() < capacity_; });
        ownerWaiting_ = false;
    }
    for (auto& [group, write] : units) queue_.push_back({group, std::move(write)});
    const std::size_t idle = idle_;
    lock.unlock();
    // With nobody idle no wake is needed: a busy worker checks the queue again before it waits.
    if (idle > 1 && units.size() > 1)
        work_.notify_all();
    else if (idle > 0)
        work_.notify_one();
}

std::map<std::size_t, platform::Error> BatchFileWriter::finish() {
    platform::UniqueMutexLock lock(mutex_);
    ownerWaiting_ = true;
    // An empty queue is not enough, since the last units may still be running.
    lock.wait(done_, [this]() KESTRIN_REQUIRES(mutex_) { return queue_.empty() && running_ == 0; });
    ownerWaiting_ = false;
    return std::exchange(failed_, {});
}

void BatchFileWriter::work() {
    platform::UniqueMutexLock lock(mutex_);
    for (;;) {
        if (queue_.empty() && !stopping_) {
            ++idle_;
            lock.wait(work_, [this]() KESTRIN_REQUIRES(mutex_) { return stopping_ || !queue_.empty(); });
            --idle_;
        }
        if (queue_.empty()) return;
        Unit unit = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        const bool room = ownerWaiting_ && queue_.size() < capacity_;
        lock.unlock();
        if (room) done_.notify_one();
        run(unit);
        // Done before running_ drops, so finish cannot return while a unit still holds its
        // captures.
        unit.write = nullptr;  // what the unit holds goes on this thread, unlocked
        lock.lock();
        --running_;
        if (ownerWaiting_ && running_ == 0 && queue_.empty()) done_.notify_one();
    }
}

void BatchFileWriter::run(Unit& unit) {
    {
        platform::MutexLock lock(mutex_);
        if (failed_.count(unit.group)) return;  // its group is given up already
    }
    platform::Error error;
    bool ok = false;
    {
        platform::AtomicWriteBatch::Participant participant(batch_, unit.group);
        ok = unit.write(&error);
    }
    if (ok) return;
    batch_.abandonGroup(unit.group);
    platform::MutexLock lock(mutex_);
    // emplace keeps the first error when two units of a group fail side by side.
    failed_.emplace(unit.group, error);
}

}  // namespace kestrin
