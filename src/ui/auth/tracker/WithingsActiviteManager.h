#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "auth/tracker/WithingsActivite.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Value.h"

namespace platform {
class NSTimer;
class NotificationObserver;
}  // namespace platform

namespace kestrin {

// The paired activity tracker that holds the lock open. While a tracker is
// paired, "LockDoor" is posted once neither the tracker nor the user (a touch,
// "resetIdleTimer", a text change) has shown itself for 20 s in the
// foreground, and at the return to the foreground when the tracker was last
// seen more than 20 s earlier; never in the background. Without a pairing it
// keeps the strongest tracker around as the visible one, dropped 20 s after
// its last sighting. The pairing lives in the standard defaults.
//
// All state, the watch list and both timers belong to the main queue: every
// member but the class operations must be called there (checked in debug
// builds). Sightings from the radio's queue come in through
// deliverSighting, which hops to the main queue first.
class WithingsActiviteManager : public std::enable_shared_from_this<WithingsActiviteManager> {
public:
    static constexpr const char* kRegisteredKey = "withingsActiviteRegistered";
    static constexpr const char* kRegisteredNameKey = "withingsActiviteRegisteredName";
    static constexpr const char* kDetectedNotification = "withingsActiviteDetected";
    // Seconds without a sign of presence before the lock, and before a visible
    // tracker is dropped.
    static constexpr double kPresenceTimeout = 20.0;

    static std::shared_ptr<WithingsActiviteManager> sharedInstance();
    // Lets go of the shared instance (its timers and observations end); for tests.
    static void resetSharedInstance();

    // The pairing in the standard defaults (any thread).
    static bool isAWithingsActiviteRegistered();
    static std::optional<platform::Bytes> currentlyRegisteredWithingsActiviteIdentifier();
    static std::string currentlyRegisteredWithingsActiviteName();
    // The paired tracker's identifier as "a1:b2:...", empty when none is paired.
    static std::string macAddress();
    // Lowercase hexadecimal byte pairs joined by ":".
    static std::string macAddressForIdentifier(const platform::Bytes& identifier);

    // Texts the settings show for this feature (localised).
    static std::string settingsSectionTitle();
    static std::string settingsTitle();
    static std::optional<std::string> settingsSubtitle();
    static std::string usingWithingsActiviteSubtitle();

    // Pairs `watch` (stores its identifier and name), then registerNotifications.
    void registerWithingsActivite(const std::shared_ptr<const WithingsActivite>& watch);
    // Removes the pairing, ends every observation, stops both timers and
    // clears the in-range flag at once.
    void unregisterWithingsActivite();
    // Observes user activity and the application's background and foreground.
    void registerNotifications();

    // From any thread (the radio's queue): the sighting is handled on the main queue.
    void deliverSighting(std::shared_ptr<const WithingsActivite> watch);
    // One sighting, on the main queue: recorded, then it moves the presence
    // of the paired tracker or, without one, the visible tracker.
    void discoveredWithingsActivite(const std::shared_ptr<const WithingsActivite>& watch);

    // Presence: (re)starts the 20 s before the lock; the firing clears the
    // in-range flag and posts "LockDoor" on the main queue.
    void startActiviteAvailabilityTimer();
    void fireActiviteAvailabilityTimer();
    void activityDetectedOnTheApp();
    void applicationEnteredInBackground();
    void applicationWillEnterForeground();

    std::shared_ptr<const WithingsActivite> currentlyVisibleActivite() const;
    std::shared_ptr<const WithingsActivite> currentlyLinkedActivite() const;
    bool isPairedActiviteInRange() const;
    // MAC text to {"mac", "db", "timestamp"} for every tracker seen.
    platform::Value::Dictionary allDiscoveredWatches() const;
    int64_t lastActivitePingTimestamp() const;
    bool hasAvailabilityTimer() const;
    bool hasDiscoveredTimer() const;

    // Ends the observations and timers of an instance that is let go.
    void windDown();
    WithingsActiviteManager() = default;
    ~WithingsActiviteManager();
    WithingsActiviteManager(const WithingsActiviteManager&) = delete;
    WithingsActiviteManager& operator=(const WithingsActiviteManager&) = delete;

private:
    void setCurrentlyVisibleActivite(std::shared_ptr<const WithingsActivite> watch);
    void postDetected();
    void stopTimers();
    static bool isInBackground();

    std::shared_ptr<const WithingsActivite> visible_;
    std::shared_ptr<const WithingsActivite> linked_;
    bool inRange_ = false;
    platform::Value::Dictionary watches_;
    int64_t lastPing_ = 0;
    std::shared_ptr<platform::NSTimer> availabilityTimer_;
    std::shared_ptr<platform::NSTimer> discoveredTimer_;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers_;
};

}  // namespace kestrin
