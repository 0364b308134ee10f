#include "platform/foundation/NSNotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/foundation/MutexLock.h"

namespace platform {

// One observation. `active` turns false when it ends, so a delivery already
// under way on another thread skips it from then on.
struct NSNotificationCenter::Entry : NotificationObserver {
    std::string name;
    const void* object = nullptr;
    Block block;
    // Owner-bound observations: ended when the owner is gone.
    bool ownerBound = false;
    std::weak_ptr<const void> owner;
    const void* ownerIdentity = nullptr;
    std::atomic<bool> active{true};
    // Its place in the center's list, for removal without a search.
    std::list<std::shared_ptr<Entry>>::iterator position;

    bool matches(const NSNotification& n) const {
        return (name.empty() || name == n.name) && (!object || object == n.object);
    }
};

namespace {

// Ends the observation when the caller drops its token, or on removeObserver.
class ObserverToken : public NotificationObserver {
public:
    explicit ObserverToken(std::function<void()> end) : end_(std::move(end)) {}
    ~ObserverToken() override { end(); }
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;

    void end() {
        if (end_) std::exchange(end_, nullptr)();
    }

private:
    std::function<void()> end_;
};

}  // namespace

NSNotificationCenter& NSNotificationCenter::defaultCenter() {
    static NSNotificationCenter center;
    return center;
}

std::shared_ptr<NotificationObserver> NSNotificationCenter::addObserverForName(const std::string& name,
                                                                               const void* object,
                                                                               Block block) {
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    entry->object = object;
    entry->block = std::move(block);
    {
        MutexLock lock(mutex_);
        entry->position = entries_.insert(entries_.end(), entry);
    }
    std::weak_ptr<Entry> weakEntry = entry;
    return std::make_shared<ObserverToken>([this, weakEntry] {
        if (auto e = weakEntry.lock()) {
            MutexLock lock(mutex_);
            // Erased through its own place: ending many observations stays
            // linear. `e` keeps the entry alive until after the lock.
            if (e->active.exchange(false)) entries_.erase(e->position);
        }
    });
}

void NSNotificationCenter::addObserver(const std::weak_ptr<const void>& owner, const std::string& name,
                                       const void* object, Block block) {
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    entry->object = object;
    entry->block = std::move(block);
    entry->ownerBound = true;
    entry->owner = owner;
    entry->ownerIdentity = owner.lock().get();
    MutexLock lock(mutex_);
    entries_.push_back(std::move(entry));
}

void NSNotificationCenter::removeObserver(const void* owner, const std::string& name) {
    MutexLock lock(mutex_);
    std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
        const bool remove = e->ownerBound && e->ownerIdentity == owner && (name.empty() || e->name == name);
        if (remove) e->active = false;
        return remove;
    });
}

void NSNotificationCenter::removeObserver(const std::shared_ptr<NotificationObserver>& token) {
    if (auto* observer = dynamic_cast<ObserverToken*>(token.get())) observer->end();
}

void NSNotificationCenter::postNotification(const NSNotification& notification) {
    std::vector<std::shared_ptr<Entry>> targets;
    {
        MutexLock lock(mutex_);
        // Owners that are gone end their observations here.
        std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) {
            const bool gone = e->ownerBound && e->owner.expired();
            if (gone) e->active = false;
            return gone;
        });
        for (const auto& e : entries_)
            if (e->matches(notification)) targets.push_back(e);
    }
    for (const auto& e : targets) {
        if (!e->active) continue;
        if (e->ownerBound) {
            // Hold the owner while its block runs so it cannot vanish mid-call.
            auto owner = e->owner.lock();
            if (!owner) continue;
            e->block(notification);
        } else {
            e->block(notification);
        }
    }
}

void NSNotificationCenter::postNotificationName(const std::string& name, const void* object,
                                                const Value& userInfo) {
    postNotification(NSNotification{name, object, userInfo});
}

}  // namespace platform

