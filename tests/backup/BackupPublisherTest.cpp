/*
 * Tests what happens to a finished archive: reading the device name out of an automatic backup's
 * file name, deleting the oldest automatic backup of a device, and copying an archive to another
 * folder. Pruning depends on the name reading, since it has to tell one device's backups from
 * another's in a shared folder. The checks compare complete folder listings, so a leftover or a
 * wrongly deleted file shows up too.
 */
#include "backup/BackupPublisher.h"

#include <sys/stat.h>

#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "platform/foundation/NSFileManager.h"
#include "tests/support/TestDevice.h"

namespace fs = std::filesystem;

namespace kestrin {
namespace {

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// step reads or copies it.
void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Returns a set, so listings compare equal regardless of directory order. Hidden files are
// included, which lets a forgotten temporary file be noticed.
std::set<std::string> names(const fs::path& folder) {
    std::set<std::string> result;
    for (const auto& entry : fs::directory_iterator(folder)) result.insert(entry.path().filename().string());
    return result;
}

class BackupPublisherTest : public test::TestDevice {};

TEST_F(BackupPublisherTest, TheDeviceFieldIsReadWhole) {
    // The device field lies between the date and the item count and may itself contain
    // underscores, so "3-1-16_Anna_work_(7_items)_..." gives "Anna_work", not "Anna". An empty
    // field gives the empty text, while a name that does not fit the pattern gives no value.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"3-1-16_AnnaiPhone_(42_items)_2-05-09 PM.vqbd", "AnnaiPhone"},
        {"12-31-26_Anna2_(0_items)_11-59-59 PM.vqbd", "Anna2"},
        {"3-1-16_Anna_work_(7_items)_2-05-09 PM.vqbd", "Anna_work"},
        {"3-1-16__(7_items)_2-05-09 PM.vqbd", ""},
        {"2026-01-02_10-11-12_(42_items).vqbx", std::nullopt},
        {"3-1-16_AnnaiPhone_(42_items)_2-05-09 PM.vqbx", std::nullopt},
        {"notes.vqbd", std::nullopt},
        {"3-1-16_Anna_(x_items)_2-05-09 PM.vqbd", std::nullopt},
    };
    for (const auto& [name, device] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(BackupPublisher::deviceNameOfAutomaticBackup(name), device);
    }
}

TEST_F(BackupPublisherTest, PruningTakesTheOldestOfThisDeviceOnlyOnePerCall) {
    struct Case {
        const char* what;
        std::string device;
        std::vector<std::string> files;  // oldest first
        std::optional<std::string> removed;
    };
    const std::string mon = "1-5-26_Anna_(3_items)_9-00-00 AM.vqbd";
    const std::string tue = "1-6-26_Anna_(3_items)_9-00-00 AM.vqbd";
    const std::string wed = "1-7-26_Anna_(3_items)_9-00-00 AM.vqbd";
    const std::string otherOld = "1-1-26_Anna2_(3_items)_9-00-00 AM.vqbd";
    const std::string userBackup = "2026-01-01_09-00-00_(3_items).vqbx";
    // Two backups per device are kept. "Ann" is a prefix of "Anna", and "Anna" of "Anna2", so
    // these rows fail if names are matched by their beginning. Files of other devices and user
    // backups do not count, even when they are older.
    const std::vector<Case> cases = {
        {"three of this device lose the oldest", "Anna", {otherOld, userBackup, mon, tue, wed}, mon},
        {"two of this device stay", "Anna", {otherOld, userBackup, tue, wed}, std::nullopt},
        {"another device's name is not a match", "Ann", {mon, tue, wed}, std::nullopt},
        {"an empty device name prunes nothing", "", {mon, tue, wed}, std::nullopt},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder per round keeps files of one case out of the next.
        const fs::path folder = root() / ("place" + std::to_string(++round));
        fs::create_directories(folder);
        // Each file is dated an hour after the previous one: 99 hours ago, then 98, and so on. The
        // list order is thus the age order, whatever the speed or clock resolution of the test
        // run.
        auto date = fs::file_time_type::clock::now() - std::chrono::hours(100);
        for (const auto& file : c.files) {
            writeFile(folder / file, file);
            fs::last_write_time(folder / file, date += std::chrono::hours(1));
        }
        const auto before = names(folder);
        // One call removes at most one file. The listing afterwards must equal the one before it
        // minus that file.
        const auto removed = BackupPublisher::removeOldestAutomaticBackupIfNeeded(folder, c.device);
        auto expected = before;
        if (c.removed) {
            ASSERT_TRUE(removed);
            EXPECT_EQ(removed->filename().string(), *c.removed);
            expected.erase(*c.removed);
        } else {
            EXPECT_FALSE(removed);
        }
        EXPECT_EQ(names(folder), expected);
    }
}

TEST_F(BackupPublisherTest, APublishedCopyIsOwnerOnlyAndReplacesTheOldWhole) {
    const fs::path archive = root() / "archive.vqbd";
    writeFile(archive, "new archive");
    const fs::path folder = root() / "Documents";
    fs::create_directories(folder);
    writeFile(folder / "archive.vqbd", "old archive");
    platform::Error error;
    // An empty target name keeps the archive's own name, which here collides with the old file.
    ASSERT_TRUE(BackupPublisher::publishFile(archive, folder, {}, &error)) << error.localizedDescription();
    EXPECT_EQ(readFile(folder / "archive.vqbd"), "new archive");
    struct stat info {};
    ASSERT_EQ(::stat((folder / "archive.vqbd").c_str(), &info), 0);
    // `st_mode` also carries the file type, so the mask keeps just the permission bits. 0600 is
    // read and write for the owner.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(readFile(archive), "new archive") << "the source stays";

    // A copy that fails before its rename keeps the file of that name whole.
    writeFile(archive, "newer archive");
    // The hook is static and makes the step before the rename report an I/O error. It is cleared
    // right after the call so later file writes are unaffected, and the check between them is an
    // EXPECT so that the clearing is reached.
    platform::NSFileManager::setFaultBeforeRename([](const fs::path&) { return EIO; });
    EXPECT_FALSE(BackupPublisher::publishFile(archive, folder, "archive.vqbd", &error));
    platform::NSFileManager::setFaultBeforeRename({});
    EXPECT_EQ(readFile(folder / "archive.vqbd"), "new archive");
    EXPECT_EQ(names(folder), (std::set<std::string>{"archive.vqbd"})) << "no temporary file is left";
}

TEST_F(BackupPublisherTest, ATargetNameMustBeOnePlainName) {
    const fs::path archive = root() / "archive.vqbd";
    writeFile(archive, "x");
    fs::create_directories(root() / "Documents");
    // Names with a separator and the two special directory names are refused. "../escape.vqbd"
    // would otherwise land in `root()`, where the last check looks for it.
    for (const std::string name : {"../escape.vqbd", "a/b.vqbd", "..", "."}) {
        SCOPED_TRACE(name);
        platform::Error error;
        EXPECT_FALSE(BackupPublisher::publishFile(archive, root() / "Documents", name, &error));
    }
    EXPECT_TRUE(names(root() / "Documents").empty());
    EXPECT_FALSE(fs::exists(root() / "escape.vqbd"));
}

}  // namespace
}  // namespace kestrin
