/*
 * Checks the property list that describes nearby Bluetooth advertisers, first the parser alone and
 * then its effect on a scanning central. The parser tests build the list in memory from small
 * helpers. The device test writes it to disk, lets the shared air load it and moves a virtual
 * clock to make the advertiser repeat. The air is shared state, so the fixture resets it before
 * and after the test.
 */
#include <atomic>
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/bluetooth/BluetoothAir.h"
#include "platform/bluetooth/BluetoothAirFile.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

using platform::BluetoothAir;
using platform::BluetoothAirFile;
using platform::Value;

// The hex text holds two digits for each byte of manufacturer data. Nothing is checked here, so
// the refusal test can pass in values that the parser must turn down.
Value advertiser(const std::string& name, const std::string& hex, long long rssi, double interval) {
    Value entry;
    entry.set("name", Value(name));
    entry.set("manufacturerData", Value(hex));
    entry.set("rssi", Value(rssi));
    entry.set("interval", Value(interval));
    return entry;
}

platform::Bytes xml(const Value& root) { return platform::PropertyList::write(root, platform::PropertyList::Format::XML); }

// The power is on unless a test sets the key again, which replaces the value.
Value withAdvertisers(Value::Array list) {
    Value root;
    root.set("poweredOn", Value(true));
    root.set("advertisers", Value(std::move(list)));
    return root;
}

TEST(BluetoothAirFileTest, ReadsPowerAndAdvertisers) {
    Value root = withAdvertisers({advertiser("W Activite", "A1b2C3d4e5f6", -60, 5)});
    root.set("poweredOn", Value(false));
    const auto file = BluetoothAirFile::parse(xml(root));
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->poweredOn);
    ASSERT_EQ(file->advertisers.size(), 1u);
    EXPECT_EQ(file->advertisers[0].name, "W Activite");
    // Digits are read in either case: A1 and b2 become 0xa1 and 0xb2.
    EXPECT_EQ(file->advertisers[0].manufacturerData, (platform::Bytes{0xa1, 0xb2, 0xc3, 0xd4, 0xe5, 0xf6}));
    EXPECT_EQ(file->advertisers[0].rssi, -60);
    EXPECT_DOUBLE_EQ(file->advertisers[0].interval, 5);

    // Both keys may be absent: an empty dictionary stands for power on and no advertisers. An
    // empty list at the root is refused, as the next test shows.
    const auto empty = BluetoothAirFile::parse(xml(Value(Value::Dictionary{})));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->poweredOn);
    EXPECT_TRUE(empty->advertisers.empty());
}

TEST(BluetoothAirFileTest, RefusesDamagedOrUnboundedFiles) {
    // One entry above the limit, with ordinary values in each entry, so that the count is what
    // gets the file refused.
    Value::Array tooMany(BluetoothAirFile::kMaxAdvertisers + 1, advertiser("W", "01", -50, 1));
    Value notBool;
    notBool.set("poweredOn", Value("yes"));
    struct Case {
        const char* what;
        platform::Bytes bytes;
    };
    // Three digits, a1b, leave the last byte incomplete, and 2 * 65 digits stand for 65 bytes. NaN
    // needs its own case, because it compares false with both ends of a range and can slip through
    // a plain check.
    const Case cases[] = {
        {"not a property list", platform::Bytes{'h', 'e', 'l', 'l', 'o'}},
        {"a list at the root", xml(Value(Value::Array{}))},
        {"poweredOn not a boolean", xml(notBool)},
        {"too many advertisers", xml(withAdvertisers(tooMany))},
        {"odd hexadecimal", xml(withAdvertisers({advertiser("W", "a1b", -50, 1)}))},
        {"data too long", xml(withAdvertisers({advertiser("W", std::string(2 * 65, 'a'), -50, 1)}))},
        {"signal out of range", xml(withAdvertisers({advertiser("W", "01", 99, 1)}))},
        {"interval too short", xml(withAdvertisers({advertiser("W", "01", -50, 0.001)}))},
        {"interval not a number", xml(withAdvertisers({advertiser("W", "01", -50, std::nan(""))}))},
        {"file too large", platform::Bytes(BluetoothAirFile::kMaxFileBytes + 1, ' ')},
    };
    for (const auto& c : cases) {
        // A fresh error for each case keeps an earlier message from passing for this one.
        platform::Error error;
        EXPECT_FALSE(BluetoothAirFile::parse(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.localizedDescription().empty()) << c.what;
    }
}

// The device's file drives the air: its advertisers repeat on the clock.
class BluetoothAirDeviceFileTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        prepareMainQueue();
        // From here on time moves only when a test advances it, so the advertisers cannot repeat
        // on their own.
        platform::Clock::useVirtual();
        BluetoothAir::resetShared();
    }
    void TearDown() override {
        // The air is reset while the main queue and the device are still in place.
        BluetoothAir::resetShared();
        cleanUpMainQueue();
        TestDevice::TearDown();
    }
};

// Counts the events and ignores what they say. The counters are atomic, so a test can read them
// while callbacks arrive on another thread.
class CountingDelegate : public platform::CBCentralManagerDelegate {
public:
    void centralManagerDidUpdateState(platform::CBCentralManager&) override { ++states; }
    void centralManagerDidDiscoverPeripheral(platform::CBCentralManager&, const platform::CBPeripheral&,
                                             const platform::CBAdvertisement&, int) override {
        ++sightings;
    }
    std::atomic<int> states{0};
    std::atomic<int> sightings{0};
};

TEST_F(BluetoothAirDeviceFileTest, AdvertisersRepeatOnTheClockAndADamagedFileChangesNothing) {
    auto delegate = std::make_shared<CountingDelegate>();
    auto central = platform::CBCentralManager::make(delegate, nullptr);  // main queue
    // The scan starts only after the first state report, as a central does not scan before its
    // power is on.
    ASSERT_TRUE(settleUntil([&] { return delegate->states == 1; }));
    // Duplicates are allowed here, since the same advertiser is to be heard again and again;
    // otherwise it would be reported once.
    central->scanForPeripheralsWithServices({}, true);

    ASSERT_TRUE(platform::PropertyList::writeFile(withAdvertisers({advertiser("W Activite", "01", -50, 5)}),
                                                  BluetoothAir::deviceSettingsPath(),
                                                  platform::PropertyList::Format::XML));
    ASSERT_TRUE(BluetoothAir::shared()->loadDeviceSettings());
    // Each step equals the advertiser's interval of 5 seconds and brings one sighting. The first
    // comes after a full interval, not on loading. Waiting inside the loop lets each sighting
    // arrive before time moves on.
    for (int i = 0; i < 3; ++i) {
        platform::Clock::advance(5);
        ASSERT_TRUE(settleUntil([&] { return delegate->sightings == i + 1; }));
    }

    // Ten bytes are too few for a whole property list, so the next load must fail.
    std::filesystem::resize_file(BluetoothAir::deviceSettingsPath(), 10);
    platform::Error error;
    EXPECT_FALSE(BluetoothAir::shared()->loadDeviceSettings(&error));
    EXPECT_TRUE(BluetoothAir::shared()->isPoweredOn());
    platform::Clock::advance(5);
    EXPECT_TRUE(settleUntil([&] { return delegate->sightings == 4; }));  // the old advertiser goes on
}

}  // namespace
}  // namespace kestrin::test
