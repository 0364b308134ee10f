/*
 * Pins down how a backup's kind is read from its file name and where the size limits lie. These
 * are plain calls on names and numbers, with no vault or files involved.
 */
#include <gtest/gtest.h>

#include "backup/ImportExportUtil.h"
#include "backup/NSURL+backup_file_representation.h"

namespace kestrin::test {
namespace {

using namespace backup_file_representation;

TEST(BackupKindTest, KindsGoByTheExactExtension) {
    struct Case {
        const char* name;
        bool cross, automatic, windows, universal, database;
    };
    // A name matches by its last extension, in lower case. "vqbx" has no extension at all, and
    // "a.vqbx.zip" counts as a zip.
    for (const Case& c : {Case{"a.vqbx", true, false, false, false, false},
                          Case{"a.vqbd", false, true, false, false, false},
                          Case{"a.vqbz", false, false, true, false, false},
                          Case{"a.vqbu", false, false, false, true, false},
                          Case{"a.vqbk", false, false, false, false, true},
                          Case{"a.VQBX", false, false, false, false, false},
                          Case{"vqbx", false, false, false, false, false},
                          Case{"a.vqbx.zip", false, false, false, false, false}}) {
        // All five questions are put to each name, so a name claimed by two kinds fails as well.
        EXPECT_EQ(isCrossPlateformBackup(c.name), c.cross) << c.name;
        EXPECT_EQ(isAutomaticBackup(c.name), c.automatic) << c.name;
        EXPECT_EQ(isWindowsBackup(c.name), c.windows) << c.name;
        EXPECT_EQ(isUniversalBackup(c.name), c.universal) << c.name;
        EXPECT_EQ(isDBbackup(c.name), c.database) << c.name;
    }
}

TEST(BackupKindTest, SizeThresholdsOfTheBackupScreens) {
    // Each limit is exclusive. 15728640 is 15 x 1024 x 1024, so one byte less passes and the limit
    // itself fails; the others are 10 and 5 times 1024 x 1024.
    EXPECT_TRUE(ImportExportUtil::isFileSizeForBackupOK(15728639));
    EXPECT_FALSE(ImportExportUtil::isFileSizeForBackupOK(15728640));
    EXPECT_TRUE(ImportExportUtil::isFileSizeForBackupExportWifiOK(10485759));
    EXPECT_FALSE(ImportExportUtil::isFileSizeForBackupExportWifiOK(10485760));
    EXPECT_TRUE(ImportExportUtil::isFileSizeForBackupExportMailOK(5242879));
    EXPECT_FALSE(ImportExportUtil::isFileSizeForBackupExportMailOK(5242880));
}

}  // namespace
}  // namespace kestrin::test
