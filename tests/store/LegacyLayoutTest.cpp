/*
 * Pins down where the legacy layout keeps the files of an item, and how they are removed,
 * encrypted and traced back to their item. A path is derived from a numeric file type, an item
 * identifier and a store: some types lie below the store's own directory, others below its cache
 * directory, where a suffix tells apart the types that share a folder. The removal and encryption
 * cases take their paths from that same lookup, so the table in the first case underlies them too.
 */
#include "store/NSURL+file_information.h"
#include "store/Vault.h"
#include "tests/store/StoreFilesFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

class LegacyLayoutTest : public StoreFilesTest {
protected:
    void SetUp() override {
        StoreFilesTest::SetUp();
        // Assigned here and not in a member initialiser, so that the base SetUp has run before the
        // store is asked for.
        store = ContextObject::contextWithName("Legacy");
    }
    // Initialised while the fixture is constructed, which is before SetUp runs.
    std::shared_ptr<EncFileManagement> files = Vault::app()->files();
    std::shared_ptr<ContextObject> store;
};

TEST_F(LegacyLayoutTest, EveryTypeHasItsFolderAndName) {
    const fs::path data = store->directoryPath();
    const fs::path cache = *store->cacheDirectoryPath();
    // Nine types share CACHED_IMAGE and differ only in the suffix, type 20 having none. Numbers
    // outside the known set, such as 5 or 23, give no path at all.
    const std::vector<std::pair<int, std::optional<fs::path>>> cases = {
        {1, data / "FILE_INFO/ID"},
        {2, data / "CUSTOM_BACKGROUND/ID"},
        {3, data / "IMPORTED_FILE/ID"},
        {4, data / "IMPORTED_FILE2/ID"},
        {20, cache / "CACHED_IMAGE/ID"},
        {21, cache / "CACHED_IMAGE/ID_LM"},
        {22, cache / "CACHED_IMAGE/ID_LMT"},
        {25, cache / "CACHED_CUSTOM_BACKGROUND/ID"},
        {26, cache / "CACHED_IMAGE/ID_DOC"},
        {27, cache / "CACHED_IMAGE/ID_DOC2"},
        {40, cache / "CACHED_IMAGE/ID_PTM"},
        {41, cache / "CACHED_IMAGE/ID_PFS"},
        {42, cache / "CACHED_IMAGE/ID_PMS"},
        {50, cache / "CACHED_IMAGE/ID_VPR"},
        {51, cache / "CACHED_PREVIEW_ITEM_CONTROLLER/ID"},
        {0, std::nullopt},
        {5, std::nullopt},
        {23, std::nullopt},
        {43, std::nullopt},
        {52, std::nullopt},
    };
    for (const auto& [type, path] : cases)
        EXPECT_EQ(files->DEPRECATED_getPathForItem(std::string("ID"), type, *store, false), path) << type;
    // Without an item: the folder of a type named by the identifier alone.
    EXPECT_EQ(files->DEPRECATED_getPathForItem(std::nullopt, 3, *store, false), data / "IMPORTED_FILE");
    // Type 21 is named by the identifier plus "_LM", so without an identifier there is no path to
    // give.
    EXPECT_EQ(files->DEPRECATED_getPathForItem(std::nullopt, 21, *store, false), std::nullopt);
    // Folder creation, cache folders kept out of backups.
    files->DEPRECATED_getPathForItem(std::string("ID"), 41, *store, true);
    files->DEPRECATED_getPathForItem(std::string("ID"), 3, *store, true);
    EXPECT_TRUE(platform::NSFileManager::isExcludedFromBackup(cache / "CACHED_IMAGE"));
    EXPECT_FALSE(platform::NSFileManager::isExcludedFromBackup(data / "IMPORTED_FILE"));
    // The slash in the identifier becomes an underscore, so "../ID" names a file inside
    // IMPORTED_FILE and does not climb out of it.
    EXPECT_EQ(files->DEPRECATED_getPathForItem(std::string("../ID"), 3, *store, false), data / "IMPORTED_FILE/.._ID");
}

TEST_F(LegacyLayoutTest, RemovalWithAndWithoutKeep) {
    const fs::path thumb = *files->DEPRECATED_getPathForItem(std::string("ID"), 21, *store, true);
    // Nothing has been written at the path yet, and a removal that finds no file answers false.
    EXPECT_FALSE(files->DEPRECATED_removeFileForItem("ID", 21, *store));  // nothing there
    writeFile(thumb, "old thumbnail");
    // A kept copy is already in place, to show that the next removal replaces it: "old thumbnail"
    // must win over "older kept".
    writeFile(EncFileManagement::keepPathFromPath(thumb), "older kept");
    EXPECT_TRUE(files->DEPRECATED_removeFileForItem("ID", 21, *store, true));
    EXPECT_FALSE(file_information::fileExist(thumb));
    EXPECT_EQ(readFile(fs::path(thumb.string() + "~keep")), "old thumbnail");
    // The file itself is gone by now, so the answer is false even though its kept copy exists.
    EXPECT_FALSE(files->DEPRECATED_removeFileForItem("ID", 21, *store, true));

    for (int type : EncFileManagement::possibleFileTypeForItem())
        writeFile(*files->DEPRECATED_getPathForItem(std::string("ID"), type, *store, true), "x");
    // A second item with a file in one of the same folders, which the removal of everything for
    // "ID" must leave alone.
    writeFile(*files->DEPRECATED_getPathForItem(std::string("OTHER"), 3, *store, true), "other item");
    EXPECT_TRUE(files->DEPRECATED_removeAllAssociatedFileForItem("ID", *store));
    for (int type : EncFileManagement::possibleFileTypeForItem())
        EXPECT_FALSE(
            file_information::fileExist(*files->DEPRECATED_getPathForItem(std::string("ID"), type, *store, false)))
            << type;
    EXPECT_EQ(readFile(*files->DEPRECATED_getPathForItem(std::string("OTHER"), 3, *store, false)), "other item");
}

TEST_F(LegacyLayoutTest, LegacyDocumentsAreEncryptedForTheirDevice) {
    // Only the key of DEV-A is available; DEV-X below stands for a device whose key is not held.
    unlockWithKeys({{"DEV-A", "A-data-key-0123456789abcdefghijk"}});
    writeFile(root() / "incoming", "legacy document");
    // The source file must stay in place after this call, as the later calls use it again.
    EXPECT_TRUE(files->DEPRECATED_encryptFile(root() / "incoming", 3, "ID", std::string("DEV-A"), *store));
    EXPECT_NE(readFile(*files->DEPRECATED_getPathForItem(std::string("ID"), 3, *store, false)), "legacy document");
    EXPECT_EQ(files->DEPRECATED_getDataForDocumentType(3, "ID", std::string("DEV-A"), *store),
              platform::toBytes("legacy document"));
    EXPECT_EQ(files->DEPRECATED_getDataForDocumentType(3, "ID", std::string("DEV-X"), *store), std::nullopt);
    // Refused for want of a key. The source must survive the refusal, because the next call moves
    // it to the same type 4 path.
    EXPECT_FALSE(files->DEPRECATED_encryptFile(root() / "incoming", 4, "ID", std::string("DEV-X"), *store));

    EXPECT_TRUE(files->DEPRECATED_encryptFile(root() / "incoming", 4, "ID", std::nullopt, *store));
    EXPECT_FALSE(file_information::fileExist(root() / "incoming"));  // moved as it is
    EXPECT_EQ(files->DEPRECATED_getDataForDocumentType(4, "ID", std::nullopt, *store),
              platform::toBytes("legacy document"));
}

// A suffix is stripped only directly below a CACHED_IMAGE folder that has a parent in the path,
// and not every suffix counts: "_LM" goes, "_PTM" stays part of the identifier. In FILE_INFO the
// name is taken whole.
TEST_F(LegacyLayoutTest, ItemIdentifiersAreReadBackFromLegacyPaths) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/s/CACHED_IMAGE/ABC_LM", "ABC"},      {"/s/CACHED_IMAGE/ABC_DOC", "ABC"}, {"/s/CACHED_IMAGE/ABC_PFS", "ABC"},
        {"/s/CACHED_IMAGE/ABC_PTM", "ABC_PTM"}, {"/s/CACHED_IMAGE/ABC", "ABC"},     {"/s/FILE_INFO/ABC_LM", "ABC_LM"},
        {"/s/IMPORTED_FILE/ABC", "ABC"},        {"CACHED_IMAGE/ABC_LM", "ABC_LM"},
    };
    for (const auto& [path, id] : cases) EXPECT_EQ(EncFileManagement::itemIDFromPath(path), id) << path;
}

}  // namespace
}  // namespace kestrin::test
