/*
 * Exercises a journal of files and folders kept below the test device's root: writing, listing,
 * removing, reading by revision and reporting changes. SetUp opens the journal. Tests feed it from
 * small local files and read content back by looking up an entry's current revision and copying
 * that revision out. Revisions link the steps: a write names the revision it started from, and
 * whether that is still the current one decides between replacing the file and adding a conflicted
 * copy. Refused calls are checked by their error code and often by the state they leave behind.
 */
#include "platform/dropbox/DropboxJournal.h"

#include <fstream>

#include <gtest/gtest.h>

#include "platform/dropbox/DropboxErrors.h"
#include "platform/foundation/NSFileManager.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using platform::DropboxJournal;
using platform::DropboxPath;

// The result is dereferenced unchecked, so the text must be a valid path: absolute, with no empty
// or dot component.
DropboxPath journalPath(const char* text) { return *DropboxPath::fromString(text); }

class DropboxJournalTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        journal_ = DropboxJournal::open(root() / "app");
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use journal_
        // without a null check.
        ASSERT_TRUE(journal_);
    }

    // The counter gives each source a name of its own, so several calls inside one test do not
    // overwrite each other. It is shared with contentOf: one localFile call makes "local-1", and a
    // read after it goes to "read-2".
    fs::path localFile(const std::string& text) {
        const auto path = root() / ("local-" + std::to_string(++files_));
        // The stream is a temporary that closes at the end of this statement, so the text is
        // written out before the path is handed on.
        std::ofstream(path) << text;
        return path;
    }

    // A failed lookup or copy becomes a marker string instead of an error, so a failing comparison
    // shows which of the two steps went wrong.
    std::string contentOf(const DropboxPath& path) {
        auto entry = journal_->info(path);
        if (!entry) return "<missing>";
        const auto out = root() / ("read-" + std::to_string(++files_));
        if (!journal_->copyRevision(path, entry->revision, out)) return "<unreadable>";
        const auto bytes = platform::NSFileManager::contentsAtPath(out);
        return std::string(bytes->begin(), bytes->end());
    }

    // The "/" added to folders lets one comparison check both path and kind. A failed listing
    // gives an empty vector, the same as an empty folder would.
    std::vector<std::string> names(const char* folder) {
        std::vector<std::string> out;
        if (auto entries = journal_->list(journalPath(folder)))
            for (auto& e : *entries) out.push_back(e.path.stringValue() + (e.isFolder ? "/" : ""));
        return out;
    }

    // 1,048,576 bytes against the few that a test writes, so the quota does not decide the outcome
    // where this limit is passed.
    static constexpr int64_t kRoomy = 1 << 20;
    std::unique_ptr<DropboxJournal> journal_;
    int files_ = 0;
};

TEST_F(DropboxJournalTest, PathsAreFoundWithoutCaseAndReportedInLowerCase) {
    auto written = journal_->write(journalPath("/RootUserDocument/c_AB12/item-info.plist"), localFile("one"), std::nullopt, kRoomy);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->path.stringValue(), "/rootuserdocument/c_ab12/item-info.plist");
    EXPECT_EQ(written->size, 3);

    // Only the write above was made, so it created both parent folders itself. A listing shows
    // direct children only: the root lists one folder, not the file two levels further down.
    EXPECT_EQ(names("/"), std::vector<std::string>{"/rootuserdocument/"});
    EXPECT_EQ(names("/ROOTUSERDOCUMENT"), std::vector<std::string>{"/rootuserdocument/c_ab12/"});
    auto found = journal_->info(journalPath("/rootuserdocument/C_ab12/ITEM-info.plist"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->revision, written->revision);
    EXPECT_EQ(contentOf(journalPath("/RootUserDocument/c_AB12/item-info.plist")), "one");

    platform::Error error;
    EXPECT_FALSE(journal_->createFolder(journalPath("/rootuserdocument/C_AB12"), &error));
    EXPECT_EQ(error.code, platform::kDropboxErrorExists);
}

TEST_F(DropboxJournalTest, AWriteFromAnOlderRevisionIsKeptBesideAsAConflictedCopy) {
    const auto path = journalPath("/RootUserDocument/c_a/i_b/item-info.plist");
    auto first = journal_->write(path, localFile("base"), std::nullopt, kRoomy);
    ASSERT_TRUE(first);
    // The first revision is still the current one here, so this write replaces the file under its
    // own path.
    auto second = journal_->write(path, localFile("edit on A"), first->revision, kRoomy);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->path, path);

    // B still holds the first revision.
    auto late = journal_->write(path, localFile("edit on B"), first->revision, kRoomy);
    ASSERT_TRUE(late);
    EXPECT_NE(late->path, path);
    EXPECT_NE(late->path.name().find("conflicted copy"), std::string::npos) << late->path.stringValue();
    // The marker goes before the extension, so a conflicted copy keeps its file type.
    EXPECT_EQ(late->path.name().substr(late->path.name().size() - 6), ".plist");
    EXPECT_EQ(contentOf(path), "edit on A");
    EXPECT_EQ(contentOf(late->path), "edit on B");

    // A new file written over an existing one is a conflict as well, and a
    // second conflict gets a name of its own.
    auto again = journal_->write(path, localFile("another"), std::nullopt, kRoomy);
    ASSERT_TRUE(again);
    EXPECT_NE(again->path, late->path);
    // The original, the copy from B and the copy of the new file: conflicts add entries and
    // replace none.
    EXPECT_EQ(names("/RootUserDocument/c_a/i_b").size(), 3u);
}

TEST_F(DropboxJournalTest, AFullAccountRefusesTheWriteAndChangesNothing) {
    const auto path = journalPath("/synchInfo/state");
    ASSERT_TRUE(journal_->write(path, localFile("12345"), std::nullopt, 10));
    const auto revision = journal_->lastRevision();

    platform::Error error;
    // 5 bytes are stored, and 5 + 6 = 11 is over the limit of 10.
    EXPECT_FALSE(journal_->write(journalPath("/synchInfo/other"), localFile("123456"), std::nullopt, 10, &error));
    EXPECT_EQ(error.code, platform::kDropboxErrorQuota);
    EXPECT_EQ(journal_->lastRevision(), revision);
    EXPECT_EQ(names("/synchInfo"), std::vector<std::string>{"/synchinfo/state"});
    EXPECT_EQ(journal_->usedBytes(), 5);

    // Replacing a file counts only the difference.
    auto current = journal_->info(path);
    // 5 - 5 + 10 = 10, exactly the limit, which is still accepted. The current revision has to be
    // passed, because a conflicted copy would be stored beside the old file and need 15 bytes.
    EXPECT_TRUE(journal_->write(path, localFile("1234567890"), current->revision, 10));
}

TEST_F(DropboxJournalTest, DeletionTakesTheFolderWithEverythingBelowAndIsReportedAsAChange) {
    ASSERT_TRUE(journal_->write(journalPath("/a/b/c"), localFile("c"), std::nullopt, kRoomy));
    // "/a/bb" starts with the text "/a/b" but is its sibling, so a removal that matched by bare
    // prefix would wrongly take it too.
    ASSERT_TRUE(journal_->write(journalPath("/a/bb"), localFile("bb"), std::nullopt, kRoomy));
    const auto before = journal_->lastRevision();
    ASSERT_TRUE(journal_->remove(journalPath("/A/B")));

    platform::Error error;
    EXPECT_FALSE(journal_->info(journalPath("/a/b/c"), &error));
    EXPECT_EQ(error.code, platform::kDropboxErrorNotFound);
    EXPECT_EQ(names("/a"), std::vector<std::string>{"/a/bb"});
    int64_t last = 0;
    auto changed = journal_->changesAfter(before, &last);
    // Compared as a set because the order of the changes is not checked. The folder and the file
    // below it are both reported, in lower case although the removal asked for "/A/B".
    EXPECT_EQ(std::set<std::string>(changed.begin(), changed.end()), (std::set<std::string>{"/a/b", "/a/b/c"}));
    EXPECT_EQ(last, journal_->lastRevision());

    EXPECT_FALSE(journal_->remove(journalPath("/a/b"), &error));
    EXPECT_EQ(error.code, platform::kDropboxErrorNotFound);
    EXPECT_FALSE(journal_->list(journalPath("/a/bb"), &error));
    EXPECT_EQ(error.code, platform::kDropboxErrorNotAFolder);
}

TEST_F(DropboxJournalTest, AnOldRevisionCannotBeReadOnceReplaced) {
    const auto path = journalPath("/file");
    auto first = journal_->write(path, localFile("old"), std::nullopt, kRoomy);
    ASSERT_TRUE(journal_->write(path, localFile("new"), first->revision, kRoomy));
    platform::Error error;
    // The path still exists, but only its current revision can be copied; the failed copy must not
    // create the destination either.
    EXPECT_FALSE(journal_->copyRevision(path, first->revision, root() / "out", &error));
    EXPECT_EQ(error.code, platform::kDropboxErrorNotFound);
    EXPECT_FALSE(fs::exists(root() / "out"));
}

}  // namespace
}  // namespace kestrin::test
