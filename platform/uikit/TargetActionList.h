#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The target-action registrations of a control, bar item or gesture
// recognizer. A target is held weakly: its actions run only while it lives
// (they may therefore capture the target by reference). A registration without
// target always runs. The selector names the action so that it can be removed
// on its own, as the platform removes a target's action by selector.
template <class Sender>
class TargetActionList {
public:
    using Action = std::function<void(Sender& sender)>;

    void add(const std::weak_ptr<void>& target, const std::string& selector, Action action, unsigned events) {
        if (!action) return;
        for (auto& entry : entries_) {
            // The same target and selector for the same events is registered once.
            if (sameTarget(entry, target) && !selector.empty() && entry.selector == selector) {
                entry.events |= events;
                entry.action = std::move(action);
                return;
            }
        }
        entries_.push_back({target, hasOwner(target), selector, std::move(action), events});
    }

    // Removes the target's actions (all targets' when the target is null) for
    // the events, limited to one selector when one is given.
    void remove(const std::weak_ptr<void>& target, const std::string& selector, unsigned events) {
        const bool anyTarget = !hasOwner(target);
        for (auto& entry : entries_) {
            if (!anyTarget && !sameTarget(entry, target)) continue;
            if (!selector.empty() && entry.selector != selector) continue;
            entry.events &= ~events;
        }
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.events == 0; }),
                       entries_.end());
    }

    // Runs every action registered for any of the events, in registration order.
    void send(Sender& sender, unsigned events) const {
        const auto entries = entries_;  // an action may change the registrations
        for (const auto& e : entries) {
            if (!(e.events & events)) continue;
            if (e.hasTarget && e.target.expired()) continue;
            auto keepAlive = e.target.lock();
            e.action(sender);
        }
    }

    bool empty() const { return entries_.empty(); }
    // The live targets with an action for any of the events.
    std::vector<std::shared_ptr<void>> targets(unsigned events) const {
        std::vector<std::shared_ptr<void>> out;
        for (const auto& e : entries_) {
            if (!(e.events & events)) continue;
            if (auto t = e.target.lock()) out.push_back(t);
        }
        return out;
    }
    // The selectors registered for a target (any target when null) and events.
    std::vector<std::string> selectors(const std::weak_ptr<void>& target, unsigned events) const {
        std::vector<std::string> out;
        for (const auto& e : entries_) {
            if ((e.events & events) && (!hasOwner(target) || sameTarget(e, target))) out.push_back(e.selector);
        }
        return out;
    }

    static bool hasOwner(const std::weak_ptr<void>& w) {
        const std::weak_ptr<void> none;
        return w.owner_before(none) || none.owner_before(w);
    }

private:
    struct Entry {
        std::weak_ptr<void> target;
        bool hasTarget;
        std::string selector;
        Action action;
        unsigned events;
    };
    static bool sameTarget(const Entry& e, const std::weak_ptr<void>& target) {
        return !e.target.owner_before(target) && !target.owner_before(e.target) && e.hasTarget == hasOwner(target);
    }

    std::vector<Entry> entries_;
};

}  // namespace platform
