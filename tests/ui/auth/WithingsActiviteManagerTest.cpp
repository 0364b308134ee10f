/*
 * Checks the lock that depends on a Bluetooth tracker: sightings of the paired one keep the vault
 * open, and 20 s without a sighting or user activity post the lock once. The tests feed sightings
 * through the fixture, move time on with settle and read lockDoorPosted. Without a pairing the
 * manager only follows the strongest tracker and nothing locks. Background and foreground,
 * unpairing, a radio without power and sightings from another thread are covered too.
 */
#include <atomic>
#include <thread>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/Settling.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "tests/support/SettleUntil.h"
#include "tests/ui/auth/TrackerFixture.h"

namespace kestrin::test {
namespace {

TEST_F(TrackerTest, APairedTrackerSeenEveryFiveSecondsKeepsTheVaultOpenAndSilenceLocksOnce) {
    pairTracker();
    // Twelve rounds of 5 s make 60 s, three times the limit, so the vault stays open only if each
    // sighting starts the 20 s again.
    for (int i = 0; i < 12; ++i) {
        sight(kTracker, -60);
        EXPECT_TRUE(manager()->isPairedActiviteInRange());
        settle(5);
    }
    EXPECT_EQ(lockDoorPosted, 0);
    // The last sighting was 5 s ago: the lock comes 20 s after it, once.
    settle(14.9);
    EXPECT_EQ(lockDoorPosted, 0);
    settle(0.1);
    EXPECT_EQ(lockDoorPosted, 1);
    EXPECT_FALSE(manager()->isPairedActiviteInRange());
    // Six more limits pass in silence without a second lock: the timer does not start again by
    // itself.
    settle(120);
    EXPECT_EQ(lockDoorPosted, 1);
    // The lock ends the presence, not the pairing.
    ASSERT_TRUE(manager()->currentlyLinkedActivite());
    EXPECT_EQ(manager()->currentlyLinkedActivite()->identifier(), kTracker);
}

TEST_F(TrackerTest, UserActivityRestartsTheTwentySeconds) {
    struct Case {
        const char* activity;
    };
    // With the sighting at 0 s and the activity at 15 s, the limit moves from 20 s to 35 s:
    // nothing is posted at 30 s, one lock at 35 s.
    for (const Case c : {Case{"resetIdleTimer"}, Case{platform::UITextFieldTextDidChangeNotification},
                         Case{platform::UITextViewTextDidChangeNotification}}) {
        SCOPED_TRACE(c.activity);
        // The cases share one manager, so its state and the counter are cleared before each.
        resetTracker();
        lockDoorPosted = 0;
        pairTracker();
        sight(kTracker, -60);
        settle(15);
        platform::NSNotificationCenter::defaultCenter().postNotificationName(c.activity);
        settle(15);
        EXPECT_EQ(lockDoorPosted, 0) << "20 s after the sighting, 15 s after the activity";
        settle(5);
        EXPECT_EQ(lockDoorPosted, 1);
    }
}

TEST_F(TrackerTest, NothingIsPostedInTheBackgroundAndTheReturnLocksWhenTheTrackerWasSeenTooLongAgo) {
    struct Case {
        double lastSeenBeforeReturn;  // < 0: never seen at this launch
        int locksAtReturn;
    };
    // 10 s is within the limit of 20, 21 s is beyond it, and a tracker never seen counts as gone.
    for (const Case c : {Case{10, 0}, Case{21, 1}, Case{-1, 1}}) {
        SCOPED_TRACE(c.lastSeenBeforeReturn);
        resetTracker();
        lockDoorPosted = 0;
        auto app = platform::UIApplication::sharedApplication();
        pairTracker();
        if (c.lastSeenBeforeReturn >= 0) sight(kTracker, -60);
        app->enterBackground();
        // The whole stay lasts 300 s. For the first case that is 290 s, a sighting, then 10 s; for
        // the tracker never seen it is 300 s and then 0.
        settle(300 - std::max(c.lastSeenBeforeReturn, 0.0));
        if (c.lastSeenBeforeReturn >= 0) sight(kTracker, -70);  // heard in the background
        settle(std::max(c.lastSeenBeforeReturn, 0.0));
        EXPECT_EQ(lockDoorPosted, 0) << "posted in the background";
        // No timer runs in the background, so the age of the last sighting has to be judged on the
        // return.
        EXPECT_FALSE(manager()->hasAvailabilityTimer());
        app->enterForeground();
        settle();
        EXPECT_EQ(lockDoorPosted, c.locksAtReturn);
    }
}

TEST_F(TrackerTest, WithoutAPairingTheStrongestTrackerIsVisibleUntilTwentySecondsAfterItsLastSighting) {
    startCentral();
    const platform::Bytes third{0x01, 0x02, 0x03};
    sight(kTracker, -60);
    sight(kOtherTracker, -60);  // equal signal: the older one stays
    ASSERT_TRUE(manager()->currentlyVisibleActivite());
    EXPECT_EQ(manager()->currentlyVisibleActivite()->identifier(), kTracker);
    // One step stronger is enough, since -59 is above -60; an equal signal was not.
    sight(kOtherTracker, -59);
    EXPECT_EQ(manager()->currentlyVisibleActivite()->identifier(), kOtherTracker);
    sight(third, -80);  // weaker: ignored
    EXPECT_EQ(manager()->currentlyVisibleActivite()->identifier(), kOtherTracker);
    settle(10);
    // The refresh also restarts the time: the tracker vanishes 20 s after this sighting, which is
    // 30 s after its earlier one.
    sight(kOtherTracker, -90);  // the same tracker always refreshes, even weaker
    EXPECT_EQ(manager()->currentlyVisibleActivite()->RSSI(), -90);
    settle(19.9);
    EXPECT_TRUE(manager()->currentlyVisibleActivite());
    settle(0.1);
    EXPECT_FALSE(manager()->currentlyVisibleActivite());
    EXPECT_EQ(manager()->allDiscoveredWatches().size(), 3u) << "every tracker seen stays in the list";
    EXPECT_EQ(lockDoorPosted, 0) << "nothing locks without a pairing";
}

TEST_F(TrackerTest, PairingStoresTheTrackerAndUnpairingStopsEverythingAtOnce) {
    EXPECT_FALSE(BluetoothCentralManager::needToStartBluetoothManager());
    EXPECT_EQ(WithingsActiviteManager::settingsTitle(), "Connect your Withings watch");
    EXPECT_FALSE(WithingsActiviteManager::settingsSubtitle());
    pairTracker("W Activite Pop");
    EXPECT_TRUE(BluetoothCentralManager::needToStartBluetoothManager());
    EXPECT_EQ(WithingsActiviteManager::currentlyRegisteredWithingsActiviteIdentifier(), kTracker);
    EXPECT_EQ(WithingsActiviteManager::currentlyRegisteredWithingsActiviteName(), "W Activite Pop");
    EXPECT_EQ(WithingsActiviteManager::settingsTitle(), "W Activite Pop");
    EXPECT_EQ(WithingsActiviteManager::settingsSubtitle(), "a1:b2:c3:d4:e5:f6");
    sight(kTracker, -60);
    ASSERT_TRUE(manager()->isPairedActiviteInRange());

    // The checks that follow let no time pass, so presence, timer and stored name have to be gone
    // when the call returns.
    manager()->unregisterWithingsActivite();
    EXPECT_FALSE(manager()->isPairedActiviteInRange());
    EXPECT_FALSE(manager()->hasAvailabilityTimer());
    EXPECT_FALSE(WithingsActiviteManager::isAWithingsActiviteRegistered());
    EXPECT_FALSE(platform::NSUserDefaults::standardUserDefaults()->hasStoredValue(WithingsActiviteManager::kRegisteredNameKey));
    // With a pairing this notification would restart the 20 s. Here it must not bring the timer
    // back, and 60 s leave room for a lock to show.
    platform::NSNotificationCenter::defaultCenter().postNotificationName("resetIdleTimer");
    settle(60);
    EXPECT_EQ(lockDoorPosted, 0);
    EXPECT_TRUE(BluetoothCentralManager::sharedInstance()->isCentralManagerStarted()) << "the scan goes on";
}

TEST_F(TrackerTest, MacTextIsLowercaseHexPairs) {
    struct Case {
        platform::Bytes identifier;
        const char* mac;
    };
    // Leading zeros stay (00), the length is not fixed to six bytes, and no bytes give an empty
    // text.
    for (const auto& c : {Case{kTracker, "a1:b2:c3:d4:e5:f6"}, Case{kOtherTracker, "00:1a:ff"}, Case{{}, ""}}) {
        EXPECT_EQ(WithingsActiviteManager::macAddressForIdentifier(c.identifier), c.mac);
    }
}

TEST_F(TrackerTest, OnlyNamedTrackersAreHeardAndAPoweredOffRadioScansNothing) {
    startCentral();
    auto& air = *platform::BluetoothAir::shared();
    air.advertise(platform::CBPeripheral{"W Activite", "A"}, platform::CBAdvertisement{"", {0x10}, {}}, -40);
    air.advertise("Some Band", {0x11}, -40);
    sight(kTracker, -60);  // marks the end: the radio's queue and the main queue keep their order
    EXPECT_EQ(manager()->allDiscoveredWatches().size(), 1u);

    resetTracker();
    // The power goes off before the manager is started, so the start itself has to cope with it.
    platform::BluetoothAir::shared()->setPoweredOn(false);
    BluetoothCentralManager::sharedInstance()->initCentralManager();
    settle();
    EXPECT_FALSE(BluetoothCentralManager::sharedInstance()->isCentralManagerStarted());
    platform::BluetoothAir::shared()->advertise("W Activite", kTracker, -40);
    settle(1);
    EXPECT_TRUE(manager()->allDiscoveredWatches().empty());
}

// Many sightings from the radio's queue while the timers fire on the main
// queue: the manager's state is only ever touched on the main queue.
TEST_F(TrackerTest, SightingsFromTheRadioQueueTouchTheStateOnTheMainQueueOnly) {
    pairTracker();
    // Written by the radio thread and read by the loop below, hence atomic.
    std::atomic<bool> done{false};
    std::thread radio([&] {
        for (int i = 0; i < 2000; ++i) {
            // Odd rounds are the paired tracker, even ones the other. The signal runs from -50
            // down to -79, so the strongest keeps changing.
            platform::BluetoothAir::shared()->advertise("W Activite Steel", i % 2 ? kTracker : kOtherTracker, -50 - i % 30);
        }
        done = true;
    });
    // The timers fire on the main queue while the sightings come in.
    for (int step = 0; !done && step < 200000; ++step) settle(0.05);
    // The thread uses local variables by reference, so it has to end before they do.
    radio.join();
    // Sightings may still be queued after the thread has ended; they are worked off before the
    // silence is measured.
    EXPECT_TRUE(settleUntil(platform::Settling::isSettled));
    settle(25);
    expectNoViolations();
    // 25 s of silence give one lock for certain. Depending on how the threads run, the paired
    // tracker may have been silent for 20 s earlier too, so the exact number is left open.
    EXPECT_GE(lockDoorPosted, 1);
    // 2000 sightings of two identifiers make two entries.
    EXPECT_EQ(manager()->allDiscoveredWatches().size(), 2u);
}

}  // namespace
}  // namespace kestrin::test
