/*
 * Turns tracker sightings and user activity into a presence state with two one-shot timers. A
 * sighting hops to the main queue, is recorded by MAC text, and then, depending on the pairing
 * read from the defaults at that moment, either renews the lock countdown or competes to be the
 * visible tracker. Changes are announced by notifications that carry no data, so listeners read
 * the state back from the manager. Entering the background stops both timers; the return compares
 * the time of the last paired sighting instead.
 */
#include "ui/auth/tracker/WithingsActiviteManager.h"

#include "common/DoorNotifications.h"
#include "ui/auth/tracker/TrackerSingletons.h"

#include <cmath>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/foundation/ByteCodec.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Singleton.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"

namespace kestrin {

namespace {

// A reset ends the observations and timers of the manager it lets go.
platform::Singleton<WithingsActiviteManager>& sharedActiviteManager() {
    // The hook calls this function again, so it must not run while the static is still being
    // constructed: re-entering the initialisation is undefined behaviour.
    static platform::Singleton<WithingsActiviteManager> slot(&TrackerSingletons::group(), nullptr, [] {
        if (auto old = sharedActiviteManager().take()) old->windDown();
    });
    return slot;
}

std::shared_ptr<platform::NSUserDefaults> defaults() { return platform::NSUserDefaults::standardUserDefaults(); }

}  // namespace

std::shared_ptr<WithingsActiviteManager> WithingsActiviteManager::sharedInstance() { return sharedActiviteManager().get(); }

void WithingsActiviteManager::resetSharedInstance() {
    if (auto old = sharedActiviteManager().take()) old->windDown();
}

// Other owners may still hold the instance after the shared slot lets go of it, so its timers and
// observations have to be ended explicitly, or it could still post the lock.
void WithingsActiviteManager::windDown() {
    observers_.clear();
    stopTimers();
}

WithingsActiviteManager::~WithingsActiviteManager() { stopTimers(); }

// The stored identifier alone decides whether a tracker is paired; the stored name plays no part.
bool WithingsActiviteManager::isAWithingsActiviteRegistered() {
    return defaults()->objectForKey(kRegisteredKey).data() != nullptr;
}

std::optional<platform::Bytes> WithingsActiviteManager::currentlyRegisteredWithingsActiviteIdentifier() {
    const auto stored = defaults()->objectForKey(kRegisteredKey);
    if (const auto* bytes = stored.data()) return *bytes;
    return std::nullopt;
}

std::string WithingsActiviteManager::currentlyRegisteredWithingsActiviteName() {
    return defaults()->objectForKey(kRegisteredNameKey).stringOr();
}

std::string WithingsActiviteManager::macAddressForIdentifier(const platform::Bytes& identifier) {
    std::string text;
    for (size_t i = 0; i < identifier.size(); ++i) {
        // The separator goes before each byte but the first, so six bytes give 12 digits and 5
        // colons, and an empty identifier gives an empty text.
        if (i) text += ':';
        text += platform::ByteCodec::hexEncode(std::span<const uint8_t>(&identifier[i], 1));
    }
    return text;
}

std::string WithingsActiviteManager::macAddress() {
    const auto identifier = currentlyRegisteredWithingsActiviteIdentifier();
    return identifier ? macAddressForIdentifier(*identifier) : std::string();
}

std::string WithingsActiviteManager::settingsSectionTitle() {
    return platform::NSLocalizedString("Lock with your Withings watch");
}

std::string WithingsActiviteManager::settingsTitle() {
    if (isAWithingsActiviteRegistered()) return currentlyRegisteredWithingsActiviteName();
    return platform::NSLocalizedString("Connect your Withings watch");
}

std::optional<std::string> WithingsActiviteManager::settingsSubtitle() {
    if (!isAWithingsActiviteRegistered()) return std::nullopt;
    return macAddress();
}

std::string WithingsActiviteManager::usingWithingsActiviteSubtitle() {
    return platform::NSLocalizedString("When your Withings watch is out of range");
}

// Pairing does not start the countdown by itself: that begins with the next sighting of this
// tracker in the foreground or the next user activity.
void WithingsActiviteManager::registerWithingsActivite(const std::shared_ptr<const WithingsActivite>& watch) {
    platform::assertMainQueue();
    if (!watch) return;  // the visible tracker vanished before the tap: nothing to pair
    defaults()->setObject(platform::Value(watch->identifier()), kRegisteredKey);
    defaults()->setObject(platform::Value(watch->name()), kRegisteredNameKey);
    defaults()->synchronize();
    registerNotifications();
}

void WithingsActiviteManager::unregisterWithingsActivite() {
    platform::assertMainQueue();
    defaults()->removeObjectForKey(kRegisteredKey);
    defaults()->removeObjectForKey(kRegisteredNameKey);
    defaults()->synchronize();
    // activityDetectedOnTheApp does not check the pairing, so an observation left in place would
    // let a mere text change start the lock countdown again after the unpairing.
    observers_.clear();
    stopTimers();
    inRange_ = false;
}

void WithingsActiviteManager::registerNotifications() {
    platform::assertMainQueue();
    observers_.clear();  // a second registration does not double the observations
    auto& center = platform::NSNotificationCenter::defaultCenter();
    // Weak, so that the callbacks do not keep the manager alive. It also means the manager must be
    // owned by a shared_ptr: otherwise this pointer is empty and the callbacks do nothing.
    std::weak_ptr<WithingsActiviteManager> weak = weak_from_this();
    auto call = [weak](void (WithingsActiviteManager::*member)()) {
        return [weak, member](const platform::NSNotification&) {
            if (auto self = weak.lock()) ((*self).*member)();
        };
    };
    for (const char* name : {kResetIdleTimerNotification, platform::UITextFieldTextDidChangeNotification,
                             platform::UITextViewTextDidChangeNotification}) {
        observers_.push_back(center.addObserverForName(name, nullptr, call(&WithingsActiviteManager::activityDetectedOnTheApp)));
    }
    observers_.push_back(center.addObserverForName(platform::UIApplicationDidEnterBackgroundNotification, nullptr,
                                                   call(&WithingsActiviteManager::applicationEnteredInBackground)));
    observers_.push_back(center.addObserverForName(platform::UIApplicationWillEnterForegroundNotification, nullptr,
                                                   call(&WithingsActiviteManager::applicationWillEnterForeground)));
}

bool WithingsActiviteManager::isInBackground() {
    return platform::UIApplication::sharedApplication()->applicationState() == platform::UIApplicationState::Background;
}

void WithingsActiviteManager::deliverSighting(std::shared_ptr<const WithingsActivite> watch) {
    // The radio's queue never touches the state: the sighting hops to the main queue.
    platform::DispatchQueue::main()->async([weak = weak_from_this(), watch = std::move(watch)] {
        // If the manager is gone by the time the main queue gets here, the sighting is dropped.
        if (auto self = weak.lock()) self->discoveredWithingsActivite(watch);
    });
}

void WithingsActiviteManager::discoveredWithingsActivite(const std::shared_ptr<const WithingsActivite>& watch) {
    platform::assertMainQueue();
    if (!watch) return;
    DDLogInfo("Discovered activite");
    const std::string mac = macAddressForIdentifier(watch->identifier());
    // Starting from the existing entry makes a repeated sighting refresh its record instead of
    // adding one. A tracker that vanishes keeps its entry; the timestamp tells how old it is.
    platform::Value entry = watches_.count(mac) ? watches_[mac] : platform::Value();
    entry.set("mac", platform::Value(mac));
    entry.set("db", platform::Value(static_cast<long long>(watch->RSSI())));
    entry.set("timestamp", platform::Value(platform::Date::now()));
    watches_[mac] = std::move(entry);

    if (const auto paired = currentlyRegisteredWithingsActiviteIdentifier()) {
        // Another tracker near a paired one is recorded above but neither renews the countdown nor
        // becomes visible.
        if (*paired != watch->identifier()) return;
        lastPing_ = static_cast<int64_t>(std::floor(platform::Clock::now()));
        linked_ = watch;
        postDetected();
        // No countdown runs in the background, where its end would post the lock. lastPing_ is
        // stored in both cases, and applicationWillEnterForeground judges by it.
        if (!isInBackground()) startActiviteAvailabilityTimer();
        return;
    }
    if (isInBackground()) return;
    // An equal signal keeps the older tracker; the same tracker always refreshes.
    if (!visible_ || visible_->identifier() == watch->identifier() || watch->RSSI() > visible_->RSSI()) {
        setCurrentlyVisibleActivite(watch);
    }
}

void WithingsActiviteManager::setCurrentlyVisibleActivite(std::shared_ptr<const WithingsActivite> watch) {
    visible_ = std::move(watch);
    // Each call ends the previous timer, so the 20 s count from the latest accepted sighting; a
    // null watch leaves no timer running.
    if (discoveredTimer_) discoveredTimer_->invalidate();
    discoveredTimer_.reset();
    if (visible_) {
        discoveredTimer_ = platform::NSTimer::scheduledTimerWithTimeInterval(
            kPresenceTimeout, false, [weak = weak_from_this()](platform::NSTimer&) {
                if (auto self = weak.lock()) {
                    // The handle is dropped first, so the nested call finds no old timer to end
                    // and only clears the tracker and announces it.
                    self->discoveredTimer_.reset();
                    self->setCurrentlyVisibleActivite(nullptr);
                }
            });
    }
    postDetected();
}

// Posted in a later turn of the main queue, so listeners run after the current change is complete
// and read a settled state.
void WithingsActiviteManager::postDetected() {
    platform::DispatchQueue::main()->async(
        [] { platform::NSNotificationCenter::defaultCenter().postNotificationName(kDetectedNotification); });
}

void WithingsActiviteManager::startActiviteAvailabilityTimer() {
    platform::assertMainQueue();
    // User activity comes through here as well, so the flag means presence in general and can be
    // true without a recent sighting.
    inRange_ = true;
    // Signs of presence at 0 s and 15 s move the lock from 20 s to 35 s; without ending the old
    // timer it would still fire at 20 s.
    if (availabilityTimer_) availabilityTimer_->invalidate();
    availabilityTimer_ = platform::NSTimer::scheduledTimerWithTimeInterval(
        kPresenceTimeout, false, [weak = weak_from_this()](platform::NSTimer&) {
            if (auto self = weak.lock()) self->fireActiviteAvailabilityTimer();
        });
}

void WithingsActiviteManager::fireActiviteAvailabilityTimer() {
    platform::assertMainQueue();
    // The return to the foreground calls this directly, not only the timer, so a countdown still
    // pending is ended here and cannot post a second lock for the same absence.
    if (availabilityTimer_) availabilityTimer_->invalidate();
    availabilityTimer_.reset();
    inRange_ = false;
    platform::DispatchQueue::main()->async(
        [] { platform::NSNotificationCenter::defaultCenter().postNotificationName(kLockDoorNotification); });
}

void WithingsActiviteManager::activityDetectedOnTheApp() { startActiviteAvailabilityTimer(); }

void WithingsActiviteManager::applicationEnteredInBackground() {
    platform::assertMainQueue();
    stopTimers();
}

void WithingsActiviteManager::applicationWillEnterForeground() {
    platform::assertMainQueue();
    // lastPing_ holds whole seconds, rounded down: a sighting at 100.9 is kept as 100, so a return
    // at 120.5 counts as 20.5 s and locks. With no sighting yet it is 0, which also counts as long
    // ago.
    if (platform::Clock::now() - static_cast<double>(lastPing_) > kPresenceTimeout) fireActiviteAvailabilityTimer();
}

void WithingsActiviteManager::stopTimers() {
    if (availabilityTimer_) availabilityTimer_->invalidate();
    availabilityTimer_.reset();
    if (discoveredTimer_) discoveredTimer_->invalidate();
    discoveredTimer_.reset();
}

std::shared_ptr<const WithingsActivite> WithingsActiviteManager::currentlyVisibleActivite() const {
    platform::assertMainQueue();
    return visible_;
}

// Set only by sightings of the paired tracker, so it is null until this instance has seen it, even
// when a pairing is stored.
std::shared_ptr<const WithingsActivite> WithingsActiviteManager::currentlyLinkedActivite() const {
    platform::assertMainQueue();
    return linked_;
}

bool WithingsActiviteManager::isPairedActiviteInRange() const {
    platform::assertMainQueue();
    return inRange_;
}

platform::Value::Dictionary WithingsActiviteManager::allDiscoveredWatches() const {
    platform::assertMainQueue();
    return watches_;
}

int64_t WithingsActiviteManager::lastActivitePingTimestamp() const {
    platform::assertMainQueue();
    return lastPing_;
}

// Both timers give up their handle when they fire or are stopped, so a handle that is set means a
// countdown is pending.
bool WithingsActiviteManager::hasAvailabilityTimer() const { return availabilityTimer_ != nullptr; }
bool WithingsActiviteManager::hasDiscoveredTimer() const { return discoveredTimer_ != nullptr; }

}  // namespace kestrin
