/*
 * Checks that a list of set-aside records, keyed by record name and change tag, outlives the
 * object that wrote it. Entries are parked through one instance and read back through new ones on
 * the same path, so what is compared has been through the file. Both tests also look at the disk
 * directly, one at the file's mode and one at the copy left beside a damaged list.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/foundation/NSFileManager.h"
#include "sync/cloudkit/SyncParkedRecords.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

class SyncParkedRecordsTest : public TestDevice {
protected:
    std::filesystem::path file() const { return root() / "syncToken.unreadable"; }
};

// Each version of a record is new once; the list outlives its object in an
// owner-only file; a record applied or deleted later leaves it.
TEST_F(SyncParkedRecordsTest, AVersionIsNewOnceAndTheListIsKept) {
    {
        SyncParkedRecords parked(file());
        EXPECT_TRUE(parked.park("R1", "ITEM", "tag-1", "no property list"));
        EXPECT_FALSE(parked.park("R1", "ITEM", "tag-1", "no property list"));
        EXPECT_TRUE(parked.park("R2", "CATEGORY", "tag-1", "a field of the wrong type"));
    }
    struct stat info {};
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    // The mask drops the file type bits from st_mode; 0600 leaves read and write to the owner and
    // nothing to group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    SyncParkedRecords relaunched(file());
    EXPECT_FALSE(relaunched.park("R1", "ITEM", "tag-1", "no property list"));
    // The new tag replaces R1's earlier entry, so the count is still 2 (R1 and R2), not 3.
    EXPECT_TRUE(relaunched.park("R1", "ITEM", "tag-2", "still no property list"));
    ASSERT_EQ(relaunched.count(), 2u);
    relaunched.unpark("R2");
    relaunched.unpark("unknown");
    // A third object reads the path again, which shows that unpark() has reached the file and that
    // the unknown name removed nothing.
    const auto entries = SyncParkedRecords(file()).entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().recordName, "R1");
    EXPECT_EQ(entries.front().recordChangeTag, "tag-2");
    EXPECT_EQ(entries.front().reason, "still no property list");
}

// A damaged list is kept aside, never overwritten; the list starts empty.
TEST_F(SyncParkedRecordsTest, ADamagedListIsKeptAside) {
    // The second content is well-formed markup, but its root is an array, so being parseable is
    // not enough to be accepted.
    for (const char* content : {"not a property list", "<plist><array><string>R1</string></array></plist>"}) {
        SCOPED_TRACE(content);
        // Emptying the folder for each content keeps the first round's ".damaged" copy from
        // satisfying the second round's check.
        std::filesystem::remove_all(root() / "aside");
        std::filesystem::create_directories(root() / "aside");
        const auto path = root() / "aside" / "syncToken.unreadable";
        ASSERT_TRUE(platform::NSFileManager::writeAtomically(path, platform::toBytes(content)));
        SyncParkedRecords parked(path);
        EXPECT_EQ(parked.count(), 0u);
        EXPECT_EQ(platform::NSFileManager::contentsAtPath(path.string() + ".damaged"),
                  std::optional<platform::Bytes>(platform::toBytes(content)));
        EXPECT_TRUE(parked.park("R1", "ITEM", "tag-1", "why"));
        EXPECT_EQ(SyncParkedRecords(path).count(), 1u);
    }
}

}  // namespace
}  // namespace kestrin::test
