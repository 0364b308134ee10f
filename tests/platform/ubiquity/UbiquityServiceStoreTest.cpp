/*
 * Checks how the service store settles writes and removals from several devices, and how it copes
 * with bad rows and a damaged journal. The fixture opens a store in a folder of its own; upload
 * writes a text to a file and hands it over with the version that the device last knew, and
 * contentOf reads back what a record's hash points to. Conflicts arise from that base version: the
 * tests play devices A and B by passing an older or a current one.
 */
#include "platform/ubiquity/UbiquityServiceStore.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "platform/foundation/NSFileManager.h"
#include "platform/ubiquity/UbiquityContainer.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using platform::UbiquityServiceStore;

class UbiquityServiceStoreTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        folder = root() / "cloud" / "service";
        platform::Error error;
        store = UbiquityServiceStore::open(folder, &error);
        ASSERT_TRUE(store) << error.localizedDescription();
    }
    // Each call writes under a new number, so an earlier upload's source file is not overwritten.
    fs::path file(const std::string& text) {
        const fs::path path = root() / ("upload-" + std::to_string(++files));
        EXPECT_TRUE(platform::NSFileManager::writeAtomically(path, platform::Bytes(text.begin(), text.end())));
        return path;
    }
    // A conflict is a successful outcome and passes the check here; only a missing outcome counts
    // as a failure. The base is the version the write was made on, 0 for a new file.
    std::optional<UbiquityServiceStore::Outcome> upload(const std::string& path, int64_t base, double modified,
                                                        const std::string& text, const std::string& device) {
        platform::Error error;
        auto outcome = store->upload({path, base, modified, device}, file(text), &error);
        EXPECT_TRUE(outcome) << error.localizedDescription();
        return outcome;
    }
    // Content that cannot be read comes back as an empty string, so it shows up as a mismatch with
    // the expected text.
    std::string contentOf(const std::string& hash) {
        const auto bytes = platform::NSFileManager::contentsAtPath(store->contents().pathOf(hash));
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }

    fs::path folder;
    std::unique_ptr<UbiquityServiceStore> store;
    int files = 0;
};

TEST_F(UbiquityServiceStoreTest, WritesMadeOnAnOlderVersionAreConflictsWhoseLaterWriteIsCurrent) {
    struct Case {
        const char* what;
        double secondModified;
        const char* secondText;
        bool conflict;
        const char* current;
        const char* kept;  // the conflict version, "" for none
    };
    // The first edit is modified at 100. A second write at 200 is later, so it becomes current and
    // the first edit is kept as the conflict; one at 50 is earlier, so it is kept as the conflict
    // although it arrived last. Equal content makes no conflict, whatever the base.
    const std::vector<Case> cases = {
        {"the later write arrives second", 200, "second", true, "second", "first edit"},
        {"the later write arrived first", 50, "second", true, "first edit", "second"},
        {"the same content on an older version", 200, "first edit", false, "first edit", ""},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = "Documents/file-" + std::to_string(++round);
        const auto created = upload(path, 0, 10, "original", "A");
        ASSERT_TRUE(created);
        EXPECT_FALSE(created->conflict);
        // Both later uploads use this version as their base. The first is then up to date and
        // moves the file to known + 1, which leaves the second one version behind.
        const int64_t known = created->record.version;
        const auto first = upload(path, known, 100, "first edit", "A");
        ASSERT_TRUE(first && !first->conflict);
        EXPECT_EQ(first->record.version, known + 1);
        // B still knows the original's version.
        const auto second = upload(path, known, c.secondModified, c.secondText, "B");
        ASSERT_TRUE(second);
        EXPECT_EQ(second->conflict, c.conflict);
        EXPECT_EQ(contentOf(second->record.hash), c.current);
        if (*c.kept) {
            ASSERT_EQ(second->record.conflicts.size(), 1u);
            EXPECT_EQ(contentOf(second->record.conflicts.front().hash), c.kept);
        } else {
            EXPECT_TRUE(second->record.conflicts.empty());
        }
        // Every device learns the outcome from the changes.
        const auto changes = store->changesSince(first->record.sequence, 100);
        ASSERT_TRUE(changes);
        ASSERT_EQ(changes->records.size(), 1u);
        EXPECT_EQ(changes->records.front().conflicts.size(), second->record.conflicts.size());
    }
}

TEST_F(UbiquityServiceStoreTest, ARemovalOnAnOlderVersionIsRefusedAndTheNewerContentStays) {
    const auto created = upload("Documents/a", 0, 10, "one", "A");
    const auto edited = upload("Documents/a", created->record.version, 20, "two", "A");
    platform::Error error;
    // The removal is based on the created version while the file is already at the edited one. The
    // call still returns an outcome, with conflict set and the record not deleted; the same
    // removal based on the edited version goes through.
    auto refused = store->remove({"Documents/a", created->record.version, 30, "B"}, &error);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->conflict);
    EXPECT_FALSE(refused->record.deleted);
    auto removed = store->remove({"Documents/a", edited->record.version, 30, "A"}, &error);
    ASSERT_TRUE(removed);
    EXPECT_FALSE(removed->conflict);
    EXPECT_TRUE(removed->record.deleted);
    // A write made on the version before the removal brings the file back.
    const auto back = upload("Documents/a", edited->record.version, 40, "three", "B");
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->record.deleted);
}

TEST_F(UbiquityServiceStoreTest, RowsThatFailTheChecksAreSkippedAndTheReaderMovesPastThem) {
    upload("Documents/good", 0, 10, "good", "A");
    sqlite3* db = nullptr;
    // A second connection writes straight into the journal's tables, because the rows have to get
    // there without passing through the store's own methods.
    ASSERT_EQ(sqlite3_open((folder / "journal.sqlite").c_str(), &db), SQLITE_OK);
    // The last column of the files rows is their sequence, 50 to 54. The conflicts row belongs to
    // the good file, with a negative size and a malformed hash, so it must be dropped without
    // taking that file along.
    const char* hostile =
        "INSERT INTO files VALUES('../escape', 1, 0, 1, 'aa', 0, 'X', 50);"
        "INSERT INTO files VALUES('/etc/passwd', 1, 0, 1, '" "0000000000000000000000000000000000000000000000000000000000000000" "', 0, 'X', 51);"
        "INSERT INTO files VALUES('Documents/.hidden', 1, 0, 1, '" "0000000000000000000000000000000000000000000000000000000000000000" "', 0, 'X', 52);"
        "INSERT INTO files VALUES('Documents/huge', 1, 0, 99999999999999, '" "0000000000000000000000000000000000000000000000000000000000000000" "', 0, 'X', 53);"
        "INSERT INTO files VALUES('Documents/badhash', 1, 0, 1, 'not a hash', 0, 'X', 54);"
        "INSERT INTO conflicts(path, modified, size, hash, device) VALUES('Documents/good', 0, -5, 'zz', 'X');";
    ASSERT_EQ(sqlite3_exec(db, hostile, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    const auto changes = store->changesSince(0, 100);
    ASSERT_TRUE(changes);
    ASSERT_EQ(changes->records.size(), 1u);
    EXPECT_EQ(changes->records.front().path, "Documents/good");
    EXPECT_TRUE(changes->records.front().conflicts.empty());
    // 54 is the sequence of the last bad row. Were the reader left at the good record's sequence,
    // its next call would meet the same bad rows again.
    EXPECT_EQ(changes->throughSequence, 54);
}

TEST_F(UbiquityServiceStoreTest, ADamagedJournalIsKeptAsideAndReportedNeverReplacedSilently) {
    // Closes the store first, so that the journal is not open while its file is replaced.
    store.reset();
    const fs::path journal = folder / "journal.sqlite";
    // A run of x lacks the header that an SQLite database file starts with, so it cannot be read
    // as one.
    const std::string garbage(8192, 'x');
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(journal, platform::Bytes(garbage.begin(), garbage.end())));
    platform::Error error;
    EXPECT_FALSE(UbiquityServiceStore::open(folder, &error));
    EXPECT_EQ(error.code, platform::UbiquityErrorDamagedJournal);
    const fs::path aside = journal.string() + ".damaged";
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(fs::file_size(aside), garbage.size());
    // The next open begins a new journal, with a new incarnation.
    auto fresh = UbiquityServiceStore::open(folder, &error);
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->incarnation().empty());
}

}  // namespace
}  // namespace kestrin::test
