#include "store/BatchFileWriter.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/dispatch/ProcessorCount.h"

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
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < previous.size(); i = next++)
            platform::AtomicWriteBatch::dropPrevious(previous[i]);
    };
    std::vector<std::jthread> helpers;
    for (std::size_t t = 1; t < std::min(threads, previous.size()); ++t) helpers.emplace_back(work);
    work();
}

BatchFileWriter::BatchFileWriter(platform::AtomicWriteBatch& batch, std::size_t threads)
    : batch_(batch), capacity_(std::max<std::size_t>(1, threads) * kQueuedPerWorker) {
    for (std::size_t i = 0; i < std::max<std::size_t>(1, threads); ++i) workers_.emplace_back([this] { work(); });
}

BatchFileWriter::~BatchFileWriter() {
    finish();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    workers_.clear();  // joined here
}

void BatchFileWriter::submit(std::size_t group, Write write) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.size() < capacity_; });
    queue_.push_back({group, std::move(write)});
    lock.unlock();
    changed_.notify_all();
}

std::map<std::size_t, platform::Error> BatchFileWriter::finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
    return std::exchange(failed_, {});
}

void BatchFileWriter::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        Unit unit = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        lock.unlock();
        changed_.notify_all();  // room in the queue
        run(unit);
        unit.write = nullptr;  // what the unit holds goes on this thread, unlocked
        lock.lock();
        --running_;
        if (running_ == 0 && queue_.empty()) changed_.notify_all();
    }
}

void BatchFileWriter::run(Unit& unit) {
    {
        std::lock_guard lock(mutex_);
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
    std::lock_guard lock(mutex_);
    failed_.emplace(unit.group, error);
}

}  // namespace kestrin
