/*
 * Checks how a central reports power and sightings from the shared air. A test sends
 * advertisements into the air, the central filters them by scan state, service and repetition, and
 * a recording delegate turns what arrives into short texts to compare. Events come on the
 * central's own queue and not on the main thread, so a test has to wait for them, either for a
 * number of events or with drain. The air is shared between tests, so the fixture resets it on
 * both sides of each one.
 */
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/bluetooth/BluetoothAir.h"
#include "platform/bluetooth/CBCentralManager.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/Clock.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

using platform::BluetoothAir;
using platform::CBAdvertisement;
using platform::CBCentralManager;
using platform::CBManagerState;
using platform::CBPeripheral;

constexpr const char* kService = "00000020-5749-5448-0034-000000000000";

// Writes what its central tells it as "state:5" and "seen:NAME:RSSI", and
// whether each event came on the central's queue (not the main thread).
class RecordingCentralDelegate : public platform::CBCentralManagerDelegate {
public:
    void centralManagerDidUpdateState(CBCentralManager& central) override {
        add("state:" + std::to_string(static_cast<int>(central.state())));
    }
    void centralManagerDidDiscoverPeripheral(CBCentralManager&, const CBPeripheral& peripheral,
                                             const CBAdvertisement& advertisement, int rssi) override {
        // An exclamation mark is added when the peripheral has no identifier, which makes an exact
        // comparison of the text fail.
        add("seen:" + advertisement.localName + ":" + std::to_string(rssi) + (peripheral.identifier.empty() ? "!" : ""));
    }
    // Returns a copy made under the lock, so the caller can walk through it while the queue goes
    // on adding events.
    std::vector<std::string> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    size_t count() {
        std::lock_guard lock(mutex_);
        return events_.size();
    }
    std::atomic<int> onMainThread{0};

private:
    void add(const std::string& event) {
        // Needs no lock, because the counter is atomic.
        if (platform::MainRunLoop::isMainThread()) ++onMainThread;
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    std::mutex mutex_;
    std::vector<std::string> events_;
};

class CBCentralManagerTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        prepareMainQueue();
        BluetoothAir::resetShared();
    }
    void TearDown() override {
        // The central is released first, so the fixture no longer holds one when the air is reset
        // and the main queue cleaned up.
        central.reset();
        BluetoothAir::resetShared();
        cleanUpMainQueue();
        TestDevice::TearDown();
    }
    // A central on its own "Bluetooth" queue, once it has told its first state.
    void makeCentral() {
        central = CBCentralManager::make(delegate, platform::DispatchQueue::serial("Bluetooth"));
        // The first state report counts as an event, so a later waitForEvents(2) asks for one more
        // beyond it. A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(waitForEvents(1));
    }
    // Asks for at least n events, since more than one may arrive between two looks.
    bool waitForEvents(size_t n) {
        return settleUntil([&] { return delegate->count() >= n; });
    }
    // Waits until the Bluetooth queue has run everything queued so far.
    void drain() {
        // The central's queue is serial: a state report queued now comes after
        // every sighting queued before it. Its own arrival is waited for, not
        // any one more event: a sighting still queued would also count as one.
        const auto stateReports = [&] {
            size_t n = 0;
            // Searching backwards from position 0 can match only at the start, so this is a test
            // for the prefix, and each match adds 1.
            for (const auto& event : delegate->events()) n += event.rfind("state:", 0) == 0;
            return n;
        };
        // Must be taken before the report is requested. Taken afterwards, it could already include
        // that report, and the wait would miss it.
        const size_t before = stateReports();
        // Sets the power to the value it already has. Nothing changes, but the central still
        // reports its state, and the wait below depends on that.
        BluetoothAir::shared()->setPoweredOn(BluetoothAir::shared()->isPoweredOn());
        ASSERT_TRUE(settleUntil([&] { return stateReports() > before; }));
    }

    std::shared_ptr<RecordingCentralDelegate> delegate = std::make_shared<RecordingCentralDelegate>();
    std::shared_ptr<CBCentralManager> central;
};

TEST_F(CBCentralManagerTest, ReportsItsStateOnItsOwnQueueAndHearsOnlyWhileScanning) {
    makeCentral();
    EXPECT_EQ(delegate->events(), (std::vector<std::string>{"state:5"}));
    EXPECT_EQ(central->state(), CBManagerState::PoweredOn);

    // Each advertisement has its own signal strength, -50, -51 or -52, so the event text tells
    // which of them came through.
    BluetoothAir::shared()->advertise("W Activite", {0xa1}, -50);  // not scanning yet
    // The filter names a service and the advertisements here name none. Such sightings still pass,
    // as the filter test below shows.
    central->scanForPeripheralsWithServices({kService}, false);
    EXPECT_TRUE(central->isScanning());
    BluetoothAir::shared()->advertise("W Activite", {0xa1}, -51);
    // Waits before stopping, so the result does not depend on what becomes of a sighting still
    // queued when the scan ends.
    ASSERT_TRUE(waitForEvents(2));
    central->stopScan();
    BluetoothAir::shared()->advertise("W Activite", {0xa1}, -52);
    drain();
    const auto events = delegate->events();
    // drain adds a state report of its own to the list, which is why only the first two events are
    // compared.
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 2),
              (std::vector<std::string>{"state:5", "seen:W Activite:-51"}));
    EXPECT_EQ(delegate->onMainThread, 0);
}

TEST_F(CBCentralManagerTest, DuplicatesAreReportedOnlyWhenAllowedOrAfterARestart) {
    struct Case {
        bool allowDuplicates;
        bool restartBetween;
        size_t sightingsReported;
    };
    // Each case sends the same peripheral three times. Without duplicates only the first is
    // reported, with them all 3. A restart after the second gives 2, the first and the last,
    // because a new scan does not remember what the old one reported.
    for (const Case c : {Case{false, false, 1}, Case{true, false, 3}, Case{false, true, 2}}) {
        SCOPED_TRACE(testing::Message() << "duplicates " << c.allowDuplicates << " restart " << c.restartBetween);
        // A new air, delegate and central for each case keep the events of the previous case out
        // of the count.
        BluetoothAir::resetShared();
        delegate = std::make_shared<RecordingCentralDelegate>();
        makeCentral();
        central->scanForPeripheralsWithServices({kService}, c.allowDuplicates);
        BluetoothAir::shared()->advertise("W Activite", {1, 2}, -60);
        BluetoothAir::shared()->advertise("W Activite", {1, 2}, -61);
        if (c.restartBetween) {
            central->stopScan();
            central->scanForPeripheralsWithServices({kService}, false);
        }
        BluetoothAir::shared()->advertise("W Activite", {1, 2}, -62);
        drain();
        size_t seen = 0;
        for (const auto& event : delegate->events()) seen += event.rfind("seen:", 0) == 0;
        EXPECT_EQ(seen, c.sightingsReported);
    }
}

TEST_F(CBCentralManagerTest, AFilteredScanHearsItsServicesAndSightingsThatNameNone) {
    makeCentral();
    central->scanForPeripheralsWithServices({"00000020-5749-5448-0034-000000000000"}, true);
    auto& air = *BluetoothAir::shared();
    // The only one to be dropped: it names a service, but not the wanted one. A sighting that
    // names no service is let through.
    air.advertise("other service", {1}, -40, {"180D"});
    air.advertise("lower-case match", {2}, -41, {"00000020-5749-5448-0034-000000000000"});
    air.advertise("no service named", {3}, -42);
    // The event text takes its name from the advertisement, which is empty here, hence the two
    // colons in seen::-43.
    air.advertise(CBPeripheral{"peripheral", "ID"}, CBAdvertisement{"", {4}, {}}, -43);
    drain();
    std::vector<std::string> seen;
    for (const auto& event : delegate->events())
        if (event.rfind("seen:", 0) == 0) seen.push_back(event);
    EXPECT_EQ(seen, (std::vector<std::string>{"seen:lower-case match:-41", "seen:no service named:-42", "seen::-43"}));
}

TEST_F(CBCentralManagerTest, PoweredOffScansNothingAndSwitchingOffEndsTheScan) {
    // Switched off before the central is made, so its first report is already state 4 and not 5.
    BluetoothAir::shared()->setPoweredOn(false);
    makeCentral();
    EXPECT_EQ(delegate->events(), (std::vector<std::string>{"state:4"}));
    central->scanForPeripheralsWithServices({}, true);
    // A request made while the power is off starts no scan, so the test asks again once it is on.
    EXPECT_FALSE(central->isScanning());
    BluetoothAir::shared()->advertise("W Activite", {1}, -50);

    BluetoothAir::shared()->setPoweredOn(true);
    ASSERT_TRUE(waitForEvents(2));
    central->scanForPeripheralsWithServices({}, true);
    EXPECT_TRUE(central->isScanning());
    BluetoothAir::shared()->setPoweredOn(false);
    // Read without waiting: switching off has to end the scan before the call returns.
    EXPECT_FALSE(central->isScanning());
    BluetoothAir::shared()->advertise("W Activite", {1}, -50);
    drain();
    // Both advertisements were sent while no scan was running, so no sighting may appear, however
    // many state reports there are.
    for (const auto& event : delegate->events()) EXPECT_EQ(event.rfind("seen:", 0), std::string::npos) << event;
}

TEST_F(CBCentralManagerTest, APeripheralKeepsItsIdentifier) {
    // Name and data together decide the identifier: the same input gives the same one again, and a
    // last byte of b3 instead of b2 gives another.
    const auto first = BluetoothAir::peripheralIdentifier("W Activite", {0xa1, 0xb2});
    EXPECT_EQ(first, BluetoothAir::peripheralIdentifier("W Activite", {0xa1, 0xb2}));
    EXPECT_NE(first, BluetoothAir::peripheralIdentifier("W Activite", {0xa1, 0xb3}));
    // The same length as kService: 32 digits and 4 hyphens.
    EXPECT_EQ(first.size(), 36u);
}

}  // namespace
}  // namespace kestrin::test
