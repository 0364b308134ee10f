#pragma once

#include <memory>

namespace kestrin {

// The paired activity tracker as the locks see it: while one is registered
// the background does not lock, and while it is in range the door refuses a
// lock request. Main thread.
class ActivityTrackerLock {
public:
    virtual ~ActivityTrackerLock() = default;

    virtual bool isActivityTrackerRegistered() = 0;
    // A registered tracker that the radio currently hears.
    virtual bool isPairedActivityTrackerInRange() = 0;
    // Starts the radio and the tracker's observers, when a tracker needs them.
    virtual void startBluetoothCentral() = 0;
    virtual void stopBluetoothScanning() = 0;

    // The app's own: the tracker manager over the simulated radio.
    static std::shared_ptr<ActivityTrackerLock> makeForApp();
};

}  // namespace kestrin
