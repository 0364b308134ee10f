/*
 * Checks when hasUnsentFiles reports that a device holds something the service does not have yet.
 * The call takes two lists keyed by path: the files found on disk and what the sync agent knows of
 * them. The two builders below describe the same file on both sides, so a case starts in step,
 * alters one side and looks at the answer.
 */
#include "sync/icloud-dropbox/UbiquityUnsentChanges.h"

#include <gtest/gtest.h>

namespace kestrin::test {
namespace {

using platform::UbiquityLocalScan;
using platform::UbiquitySyncAgent;

constexpr const char* kPath = "RootUserDocument/c_1/category-info.plist";

// A file of the device's copy, as it looks on disk.
UbiquityLocalScan::LocalFile onDisk(int64_t modifiedNs = 100, int64_t size = 500, uint64_t inode = 7) {
    UbiquityLocalScan::LocalFile file;
    file.modifiedNs = modifiedNs;
    file.size = size;
    file.inode = inode;
    return file;
}

// What the agent knows of a file uploaded in version 3 and seen in step on disk.
UbiquitySyncAgent::KnownFile inStep() {
    UbiquitySyncAgent::KnownFile known;
    known.entry.path = kPath;
    known.entry.version = 3;
    // This equals the uploaded version, and the time 100, size 500 and inode 7 below repeat the
    // defaults of onDisk(). Change them together, or the "in step" case no longer describes a
    // matching pair.
    known.entry.localVersion = 3;
    known.entry.localModifiedNs = 100;
    known.entry.localSize = 500;
    known.entry.localInode = 7;
    return known;
}

TEST(UbiquityUnsentChangesTest, AFileIsUnsentUntilTheServiceHoldsItAsItIsOnDisk) {
    struct Case {
        const char* name;
        std::function<void(UbiquitySyncAgent::KnownFile&)> change;
        UbiquityLocalScan::LocalFile file;
        bool unsent;
    };
    // The last row keeps time 100 and size 500 and moves only the inode from 7 to 8, so a
    // replacement with the same size and date must still count as unsent.
    const std::vector<Case> cases = {
        {"in step", [](UbiquitySyncAgent::KnownFile&) {}, onDisk(), false},
        {"uploading", [](UbiquitySyncAgent::KnownFile& k) { k.isUploading = true; }, onDisk(), true},
        {"never uploaded", [](UbiquitySyncAgent::KnownFile& k) { k.entry.version = 0; }, onDisk(), true},
        {"written here after the last upload", [](UbiquitySyncAgent::KnownFile& k) { k.entry.localVersion = 0; }, onDisk(),
         true},
        {"changed on disk since", [](UbiquitySyncAgent::KnownFile&) {}, onDisk(200, 501), true},
        {"replaced by another file", [](UbiquitySyncAgent::KnownFile&) {}, onDisk(100, 500, 8), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto known = inStep();
        c.change(known);
        EXPECT_EQ(UbiquityUnsentChanges::hasUnsentFiles({{kPath, c.file}}, {{kPath, known}}), c.unsent);
    }
}

TEST(UbiquityUnsentChangesTest, AFileTheAgentDoesNotKnowIsUnsentAndAnEmptyCopyHoldsNothing) {
    EXPECT_TRUE(UbiquityUnsentChanges::hasUnsentFiles({{kPath, onDisk()}}, {}));
    EXPECT_FALSE(UbiquityUnsentChanges::hasUnsentFiles({}, {{kPath, inStep()}}));
}

}  // namespace
}  // namespace kestrin::test
