#include "platform/foundation/NSUserDefaults.h"

#include <thread>

#include <gtest/gtest.h>

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"
#include "tests/support/TestDevice.h"

using platform::NSUserDefaults;
using platform::Value;

namespace {

class NSUserDefaultsTest : public kestrin::test::TestDevice {
protected:
    // Drops every cached suite so the next lookup reads the files again,
    // as a relaunch of the app would.
    static void relaunch() { NSUserDefaults::resetSharedInstances(); }
};

TEST_F(NSUserDefaultsTest, ValuesSurviveARelaunch) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(Value("FourDigitController"), "passwordType");
    defaults->setBool(true, "useTouchID");
    defaults->setInteger(300, "autoLockTime");
    defaults->setDouble(0.5, "gracePeriodTime");
    defaults->setObject(Value(platform::Bytes{1, 2, 3}), "blob");

    relaunch();
    auto reopened = NSUserDefaults::standardUserDefaults();
    EXPECT_NE(reopened.get(), defaults.get());
    EXPECT_EQ(reopened->stringForKey("passwordType"), "FourDigitController");
    EXPECT_TRUE(reopened->boolForKey("useTouchID"));
    EXPECT_EQ(reopened->integerForKey("autoLockTime"), 300);
    EXPECT_DOUBLE_EQ(reopened->doubleForKey("gracePeriodTime"), 0.5);
    EXPECT_EQ(reopened->objectForKey("blob"), Value(platform::Bytes{1, 2, 3}));
}

TEST_F(NSUserDefaultsTest, AbsentDiffersFromARegisteredDefault) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    EXPECT_TRUE(defaults->objectForKey("autoLockTime").isNull());
    EXPECT_EQ(defaults->integerForKey("autoLockTime"), 0);

    defaults->registerDefaults({{"autoLockTime", Value(60)}});
    EXPECT_EQ(defaults->integerForKey("autoLockTime"), 60);
    EXPECT_FALSE(defaults->hasStoredValue("autoLockTime"));

    defaults->setInteger(0, "autoLockTime");
    EXPECT_TRUE(defaults->hasStoredValue("autoLockTime"));
    EXPECT_EQ(defaults->integerForKey("autoLockTime"), 0);

    defaults->removeObjectForKey("autoLockTime");
    EXPECT_EQ(defaults->integerForKey("autoLockTime"), 60);

    // Registered defaults are never written.
    relaunch();
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->objectForKey("autoLockTime").isNull());
}

TEST_F(NSUserDefaultsTest, SettingNullRemovesTheKey) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(Value("x"), "k");
    defaults->setObject(Value(), "k");
    EXPECT_FALSE(defaults->hasStoredValue("k"));
}

TEST_F(NSUserDefaultsTest, SuitesAreSeparateAndAGroupSuiteLivesInItsContainer) {
    auto standard = NSUserDefaults::standardUserDefaults();
    auto group = NSUserDefaults::suite("group.com.tarsell.kestrin");
    group->setObject(Value("LongPasswordController"), "application.extension.passwordType");
    EXPECT_TRUE(standard->objectForKey("application.extension.passwordType").isNull());
    EXPECT_EQ(NSUserDefaults::suite("group.com.tarsell.kestrin").get(), group.get());

    const auto file = platform::DeviceFolder::appGroupContainer("group.com.tarsell.kestrin") / "Library" /
                      "Preferences" / "group.com.tarsell.kestrin.plist";
    EXPECT_TRUE(platform::NSFileManager::fileExistsAtPath(file));
}

TEST_F(NSUserDefaultsTest, ResetOfADomainEmptiesItOnDiskToo) {
    auto group = NSUserDefaults::suite("group.test");
    group->setObject(Value(1), "a");
    group->setObject(Value(2), "b");
    NSUserDefaults::removePersistentDomainForName("group.test");
    EXPECT_TRUE(group->dictionaryRepresentation().empty());
    relaunch();
    EXPECT_TRUE(NSUserDefaults::suite("group.test")->dictionaryRepresentation().empty());
}

TEST_F(NSUserDefaultsTest, ASuiteNameCannotEscapeThePreferencesFolder) {
    NSUserDefaults::suite("../../escape")->setObject(Value(1), "a");
    EXPECT_FALSE(platform::NSFileManager::fileExistsAtPath(root() / "escape.plist"));
    EXPECT_FALSE(platform::NSFileManager::fileExistsAtPath(root() / "device" / "escape.plist"));
}

TEST_F(NSUserDefaultsTest, ACorruptFileReadsAsAnEmptySuite) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(Value(1), "a");
    const auto file = platform::DeviceFolder::preferences() / (defaults->suiteName() + ".plist");
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(file, platform::toBytes("garbage")));
    relaunch();
    auto reopened = NSUserDefaults::standardUserDefaults();
    EXPECT_TRUE(reopened->objectForKey("a").isNull());
    reopened->setObject(Value(2), "b");
    relaunch();
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->integerForKey("b"), 2);
}

TEST_F(NSUserDefaultsTest, ConcurrentWritersLoseNothing) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([defaults, t] {
            for (int i = 0; i < 25; ++i) defaults->setInteger(i, "k" + std::to_string(t) + "-" + std::to_string(i));
        });
    }
    for (auto& w : writers) w.join();
    relaunch();
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->dictionaryRepresentation().size(), 100u);
}

}  // namespace

namespace {

// Counts the atomic writes of the suite's file while alive; with `failures`
// the first writes stop before their rename, as a full disk would.
struct WriteCounter {
    int writes = 0;
    int failures = 0;
    explicit WriteCounter(int failing = 0) : failures(failing) {
        platform::NSFileManager::setFaultBeforeRename([this](const std::filesystem::path&) {
            ++writes;
            return failures-- > 0 ? ENOSPC : 0;
        });
    }
    ~WriteCounter() { platform::NSFileManager::setFaultBeforeRename({}); }
};

TEST_F(NSUserDefaultsTest, SettingTheValueAKeyHasWritesNothing) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(Value("salt"), "k");
    WriteCounter counter;
    defaults->setObject(Value("salt"), "k");
    defaults->setObject(Value(), "absent");
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_EQ(counter.writes, 0);
    defaults->setObject(Value("other"), "k");
    EXPECT_EQ(counter.writes, 1);
}

TEST_F(NSUserDefaultsTest, AFailedWriteIsMadeAgainBySynchronize) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    {
        WriteCounter counter(1);
        defaults->setObject(Value("kept"), "k");
        EXPECT_EQ(counter.writes, 1);
        // The same value again still writes: the disk does not hold it yet.
        defaults->setObject(Value("kept"), "k");
        EXPECT_EQ(counter.writes, 2);
    }
    relaunch();
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("k"), "kept");

    {
        WriteCounter counter(1);
        NSUserDefaults::standardUserDefaults()->setObject(Value("next"), "k");
        EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->synchronize());
        EXPECT_EQ(counter.writes, 2);
    }
    relaunch();
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("k"), "next");
}

}  // namespace
