#include "platform/dispatch/BackgroundWork.h"

#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <utility>

#include "platform/dispatch/ProcessLifetime.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MutexLock.h"

namespace platform {
namespace {

// A sleeper is due once the clock is this close to its instant (the rounding
// of adding intervals to the clock in floating point).
constexpr double kSleepDueTolerance = 1e-6;

struct Registry {
    std::mutex mutex;
    std::map<std::string, int> busy;
    std::multimap<std::string, double> sleepers;  // queue label, the instant it sleeps until

    // The busy items of each queue, sleepers not yet due left out. Called with the lock held.
    std::map<std::string, int> dueByLabel() const {
        std::map<std::string, int> due = busy;
        const double now = Clock::now();
        for (const auto& [label, until] : sleepers) {
            if (until > now + kSleepDueTolerance) --due[label];
        }
        std::erase_if(due, [](const auto& entry) { return entry.second <= 0; });
        return due;
    }
};

// Shared with every tracked item and sleeper, so that work a worker drops
// while the program's statics are being destroyed still finds it; never
// destroyed, so that work queued then by a thread still running finds it too.
const std::shared_ptr<Registry>& registry() {
    static ProcessLifetime<std::shared_ptr<Registry>> r(std::make_shared<Registry>());
    return r.get();
}

// The label of the tracked work the calling thread runs, if any.
thread_local const std::string* runningLabel = nullptr;
// The registry that work counts in, while it runs on the calling thread.
thread_local Registry* runningRegistry = nullptr;

// One tracked item: busy from its making until its last copy goes.
class Mark {
public:
    explicit Mark(std::string label) : registry_(registry()), label_(std::move(label)) {
        std::lock_guard lock(registry_->mutex);
        ++registry_->busy[label_];
    }
    ~Mark() {
        std::lock_guard lock(registry_->mutex);
        if (--registry_->busy[label_] <= 0) registry_->busy.erase(label_);
    }
    Mark(const Mark&) = delete;
    Mark& operator=(const Mark&) = delete;
    const std::string& label() const { return label_; }
    Registry& counts() const { return *registry_; }

private:
    const std::shared_ptr<Registry> registry_;
    const std::string label_;
};

// A sleeper that no instant of the clock wakes, until it goes.
class EndlessSleeper {
public:
    EndlessSleeper(Registry& registry, std::string label) : registry_(registry), label_(std::move(label)) {
        std::lock_guard lock(registry_.mutex);
        registry_.sleepers.emplace(label_, kNever);
    }
    ~EndlessSleeper() {
        std::lock_guard lock(registry_.mutex);
        auto [first, last] = registry_.sleepers.equal_range(label_);
        for (auto it = first; it != last; ++it) {
            if (it->second == kNever) {
                registry_.sleepers.erase(it);
                return;
            }
        }
    }
    EndlessSleeper(const EndlessSleeper&) = delete;
    EndlessSleeper& operator=(const EndlessSleeper&) = delete;

private:
    static constexpr double kNever = std::numeric_limits<double>::infinity();
    // The registry is never destroyed.
    Registry& registry_;
    const std::string label_;
};

}  // namespace

BackgroundWork::Work BackgroundWork::track(std::string label, Work work) {
    if (!work) return work;
    // Shared, so that copies of the wrapper count once; the count ends when
    // the last copy goes, after the work has run or when it is dropped.
    auto mark = std::make_shared<Mark>(std::move(label));
    return [mark = std::move(mark), work = std::move(work)] {
        const std::string* outer = std::exchange(runningLabel, &mark->label());
        Registry* outerRegistry = std::exchange(runningRegistry, &mark->counts());
        work();
        runningLabel = outer;
        runningRegistry = outerRegistry;
    };
}

int BackgroundWork::busyCount() {
    auto& r = *registry();
    std::lock_guard lock(r.mutex);
    int count = 0;
    for (const auto& [label, items] : r.dueByLabel()) count += items;
    return count;
}

std::string BackgroundWork::describeBusy() {
    auto& r = *registry();
    std::lock_guard lock(r.mutex);
    std::ostringstream text;
    for (const auto& [label, items] : r.dueByLabel()) {
        if (text.tellp() > 0) text << ", ";
        text << label << " (" << items << ")";
    }
    return text.str();
}

BackgroundWork::VirtualSleep::VirtualSleep(double due) : label_(runningLabel), due_(due) {
    if (!label_) return;
    auto& r = *runningRegistry;
    std::lock_guard lock(r.mutex);
    r.sleepers.emplace(*label_, due_);
}

BackgroundWork::VirtualSleep::~VirtualSleep() {
    // Made and ended inside the same tracked work, on the same thread.
    if (!label_) return;
    auto& r = *runningRegistry;
    std::lock_guard lock(r.mutex);
    auto [first, last] = r.sleepers.equal_range(*label_);
    for (auto it = first; it != last; ++it) {
        if (it->second == due_) {
            r.sleepers.erase(it);
            return;
        }
    }
}

BackgroundWork::AnswerWait::AnswerWait() {
    if (!runningLabel) return;
    idle_ = std::make_shared<EndlessSleeper>(*runningRegistry, *runningLabel);
}

void BackgroundWork::AnswerWait::end() {
    std::shared_ptr<void> idle;
    {
        MutexLock lock(mutex_);
        idle.swap(idle_);
    }
    // The sleeper goes here, outside this wait's lock.
}

}  // namespace platform
