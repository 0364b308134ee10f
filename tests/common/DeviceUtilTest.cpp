/*
 * Checks the device queries against a simulated device. A test installs a DeviceProfile as the
 * current one and then asks DeviceUtil, whose answers follow that profile from call to call.
 * Readable names and slowness come from a property list in the resource bundle, which the shared
 * instance holds as a dictionary. A test that points the bundle elsewhere therefore has to drop
 * the shared instance before it asks again. The fixture resets the shared singletons before and
 * after a test, so state from one does not answer for the next.
 */
#include "common/CommonSingletons.h"
#include "common/DeviceUtil.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/TestDevice.h"

namespace {

using platform::DeviceProfile;

class DeviceUtilTest : public kestrin::test::TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        kestrin::CommonSingletons::resetForTesting();
    }
    void TearDown() override {
        // Clears the path a test may have set, so that later tests do not look for the table in a
        // directory under this test's root().
        platform::NSBundle::setResourcePath({});
        kestrin::CommonSingletons::resetForTesting();
        TestDevice::TearDown();
    }

    // Makes the simulated device a given model.
    static void useModel(const std::string& machine, const std::string& hwModel = "N61AP") {
        // A fresh profile for each call keeps the idiom of an earlier iPad from leaking into the
        // next model.
        DeviceProfile profile;
        profile.machine = machine;
        profile.hwModel = hwModel;
        // Searching backwards from position 0 can match only at the start, so this is a
        // case-sensitive prefix test: "iPad4,1" becomes a tablet, "IPAD5,3" keeps the default
        // idiom.
        if (machine.rfind("iPad", 0) == 0) profile.idiom = DeviceProfile::Idiom::Pad;
        DeviceProfile::setCurrent(profile);
    }
};

TEST_F(DeviceUtilTest, ModelClasses) {
    struct Case {
        const char* machine;
        bool iPhone6Plus;
        bool iPhone6;
        bool atLeastiPhone6;
        bool atLeastiPadAir;
    };
    // The numbers are hardware identifiers, not marketing names: iPhone7,2 is the iPhone 6, while
    // iPhone6,2 is older and fails the "at least" test. The iPad column has a gap: 4,1 to 4,3
    // pass, 4,4 does not, and 5,1 passes again. Phones fail the iPad test whatever their number.
    const Case cases[] = {
        {"iPhone7,1", true, false, true, false},
        {"iPhone8,2", true, false, true, false},
        {"iPhone7,2", false, true, true, false},
        {"iPhone8,1", false, false, true, false},
        {"iPhone10,3", false, false, true, false},
        {"iPhone6,2", false, false, false, false},
        {"iPhone4,1", false, false, false, false},
        {"iPad4,1", false, false, false, true},
        {"iPad4,2", false, false, false, true},
        {"iPad4,3", false, false, false, true},  // the upper bound belongs, at single precision
        {"iPad5,1", false, false, false, true},
        {"iPad6,11", false, false, false, true},
        {"iPad4,4", false, false, false, false},
        {"iPad3,4", false, false, false, false},
        {"iPad2,1", false, false, false, false},
    };
    for (const Case& c : cases) {
        useModel(c.machine);
        EXPECT_EQ(DeviceUtil::isCurrentDeviceiPhone6Plus(), c.iPhone6Plus) << c.machine;
        EXPECT_EQ(DeviceUtil::isCurrentDeviceiPhone6(), c.iPhone6) << c.machine;
        EXPECT_EQ(DeviceUtil::isCurrentDeviceGreaterThanOrEqualToiPhone6(), c.atLeastiPhone6) << c.machine;
        EXPECT_EQ(DeviceUtil::isCurrentDeviceGreaterThanOrEqualToiPadAir(), c.atLeastiPadAir) << c.machine;
    }
}

TEST_F(DeviceUtilTest, PlatformFallsBackToTheHardwareModel) {
    useModel("iPhone7,2", "N61AP");
    EXPECT_EQ(DeviceUtil::getSysInfoByName("hw.machine"), "iPhone7,2");
    EXPECT_EQ(DeviceUtil::getSysInfoByName("hw.model"), "N61AP");
    // An unknown name and a null name both give an empty string.
    EXPECT_EQ(DeviceUtil::getSysInfoByName("kern.hostname"), "");
    EXPECT_EQ(DeviceUtil::getSysInfoByName(nullptr), "");
    EXPECT_EQ(DeviceUtil::platform(), "iPhone7,2");

    // platform() returns the machine name only for the phone and tablet families; for others it
    // returns hw.model. The table has no entry for N102AP, so platformString() hands back the same
    // text.
    useModel("iPod7,1", "N102AP");  // neither a phone nor a tablet
    EXPECT_EQ(DeviceUtil::platform(), "N102AP");
    EXPECT_EQ(DeviceUtil::platformString(), "N102AP");

    // The hardware model is the default N61AP here, so getting "IPAD5,3" back shows that
    // platform() ignores case when it recognises the family.
    useModel("IPAD5,3");
    EXPECT_EQ(DeviceUtil::platform(), "IPAD5,3");
}

TEST_F(DeviceUtilTest, ReadableNameAndSlownessFromTheTable) {
    struct Case {
        const char* machine;
        const char* name;
        bool slow;
    };
    const Case cases[] = {
        {"iPhone7,2", "iPhone 6", false},
        {"iPhone7,1", "iPhone 6 Plus", false},
        {"iPhone4,1", "iPhone 4S", true},
        {"iPad2,5", "iPad mini", true},
        {"iPad4,1", "iPad Air", false},
        {"iPhone99,9", "iPhone99,9", false},  // unknown: the identifier itself, not slow
    };
    for (const Case& c : cases) {
        useModel(c.machine);
        EXPECT_EQ(DeviceUtil::platformString(), c.name) << c.machine;
        EXPECT_EQ(DeviceUtil::isCurrentDeviceSlow(), c.slow) << c.machine;
    }
}

TEST_F(DeviceUtilTest, MissingTableFindsNothing) {
    // Nothing in this test creates the directory, so there is no table to find.
    platform::NSBundle::setResourcePath(root() / "empty-resources");
    // The shared instance may already hold the real table; dropping it makes the next call look in
    // the new path.
    DeviceUtil::resetSharedInstance();
    useModel("iPhone4,1");
    EXPECT_TRUE(DeviceUtil::sharedInstance()->devicesDict().isNull());
    EXPECT_EQ(DeviceUtil::platformString(), "iPhone4,1");
    // The real table marks iPhone4,1 as slow, so false here shows that no entry was used.
    EXPECT_FALSE(DeviceUtil::isCurrentDeviceSlow());
}

TEST_F(DeviceUtilTest, UnreadableTableFindsNothing) {
    const std::filesystem::path resources = root() / "bad-resources";
    std::filesystem::create_directories(resources);
    {
        // The inner scope ends with the file closed, so the text is on disk before DeviceUtil
        // looks for it.
        std::FILE* file = std::fopen((resources / "model-identifiers.plist").c_str(), "w");
        ASSERT_NE(file, nullptr);
        // The text stops inside a key, so the file exists but cannot be parsed. The outcome must
        // equal that of a missing file: a null dictionary, the raw identifier as name, and not
        // slow.
        std::fputs("<plist><dict><key>broken", file);
        std::fclose(file);
    }
    platform::NSBundle::setResourcePath(resources);
    DeviceUtil::resetSharedInstance();
    useModel("iPhone4,1");
    EXPECT_TRUE(DeviceUtil::sharedInstance()->devicesDict().isNull());
    EXPECT_EQ(DeviceUtil::platformString(), "iPhone4,1");
    EXPECT_FALSE(DeviceUtil::isCurrentDeviceSlow());
}

TEST_F(DeviceUtilTest, EveryTableEntryHasANameAndASlownessFlag) {
    // Reads the shipped table directly, without DeviceUtil, so a bad entry is reported by its
    // identifier instead of showing up as a wrong name.
    const auto path = platform::NSBundle::mainBundle().pathForResource("model-identifiers", "plist");
    ASSERT_TRUE(path.has_value());
    const auto table = platform::PropertyList::readFile(*path);
    ASSERT_TRUE(table.has_value());
    ASSERT_NE(table->dictionary(), nullptr);
    // A lower bound on the size keeps the loop below from passing on an empty or cut-off table.
    EXPECT_GT(table->dictionary()->size(), 50u);
    for (const auto& [identifier, entry] : *table->dictionary()) {
        EXPECT_TRUE(identifier.rfind("iPhone", 0) == 0 || identifier.rfind("iPad", 0) == 0) << identifier;
        // Must be an ASSERT, because the next line dereferences the pointer.
        ASSERT_NE(entry["Device"].string(), nullptr) << identifier;
        EXPECT_FALSE(entry["Device"].string()->empty()) << identifier;
        // Compares the stored type, so a number or a string in place of a boolean fails.
        EXPECT_EQ(entry["isSlow"].type(), platform::Value::Type::Boolean) << identifier;
    }
}

TEST_F(DeviceUtilTest, ScreenIdiomAndCamera) {
    struct Case {
        DeviceProfile::Idiom idiom;
        double height;
        bool iPhone4S;
        bool iPhone5;
    };
    // A phone is told by its screen height: 480 is the 4S, 568 the 5, and 667 neither.
    const Case cases[] = {
        {DeviceProfile::Idiom::Phone, 480, true, false},
        {DeviceProfile::Idiom::Phone, 568, false, true},
        {DeviceProfile::Idiom::Phone, 667, false, false},
        {DeviceProfile::Idiom::Pad, 1024, false, false},
    };
    for (const Case& c : cases) {
        DeviceProfile profile;
        profile.idiom = c.idiom;
        profile.screenHeight = c.height;
        DeviceProfile::setCurrent(profile);
        EXPECT_EQ(DeviceUtil::isCurrentDeviceiPhone4S(), c.iPhone4S) << c.height;
        EXPECT_EQ(DeviceUtil::isCurrentDeviceiPhone5(), c.iPhone5) << c.height;
        EXPECT_EQ(DeviceUtil::isCurrentDeviceiPhone(), c.idiom == DeviceProfile::Idiom::Phone);
        EXPECT_EQ(DeviceUtil::isCurrentDeviceiPad(), c.idiom == DeviceProfile::Idiom::Pad);
    }

    // The two profiles differ only in cameraAvailable, so the change of answer must come from that
    // flag.
    DeviceProfile profile;
    profile.cameraAvailable = true;
    DeviceProfile::setCurrent(profile);
    EXPECT_TRUE(DeviceUtil::isKestrinAuthorizedToAccessTheCamera());
    profile.cameraAvailable = false;
    DeviceProfile::setCurrent(profile);
    EXPECT_FALSE(DeviceUtil::isKestrinAuthorizedToAccessTheCamera());
}

TEST_F(DeviceUtilTest, SharedInstanceIsMadeOnceAcrossThreads) {
    // Sized before the threads start: each thread writes only its own slot and the vector does not
    // reallocate, so no lock is needed.
    std::vector<std::shared_ptr<DeviceUtil>> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = DeviceUtil::sharedInstance(); });
    }
    // The slots may be read only after the joins.
    for (std::thread& thread : threads) thread.join();
    // Equal pointers collapse in the set, so one entry means one instance. The shared pointers in
    // seen keep their objects alive, so a second instance could not hide by reusing a freed
    // address.
    const std::set<DeviceUtil*> distinct = [&] {
        std::set<DeviceUtil*> pointers;
        for (const auto& instance : seen) pointers.insert(instance.get());
        return pointers;
    }();
    EXPECT_EQ(distinct.size(), 1u);
    EXPECT_EQ(DeviceUtil::sharedInstance(), seen[0]);
    EXPECT_NE(seen[0]->devicesDict().dictionary(), nullptr);
}

}  // namespace
