/*
 * Checks that a document package, which is a folder, is stored as one encrypted archive and comes
 * back as the same tree. The tests make a package in the incoming folder, build an item over it
 * with ItemICFactory and commit it directly or through the asynchronous call. Where content
 * matters, treeOf() records the tree before the commit, since a successful one can take the source
 * away. The later tests cover a package that cannot be stored and archives whose entries lead
 * outside the working folder.
 */
#include <gtest/gtest.h>

#include "crypto/FileCipher.h"
#include "store/EncFileManagement.h"
#include "store/Vault.h"
#include "tests/items/ItemCommitFixture.h"
#include "tests/store/ArchiveTestSupport.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// Document packages (".pages", ".numbers", ".key" folders) as item documents.
class ItemPackageTest : public ItemCommitTest {
protected:
    fs::path package(const std::string& name) {
        makeSamplePackage(incoming / name);
        return incoming / name;
    }
    // Compares the paths as text, without touching the disk or following links. Below /a, /a/b
    // gives "b" and passes; /c gives "../c" and fails. The root itself gives "." and passes.
    static bool isBelow(const fs::path& root, const fs::path& path) {
        const auto relative = path.lexically_relative(root);
        return !relative.empty() && *relative.begin() != "..";
    }
    static fs::path unencryptedRoot() { return *EncFileManagement::dirTempNotEncryptedFile(); }
    // No clear archive nor half-unpacked folder is left among the unencrypted files.
    static bool noScratchLeft() {
        // Searches every depth, and needs the folder to exist: the iterator throws otherwise.
        for (const auto& entry : fs::recursive_directory_iterator(unencryptedRoot())) {
            const auto name = entry.path().filename().string();
            // rfind with position 0 is a prefix test: "package-1" matches, "my-package-1" does
            // not.
            if (name.rfind("package-", 0) == 0 || name.rfind(".unpack-", 0) == 0) return false;
        }
        return true;
    }
};

TEST_F(ItemPackageTest, ACommittedPackageComesBackAsTheSameTree) {
    // The name holds a two-byte UTF-8 letter, so the trip through the archive is also tried with a
    // name outside ASCII.
    const fs::path source = package("Quarterly R\xC3\xA9port.pages");
    const auto original = treeOf(source);
    auto item = ItemICFactory().createNewItemICWithFileURL(source, source.filename().string(), categoryIC());
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->deviceID());
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    EXPECT_FALSE(fs::exists(source)) << "the store holds the only copy once the commit succeeded";

    const auto document = item->urlForFileType(FileTypeFileDocument);
    ASSERT_TRUE(document && fs::is_regular_file(*document));
    // A ZIP file starts with the letters "PK".
    EXPECT_NE(readTextFile(*document).substr(0, 2), "PK") << "stored encrypted, never as a clear archive";
    EXPECT_TRUE(item->isBundleFileComplete());
    EXPECT_TRUE(noScratchLeft());

    const auto copy = item->fileNotEncryptedOnDisk(false);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(isBelow(unencryptedRoot(), *copy));
    EXPECT_EQ(copy->filename(), source.filename());
    EXPECT_EQ(treeOf(*copy), original);
    EXPECT_EQ(item->fileNotEncryptedOnDisk(false), copy) << "made once, then reused";

    // Another controller over the stored record reads it back too.
    item->clearFileNotEncryptedOnDiskIfNecessary();
    // The working copy has just been cleared, so this controller must open the stored archive
    // again instead of finding a folder already unpacked.
    auto stored = ItemICFactory().ItemInterationControllerWithItem(item->item());
    ASSERT_TRUE(stored);
    const auto again = stored->fileNotEncryptedOnDisk(false);
    ASSERT_TRUE(again);
    EXPECT_EQ(treeOf(*again), original);
}

TEST_F(ItemPackageTest, TheAsynchronousCommitStoresAPackageAndACopyKeepsTheCallersOne) {
    const fs::path source = package("Budget.numbers");
    const auto original = treeOf(source);
    // The last argument asks for a copy; without it, as in the test before, the commit removes the
    // source.
    auto item = ItemICFactory().createNewItemICWithFileURL(source, "Budget.numbers", categoryIC(), true);
    ASSERT_TRUE(item);
    std::optional<bool> result;
    item->commitChangesWithChangeNotificationAsynch(false, [&](bool ok, const std::string&) { result = ok; });
    // An empty result means the callback has not run yet, which is different from false, a failed
    // commit.
    ASSERT_TRUE(settleUntil([&] { return result.has_value(); }));
    ASSERT_EQ(result, true);
    EXPECT_EQ(treeOf(source), original) << "the caller's package is untouched";
    const auto copy = item->fileNotEncryptedOnDisk(false);
    ASSERT_TRUE(copy);
    EXPECT_EQ(treeOf(*copy), original);
}

TEST_F(ItemPackageTest, AFailedStoreKeepsThePackageAndReportsIt) {
    const fs::path source = package("Slides.key");
    incomingFile("private.txt", "outside the package");
    // The link leads out of the package, and this makes the store refuse it.
    fs::create_symlink(incoming / "private.txt", source / "Data" / "escape.txt");
    // Recorded after the link was added, so the comparison below also notices if the link
    // disappears.
    const auto original = treeOf(source);
    auto item = ItemICFactory().createNewItemICWithFileURL(source, "Slides.key", categoryIC());
    ASSERT_TRUE(item);
    std::optional<bool> result;
    item->commitChangesWithChangeNotificationAsynch(false, [&](bool ok, const std::string&) { result = ok; });
    ASSERT_TRUE(settleUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result, false);
    EXPECT_EQ(treeOf(source), original);
    EXPECT_FALSE(ErrorManagement::recordedReports().empty());
    EXPECT_TRUE(noScratchLeft());
}

TEST_F(ItemPackageTest, AHostileStoredArchiveGivesNoWorkingCopy) {
    auto item = ItemICFactory().createNewItemICWithFileURL(package("Doc.pages"), "Doc.pages", categoryIC());
    ASSERT_TRUE(item && item->commitChangesWithChangeNotification(false));
    const auto document = *item->urlForFileType(FileTypeFileDocument);
    // The forged archives are sealed with the item's real key, so decryption succeeds and the
    // refusal has to come from the unpacking.
    const auto key = Vault::app()->dataKeys()->getDataKeyForDevice(*item->deviceID());
    ASSERT_TRUE(key);
    struct Case {
        std::string label;
        std::vector<RawZipEntry> entries;
    };
    // An absolute name inside the test's own folder: nothing else on the machine is looked at.
    const fs::path absolute = incoming / "kestrin-evil.xml";
    // In the first case a harmless entry precedes the escaping one, so whatever was already
    // unpacked must be removed again.
    for (const Case& c : {Case{"parent", {{"Doc.pages/a.xml", "a"}, {"../../../../evil.xml", "escaped"}}},
                          Case{"absolute", {{absolute.string(), "escaped"}}},
                          Case{"link", {{"Doc.pages/link", "/etc/passwd", true}}}}) {
        SCOPED_TRACE(c.label);
        const fs::path raw = incoming / "raw.zip";
        fs::remove(raw);
        ASSERT_TRUE(writeRawZip(raw, c.entries));
        ASSERT_TRUE(FileCipher::encryptFileAtPath(raw, document, key->span(), nullptr));
        // Without this a working copy left from before could be reused and the forged archive
        // never opened.
        item->clearFileNotEncryptedOnDiskIfNecessary();
        EXPECT_FALSE(item->fileNotEncryptedOnDisk(false));
        const auto folder = unencryptedRoot() / *item->itemID();
        // The item's folder may be missing or empty; either way no entry was left in it.
        EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder));
        EXPECT_TRUE(noScratchLeft());
        EXPECT_FALSE(fs::exists(absolute));
    }
}

}  // namespace
}  // namespace kestrin::test
