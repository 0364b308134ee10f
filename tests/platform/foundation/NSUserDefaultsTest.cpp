/*
 * Covers stored settings from a plain write to a damaged file. A set changes the suite in memory
 * and writes its file at once, while setObjectWritingLater leaves the file to synchronize or to a
 * background write. Suites are cached for the process, so a test drops them with relaunch and
 * looks the suite up again to see what reached the disk. The key observer, the write fault and the
 * damage handler are process-wide hooks, so they are taken down before the objects they capture go
 * away.
 */
#include "platform/foundation/NSUserDefaults.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaultsKeyObserver.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/SettleUntil.h"
#include "tests/support/TestDevice.h"

using platform::NSUserDefaults;
using platform::NSUserDefaultsKeyObserver;
using platform::Value;
using kestrin::test::settleUntil;

namespace {

// After relaunch, a pointer a test already holds still refers to the old instance. Look the suite
// up again to read what is on disk.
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
    // The old instance is still held here, so its address cannot be reused. Different pointers
    // therefore prove that the values below were read from the file and not from the cache.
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
    // An absent integer reads as 0, just like a stored 0. Only objectForKey and hasStoredValue
    // tell the two apart.
    EXPECT_EQ(defaults->integerForKey("autoLockTime"), 0);

    defaults->registerDefaults({{"autoLockTime", Value(60)}});
    EXPECT_EQ(defaults->integerForKey("autoLockTime"), 60);
    EXPECT_FALSE(defaults->hasStoredValue("autoLockTime"));

    // A stored 0 has to win over the registered 60. A lookup that took 0 for "not set" would fail
    // here.
    defaults->setInteger(0, "autoLockTime");
    EXPECT_TRUE(defaults->hasStoredValue("autoLockTime"));
    EXPECT_EQ(defaults->integerForKey("autoLockTime"), 0);

    // Removal takes away only the stored value, so the registered 60 shows through again.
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

TEST_F(NSUserDefaultsTest, TheKeyObserverHearsEverySetAndRemovalInOrder) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setBool(true, "kept");
    std::vector<std::string> heard;
    NSUserDefaultsKeyObserver::setObserver([&heard](const std::string& suite, const std::string& key) {
        // Keys of the standard suite are noted bare and others with their suite in front, as in
        // "group.other:first". The block looks up the standard suite itself, so a set must be able
        // to call it without blocking that lookup.
        heard.push_back(suite == NSUserDefaults::standardUserDefaults()->suiteName() ? key : suite + ":" + key);
    });
    defaults->setObject(Value("b"), "second");
    defaults->setBool(true, "kept");            // the same value: still a call
    defaults->removeObjectForKey("absent");     // nothing to remove: still a call
    defaults->setObject(Value(), "second");     // null removes
    NSUserDefaults::suite("group.other")->setInteger(3, "first");
    NSUserDefaultsKeyObserver::setObserver(nullptr);
    // Made after the observer is gone, so it must not show up in the list below.
    defaults->setBool(false, "kept");
    EXPECT_EQ(heard, (std::vector<std::string>{"second", "kept", "absent", "second", "group.other:first"}));
}

TEST_F(NSUserDefaultsTest, SuitesAreSeparateAndAGroupSuiteLivesInItsContainer) {
    auto standard = NSUserDefaults::standardUserDefaults();
    auto group = NSUserDefaults::suite("group.com.tarsell.kestrin");
    group->setObject(Value("LongPasswordController"), "application.extension.passwordType");
    EXPECT_TRUE(standard->objectForKey("application.extension.passwordType").isNull());
    // A second lookup by the same name answers the same instance, so users of a suite in one
    // process share its values.
    EXPECT_EQ(NSUserDefaults::suite("group.com.tarsell.kestrin").get(), group.get());

    // A group suite is stored under its app group container and not in the preferences folder that
    // holds the standard suite's file.
    const auto file = platform::DeviceFolder::appGroupContainer("group.com.tarsell.kestrin") / "Library" /
                      "Preferences" / "group.com.tarsell.kestrin.plist";
    EXPECT_TRUE(platform::NSFileManager::fileExistsAtPath(file));
}

TEST_F(NSUserDefaultsTest, ResetOfADomainEmptiesItOnDiskToo) {
    auto group = NSUserDefaults::suite("group.test");
    group->setObject(Value(1), "a");
    group->setObject(Value(2), "b");
    NSUserDefaults::removePersistentDomainForName("group.test");
    // The instance already held is emptied too, not just the file. The lookup after the relaunch
    // then checks the disk.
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
    // The file is replaced behind the live instance, which has its values in memory already. Only
    // the lookup after the relaunch reads the garbage.
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(file, platform::toBytes("garbage")));
    relaunch();
    auto reopened = NSUserDefaults::standardUserDefaults();
    EXPECT_TRUE(reopened->objectForKey("a").isNull());
    // The suite must stay usable after the bad read: this set makes a readable file again, which
    // the next launch loads.
    reopened->setObject(Value(2), "b");
    relaunch();
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->integerForKey("b"), 2);
}

TEST_F(NSUserDefaultsTest, ConcurrentWritersLoseNothing) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([defaults, t] {
            // Keys run from "k0-0" to "k3-24" and never collide, so 4 threads with 25 keys each
            // must leave exactly 100 entries. One lost update would make the count fall short.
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
    // Atomic because a background write calls the hook on another thread while the test reads the
    // count.
    std::atomic<int> writes{0};
    int failures = 0;
    explicit WriteCounter(int failing = 0) : failures(failing) {
        // The hook holds this and there is one for the process, so the destructor must clear it.
        // Keep one counter alive at a time: a second would replace the first one's hook and, when
        // it ends, leave none.
        platform::NSFileManager::setFaultBeforeRename([this](const std::filesystem::path&) {
            // Counts attempts, so a write that is then made to fail is included.
            ++writes;
            // With failures at 1, the first call sees 1 and answers ENOSPC, and the second sees 0
            // and lets the write through. Later calls go below zero and pass as well.
            return failures-- > 0 ? ENOSPC : 0;
        });
    }
    ~WriteCounter() { platform::NSFileManager::setFaultBeforeRename({}); }
};

TEST_F(NSUserDefaultsTest, SettingTheValueAKeyHasWritesNothing) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(Value("salt"), "k");
    // Made after the first set, so the write that stores "salt" is not counted.
    WriteCounter counter;
    defaults->setObject(Value("salt"), "k");
    // Removing a key that is not there changes nothing and so needs no write.
    defaults->setObject(Value(), "absent");
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_EQ(counter.writes, 0);
    defaults->setObject(Value("other"), "k");
    EXPECT_EQ(counter.writes, 1);
}

// A value waiting to be written later is its writer's: setting another key
// to the value it already has writes nothing, while asking for the waiting
// key's own value to be stored writes it at once.
TEST_F(NSUserDefaultsTest, AValueWaitingToBeWrittenIsLeftToItsWriter) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(Value("salt"), "k");
    {
        WriteCounter counter;
        defaults->setObjectWritingLater(Value("hint"), "later");
        // "k" already has this value on disk. The waiting "later" must not be flushed as a side
        // effect, so the count stays at 0.
        defaults->setObject(Value("salt"), "k");
        EXPECT_EQ(counter.writes, 0);
        // The value equals the one in memory, but that one is still waiting. A plain set promises
        // the value on disk, so it cannot be skipped as unchanged. It also clears the wait, which
        // is why synchronize then adds no write.
        defaults->setObject(Value("hint"), "later");
        EXPECT_EQ(counter.writes, 1);
        EXPECT_TRUE(defaults->synchronize());
        EXPECT_EQ(counter.writes, 1);
    }
    {
        WriteCounter counter;
        // The same rule for a removal: the key is already gone from memory but still in the file,
        // so the plain removal has to write once.
        defaults->setObjectWritingLater(Value(), "later");
        defaults->setObject(Value(), "later");
        EXPECT_EQ(counter.writes, 1);
    }
    relaunch();
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->hasStoredValue("later"));
}

// A value set to be written later is read at once and heard in order; the
// disk gets it from synchronize, also called on another thread.
TEST_F(NSUserDefaultsTest, AValueWrittenLaterIsReadAtOnceAndWrittenBySynchronize) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(Value("first"), "k");
    std::vector<std::string> heard;
    // Set after "first" was stored, so that set is not heard. Both later calls are heard when they
    // are made, even the removal of an absent key, and synchronize adds nothing to the list.
    NSUserDefaultsKeyObserver::setObserver([&](const std::string&, const std::string& key) { heard.push_back(key); });
    {
        WriteCounter counter;
        defaults->setObjectWritingLater(Value("later"), "k");
        defaults->setObjectWritingLater(Value(), "absent");
        EXPECT_EQ(defaults->stringForKey("k"), "later");
        EXPECT_EQ(counter.writes, 0);
        bool written = false;
        // The thread is joined before written is read, so a plain bool is enough.
        std::thread([&] { written = defaults->synchronize(); }).join();
        EXPECT_TRUE(written);
        EXPECT_EQ(counter.writes, 1);
        // Nothing left to write.
        EXPECT_TRUE(defaults->synchronize());
        EXPECT_EQ(counter.writes, 1);
    }
    // The observer refers to the local list, so it has to go before the test returns.
    NSUserDefaultsKeyObserver::setObserver({});
    EXPECT_EQ(heard, (std::vector<std::string>{"k", "absent"}));
    relaunch();
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("k"), "later");
}

// A write in the background is not waited for by its caller; a relaunch
// waits for it, and requests made in a row share one write of the last value.
TEST_F(NSUserDefaultsTest, AWriteInTheBackgroundIsOnDiskForTheNextLaunch) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    {
        WriteCounter counter;
        defaults->setObjectWritingLater(Value("one"), "k");
        defaults->synchronizeInBackground();
        defaults->setObjectWritingLater(Value("two"), "k");
        defaults->synchronizeInBackground();
        // Waits until the requested writes are done. One write can carry "two" only if the first
        // request has not been written yet when the second arrives, so a request must not be
        // carried out on the spot.
        NSUserDefaults::waitForWritesInBackground();
        EXPECT_EQ(counter.writes, 1);
        // Nothing left to write.
        const int written = counter.writes;
        EXPECT_TRUE(defaults->synchronize());
        EXPECT_EQ(counter.writes, written);
    }
    defaults->setObjectWritingLater(Value("three"), "k");
    defaults->synchronizeInBackground();
    relaunch();
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("k"), "three");
}

// Nobody waits: the write is made on its own, a moment after it was asked for.
TEST_F(NSUserDefaultsTest, AWriteInTheBackgroundIsMadeWithoutAWait) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    WriteCounter counter;
    defaults->setObjectWritingLater(Value("alone"), "k");
    defaults->synchronizeInBackground();
    // Polls for the write, since no call here waits for it. The check below then rejects a second
    // write made by that time.
    EXPECT_TRUE(settleUntil([&] { return counter.writes > 0; }));
    EXPECT_EQ(counter.writes, 1);
}

TEST_F(NSUserDefaultsTest, AFailedWriteIsMadeAgainBySynchronize) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    {
        // The first write fails, so "kept" is in memory but not on disk. Comparing with memory
        // alone would take the second set for a repeat and lose the value at the next launch.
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
        // This time synchronize makes up for the failed write: one failed attempt and one good one
        // give a count of 2.
        EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->synchronize());
        EXPECT_EQ(counter.writes, 2);
    }
    relaunch();
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("k"), "next");
}

}  // namespace

namespace {

// Collects the damage reports of user-defaults files while alive.
struct DamageReports {
    std::vector<platform::Error> errors;
    DamageReports() {
        // Setting the handler can call it at once with damage found earlier. The list is a member
        // and so is already built when the constructor body runs.
        NSUserDefaults::setDamageHandler([this](const platform::Error& error) { errors.push_back(error); });
    }
    ~DamageReports() { NSUserDefaults::setDamageHandler({}); }
};

// apply gets the bytes of a sound file and answers the bytes to put in its place; name tells the
// cases apart in a failure message.
struct Damage {
    const char* name;
    std::function<platform::Bytes(platform::Bytes)> apply;
};

// The ways a file of user defaults is found damaged on disk.
std::vector<Damage> damages() {
    // The first two cases alter the sound file, and the others ignore it and supply their own
    // bytes. The flipped byte is counted from the end, so the file needs at least 20 bytes; the
    // XOR changes one bit, for example 0x01 to 0x41.
    return {
        {"one flipped byte", [](platform::Bytes b) { b[b.size() - 20] ^= 0x40; return b; }},
        {"cut in half", [](platform::Bytes b) { b.resize(b.size() / 2); return b; }},
        {"empty", [](platform::Bytes) { return platform::Bytes{}; }},
        {"junk", [](platform::Bytes) { return platform::toBytes("\x7F" "ELF not a property list at all"); }},
        {"a text holding U+0000",
         [](platform::Bytes) {
             // The text is U+00E9, which a binary property list stores as UTF-16, the bytes 00 E9.
             // Both are overwritten with zero, which turns the character into U+0000 while lengths
             // and offsets stay right. Only the text itself is bad, not the structure around it.
             Value root;
             root.set("DEVICE_UUID", "\xC3\xA9");
             platform::Bytes b = platform::PropertyList::write(root, platform::PropertyList::Format::Binary);
             const platform::Bytes e{0x00, 0xE9};
             std::fill_n(std::search(b.begin(), b.end(), e.begin(), e.end()), 2, 0);
             return b;
         }},
        {"an array at the top",
         [](platform::Bytes) {
             // A well-formed property list, but its top is not a dictionary, so there are no keys
             // to read from it.
             return platform::PropertyList::write(Value(Value::Array{Value(1)}), platform::PropertyList::Format::Binary);
         }},
    };
}

class DamagedDefaultsFile : public NSUserDefaultsTest {
protected:
    // Holds for the standard suite. A group suite has its file in its own container.
    static std::filesystem::path fileOf(const std::shared_ptr<NSUserDefaults>& defaults) {
        return platform::DeviceFolder::preferences() / (defaults->suiteName() + ".plist");
    }
};

TEST_F(DamagedDefaultsFile, IsKeptAsideUntouchedAndReportedOnce) {
    for (const auto& damage : damages()) {
        SCOPED_TRACE(damage.name);
        NSUserDefaults::resetSharedInstances();
        auto defaults = NSUserDefaults::standardUserDefaults();
        const auto file = fileOf(defaults);
        // Gives the file real content to damage. The set writes at once, so the next line can read
        // the file back.
        defaults->setObject(Value("6F1D1B8E-2C9A-4E3B-9D7F-0A1B2C3D4E5F"), "DEVICE_UUID");
        const platform::Bytes damagedBytes = damage.apply(*platform::NSFileManager::contentsAtPath(file));
        ASSERT_TRUE(platform::NSFileManager::writeAtomically(file, damagedBytes));
        // Clears the file kept by the previous round. With it still there, this round's file would
        // be kept under another name and the checks on aside would fail.
        std::filesystem::remove(file.string() + ".damaged");

        // Found before anyone listens: handed on when a handler is set.
        relaunch();
        auto reopened = NSUserDefaults::standardUserDefaults();
        EXPECT_TRUE(reopened->dictionaryRepresentation().empty());
        const std::filesystem::path aside = file.string() + ".damaged";
        EXPECT_EQ(platform::NSFileManager::contentsAtPath(aside), damagedBytes);
        // The damaged file is moved and not copied, so its old place is free for a new one.
        EXPECT_FALSE(std::filesystem::exists(file));
        // Created only after the damage was found, so the single report must have been held back
        // until the handler was set.
        DamageReports reports;
        ASSERT_EQ(reports.errors.size(), 1u);
        EXPECT_EQ(reports.errors[0].userInfo["NSFilePath"], Value(aside.string()));
        EXPECT_NE(reports.errors[0].localizedDescription().find(file.string()), std::string::npos);

        // Later writes make a new file and leave the kept one as it was.
        reopened->setObject(Value("after"), "k");
        EXPECT_EQ(platform::NSFileManager::contentsAtPath(aside), damagedBytes);
        relaunch();
        EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("k"), "after");
        EXPECT_EQ(reports.errors.size(), 1u) << "a sound file is not reported";
    }
}

TEST_F(DamagedDefaultsFile, ASecondDamagedFileNeverReplacesTheFirst) {
    DamageReports reports;
    auto defaults = NSUserDefaults::standardUserDefaults();
    const auto file = fileOf(defaults);
    for (const char* junk : {"first junk", "second junk"}) {
        ASSERT_TRUE(platform::NSFileManager::writeAtomically(file, platform::toBytes(junk)));
        relaunch();
        // The lookup is what reads the file and moves it aside; its result is not needed. The next
        // round then writes its junk to a free path.
        NSUserDefaults::standardUserDefaults();
    }
    EXPECT_EQ(platform::NSFileManager::contentsAtPath(file.string() + ".damaged"), platform::toBytes("first junk"));
    // The first kept file has the plain suffix and the next one gets "-2", so the older bytes
    // survive.
    EXPECT_EQ(platform::NSFileManager::contentsAtPath(file.string() + ".damaged-2"), platform::toBytes("second junk"));
    EXPECT_EQ(reports.errors.size(), 2u);
}

TEST_F(DamagedDefaultsFile, AMissingFileIsNoDamage) {
    DamageReports reports;
    relaunch();
    // A suite never written has no file. It reads as empty like a damaged one, but must not be
    // reported.
    EXPECT_TRUE(NSUserDefaults::suite("group.absent")->dictionaryRepresentation().empty());
    EXPECT_TRUE(reports.errors.empty());
}

}  // namespace
