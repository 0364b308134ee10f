#pragma once

#include <functional>
#include <string>

namespace platform {

// Hears every key set or removed through any suite of user defaults, in call
// order, once the call is done (whether or not the stored value changed), as
// an observer of the defaults' keys would: tests record which keys an
// operation touches and in what order. One observer at a time. Thread-safe;
// the observer is called on the caller's thread with no lock held.
class NSUserDefaultsKeyObserver {
public:
    using Observer = std::function<void(const std::string& suiteName, const std::string& key)>;

    // Replaces the observer; an empty one removes it.
    static void setObserver(Observer observer);
    // Called by NSUserDefaults after each set or removal.
    static void keyWasChanged(const std::string& suiteName, const std::string& key);
};

}  // namespace platform
