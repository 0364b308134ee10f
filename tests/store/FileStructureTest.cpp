/*
 * Tests how the store lays out, writes, reads, moves and re-encrypts its files, on real folders.
 * The path functions turn an item, a category and a type number into a place in the document tree
 * or the cache tree of a context. The write functions take a device identifier, look up its key in
 * the vault's data keys and encrypt, or store in clear when no device is given. Tests that use
 * those keys call unlockWithKeys before they dereference Vault::app()->dataKeys(). Where a
 * function reports through a completion, the test catches the answer in an optional that starts
 * empty, so a completion that never ran is told from one that answered false.
 */
#include <sys/stat.h>
#include <utime.h>

#include <cerrno>

#include "crypto/DataKeyFactory.h"
#include "crypto/NSMutableData+Crypto.h"
#include "platform/foundation/PropertyList.h"
#include "store/DocumentPackage.h"
#include "store/NSURL+category_file_representation.h"
#include "store/NSURL+context_file_representation.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "store/NSURL+item_file_representation.h"
#include "store/StoreItemPaths.h"
#include "store/Vault.h"
#include "tests/store/StoreFilesFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
namespace fsx = file_structure;
using platform::Bytes;

// Both keys are 32 characters and differ only in the first one. Tests that need the raw key pass
// these same characters through platform::toBytes, so they must match what unlockWithKeys was
// given.
constexpr const char* kKeyA = "A-data-key-0123456789abcdefghijk";
constexpr const char* kKeyB = "B-data-key-0123456789abcdefghijk";

class FileStructureTest : public StoreFilesTest {
protected:
    void SetUp() override {
        StoreFilesTest::SetUp();
        // Made after the base SetUp, and anew for each test, so the trees start from the fixture's
        // fresh state.
        store = ContextObject::contextWithName("Tree");
    }
    std::shared_ptr<ContextObject> store;
};

TEST_F(FileStructureTest, DocumentPathsFollowTheTreeFormat) {
    const fs::path root = store->directoryPath() / "RootUserDocument";
    const fs::path cacheRoot = *store->cacheDirectoryPath() / "RootUserDocument";
    struct Case {
        int type;
        std::optional<fs::path> expected;
    };
    // Types 1 to 4 live in the document tree, the accepted ones from 20 up in the cache tree. The
    // numbers have gaps, and one that falls in a gap, such as 10, 23 or 45, has no path at all
    // rather than a default one. The file names, "thumnail" included, are names on disk: a
    // corrected spelling would no longer find files already stored.
    const std::vector<Case> cases = {
        {1, root / "c_CAT/i_ITEM/item-info.plist"},
        {2, root / "c_CAT/i_ITEM/icon"},
        {3, root / "c_CAT/i_ITEM/file"},
        {4, root / "c_CAT/i_ITEM/file2"},
        {20, cacheRoot / "c_CAT/i_ITEM/thumnailSpringBoardMode"},
        {21, cacheRoot / "c_CAT/i_ITEM/thumnailListMode"},
        {22, cacheRoot / "c_CAT/i_ITEM/thumnailTitleSpringBoardMode"},
        {25, cacheRoot / "c_CAT/i_ITEM/iconThumbnail"},
        {26, cacheRoot / "c_CAT/i_ITEM/documentPreview"},
        {27, cacheRoot / "c_CAT/i_ITEM/documentPreview2"},
        {40, cacheRoot / "c_CAT/i_ITEM/imageThumbnailSize"},
        {41, cacheRoot / "c_CAT/i_ITEM/imageFullScreenSize"},
        {42, cacheRoot / "c_CAT/i_ITEM/imageMaxSize"},
        {50, cacheRoot / "c_CAT/i_ITEM/videoPreview"},
        {51, cacheRoot / "c_CAT/i_ITEM/itemControllerPreview"},
        {0, std::nullopt},
        {10, std::nullopt},
        {23, std::nullopt},
        {45, std::nullopt},
        {-1, std::nullopt},
    };
    // A pass over many items answers the same paths, each category worked out once.
    StoreItemPaths paths(*store);
    for (const auto& c : cases) {
        EXPECT_EQ(fsx::URLForItem("ITEM", "CAT", c.type, *store), c.expected) << c.type;
        EXPECT_EQ(paths.URLForItem("ITEM", "CAT", c.type), c.expected) << c.type;
    }
    // Same StoreItemPaths object and same category with another item: what is kept from the
    // earlier calls must be the category folder only, never the item folder.
    EXPECT_EQ(paths.URLForItem("OTHER", "CAT", 21), cacheRoot / "c_CAT/i_OTHER/thumnailListMode");
    EXPECT_EQ(fsx::URLForCategoryInfo("CAT", *store), root / "c_CAT/category-info.plist");
    EXPECT_EQ(fsx::URLForCategoryIcon("CAT", *store), root / "c_CAT/categoryIcon");
    // The last argument chooses the tree: true for the cache, false for the documents, as with
    // URLForCategoryDir in the next test.
    EXPECT_EQ(fsx::pathForItemParentDirectoryForItemID("ITEM", "CAT", *store, true), cacheRoot / "c_CAT/i_ITEM");
    // The roots are made when first asked for.
    EXPECT_TRUE(file_information::isDirectory(root));
    EXPECT_TRUE(file_information::isDirectory(cacheRoot));
    // The new name stays in the same folder and only gains the prefix deprecated_.
    EXPECT_EQ(fsx::deprecateFileURL(root / "c_CAT/i_ITEM/file"), root / "c_CAT/i_ITEM/deprecated_file");
}

TEST_F(FileStructureTest, IdentifiersFromItemDataCannotLeaveTheTree) {
    const fs::path root = store->directoryPath() / "RootUserDocument";
    // Each slash in an identifier becomes an underscore while the dots stay, so "../x" turns into
    // ".._x". With the c_ or i_ prefix in front it is one ordinary folder name and can no longer
    // climb out of the tree. The StoreItemPaths route has to apply the same replacement, hence the
    // second check.
    EXPECT_EQ(fsx::URLForItem("../../../evil", "../x", 3, *store), root / "c_.._x/i_.._.._.._evil/file");
    EXPECT_EQ(StoreItemPaths(*store).URLForItem("../../../evil", "../x", 3), root / "c_.._x/i_.._.._.._evil/file");
    // An empty identifier becomes a single underscore, which after the prefix c_ gives c__, so the
    // category still has a folder of its own instead of a bare prefix.
    EXPECT_EQ(fsx::URLForCategoryDir("", *store, false), root / "c__");
}

TEST_F(FileStructureTest, FoldersAreRecognisedByPrefixAndLength) {
    // The prefix alone is not enough: c_ with one character after it is refused, with two it is
    // accepted.
    EXPECT_FALSE(category_file_representation::isCategory("/x/c_1"));
    EXPECT_TRUE(category_file_representation::isCategory("/x/c_12"));
    EXPECT_FALSE(category_file_representation::isCategory("/x/i_12"));
    EXPECT_TRUE(item_file_representation::isItem("/x/i_12"));
    EXPECT_FALSE(item_file_representation::isItem("/x/i_"));
    EXPECT_EQ(category_file_representation::categoryID("/x/c_ABC"), "ABC");
    EXPECT_EQ(item_file_representation::itemID("/x/i_DEF"), "DEF");
    // A name without the i_ prefix gives nullopt, not the name itself.
    EXPECT_EQ(item_file_representation::itemID("/x/other"), std::nullopt);

    const fs::path root = store->contextRootDirectoryPath();
    fs::create_directories(root / "c_CAT1/i_ITEM1");
    fs::create_directories(root / "c_CAT1/i_ITEM2");
    fs::create_directories(root / "c_CAT2/i_ITEM3");
    fs::create_directories(root / "c_CAT2/not-an-item");
    fs::create_directories(root / "stray");
    // The counting functions take the context directory, not the root folder inside it. Of the
    // three folders in the root, stray lacks the prefix, which leaves 2 categories; they hold 2 +
    // 1 items, as not-an-item is skipped.
    EXPECT_EQ(context_file_representation::categoriesFileRepresentation(store->directoryPath()).size(), 2u);
    EXPECT_EQ(context_file_representation::itemCount(store->directoryPath()), 3);
    EXPECT_TRUE(context_file_representation::isContext(store->directoryPath()));
    EXPECT_FALSE(context_file_representation::isContext(root));
}

TEST_F(FileStructureTest, TheRootOfARestoredBackupIsLeftToTheRestore) {
    auto restore = ContextObject::contextWithName("ImportBackup");
    EXPECT_EQ(restore->name(), "FileContextImportBackup");
    // Called for its side effect alone: for other contexts asking for the root creates it, for
    // this one it must not.
    restore->contextRootDirectoryPath();
    EXPECT_FALSE(file_information::fileExist(restore->directoryPath() / "RootUserDocument"));
}

TEST_F(FileStructureTest, EncryptedWriteIsForItsDeviceAndUnreadableWithoutItsKey) {
    unlockWithKeys({{"DEV-A", kKeyA}, {"DEV-B", kKeyB}});
    const fs::path file = *fsx::URLForItem("ITEM", "CAT", 3, *store);
    fsx::createParentDirIfNecessary(file);
    Bytes content = platform::toBytes("document written on A");
    // Encrypts content in place, so afterwards the buffer holds the ciphertext and no longer the
    // document. A caller that still needs the clear bytes has to keep a copy.
    ASSERT_TRUE(fsx::encryptAndWrite(file, content, std::string("DEV-A"), *Vault::app()->dataKeys()));
    EXPECT_NE(readFile(file), "document written on A");
    EXPECT_EQ(platform::toBytes(readFile(file)), content);  // the caller's buffer holds what was written

    EXPECT_EQ(fsx::unecryptedDataWithDeviceID(file, std::string("DEV-A"), *Vault::app()->dataKeys()),
              platform::toBytes("document written on A"));
    // Another device's key, a device without a key and a missing file all end the same way, in
    // nullopt, so the caller cannot tell the reasons apart from the result.
    EXPECT_EQ(fsx::unecryptedDataWithDeviceID(file, std::string("DEV-B"), *Vault::app()->dataKeys()),
              std::nullopt);
    EXPECT_EQ(fsx::unecryptedDataWithDeviceID(file, std::string("DEV-NONE"), *Vault::app()->dataKeys()),
              std::nullopt);
    EXPECT_EQ(
        fsx::unecryptedDataWithDeviceID(root() / "missing", std::string("DEV-A"), *Vault::app()->dataKeys()),
        std::nullopt);

    // Clear storage without a device; nothing written for a device without key.
    Bytes clear = platform::toBytes("clear");
    // No device means no encryption. That differs from a device whose key is unknown, which must
    // fail below rather than fall back to writing in clear.
    EXPECT_TRUE(fsx::encryptAndWrite(root() / "clear", clear, std::nullopt, *Vault::app()->dataKeys()));
    EXPECT_EQ(readFile(root() / "clear"), "clear");
    Bytes other = platform::toBytes("other");
    EXPECT_FALSE(
        fsx::encryptAndWrite(root() / "nokey", other, std::string("DEV-NONE"), *Vault::app()->dataKeys()));
    EXPECT_FALSE(file_information::fileExist(root() / "nokey"));
    // When the key is missing the buffer is not touched, so the caller still holds the clear
    // content.
    EXPECT_EQ(other, platform::toBytes("other"));
}

TEST_F(FileStructureTest, AnInterruptedWriteLeavesThePreviousDocumentIntact) {
    unlockWithKeys({{"DEV-A", kKeyA}});
    const fs::path file = root() / "doc";
    Bytes first = platform::toBytes("first version");
    ASSERT_TRUE(fsx::encryptAndWrite(file, first, std::string("DEV-A"), *Vault::app()->dataKeys()));
    const std::string before = readFile(file);

    // The hook makes the atomic write fail with ENOSPC after the new content is prepared but
    // before it is renamed over the old file, the last moment at which the previous document can
    // still be kept.
    platform::NSFileManager::setFaultBeforeRename([](const fs::path&) { return ENOSPC; });
    Bytes second = platform::toBytes("second version, never complete");
    EXPECT_FALSE(fsx::encryptAndWrite(file, second, std::string("DEV-A"), *Vault::app()->dataKeys()));
    platform::Value dict;
    dict.set("k", platform::Value("v2"));
    // Aims at the same file, to show that the dictionary writer goes through the same atomic step
    // as the encrypting one.
    EXPECT_FALSE(fsx::writeDictToFile(file, dict));
    // The hook is static, so it is removed before anything else writes. Only EXPECT checks stand
    // between setting and clearing it, so a failed check does not skip this line.
    platform::NSFileManager::setFaultBeforeRename(nullptr);

    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(fsx::unecryptedDataWithDeviceID(file, std::string("DEV-A"), *Vault::app()->dataKeys()),
              platform::toBytes("first version"));
}

TEST_F(FileStructureTest, MoveAndEncryptStreamsIntoPlaceAndKeepsTheSourceOnFailure) {
    unlockWithKeys({{"DEV-A", kKeyA}});
    // 3 MiB plus 7 bytes: large, and not a multiple of the 16-byte cipher block, so the last block
    // is a partial one.
    Bytes big(3 * 1024 * 1024 + 7);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 31 + 7);
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(root() / "import.bin", big));
    const fs::path destination = *fsx::URLForItem("ITEM", "CAT", 3, *store);
    fsx::createParentDirIfNecessary(destination);

    // No key for the device: nothing happens to the source.
    std::optional<bool> result;
    fsx::moveAndEncryptFile(destination, root() / "import.bin", std::string("DEV-NONE"),
                            *Vault::app()->dataKeys(), [&](bool ok) { result = ok; });
    // Read right after the call, so the completion must have run before moveAndEncryptFile
    // returned.
    EXPECT_EQ(result, false);
    EXPECT_TRUE(file_information::fileExist(root() / "import.bin"));
    EXPECT_FALSE(file_information::fileExist(destination));

    result.reset();
    fsx::coordonateMoveAndEncryptFile(destination, root() / "import.bin", std::string("DEV-A"),
                                      *Vault::app()->dataKeys(), true, [&](bool ok) { result = ok; });
    EXPECT_EQ(result, true);
    // The source goes away only on success; after the refusal above it was still there.
    EXPECT_FALSE(file_information::fileExist(root() / "import.bin"));
    // Padding fills the last block, and adds a whole one when the size is already a multiple of
    // 16. Here 3145735 / 16 is 196608, plus 1 is 196609, times 16 is 3145744 bytes, 9 more than
    // the clear file.
    EXPECT_EQ(file_information::sizeInBytes(destination), static_cast<int64_t>((big.size() / 16 + 1) * 16));
    // Streaming gives the same bytes as the in-memory cipher.
    Bytes expected = big;
    // This encrypts expected in place, which is why it is a copy: big is needed in clear for the
    // comparisons after it.
    ASSERT_TRUE(
        Crypto::encrypWithDeviceIDIfNecessary(expected, std::string("DEV-A"), *Vault::app()->dataKeys()));
    // EXPECT_TRUE on == instead of EXPECT_EQ, so a failure does not print megabytes of bytes.
    EXPECT_TRUE(platform::toBytes(readFile(destination)) == expected);
    EXPECT_TRUE(fsx::unecryptedDataWithDeviceID(destination, std::string("DEV-A"), *Vault::app()->dataKeys()) ==
                big);

    // The decrypted copy for a preview is streamed too.
    EXPECT_TRUE(fsx::copyFileInClearAtURL(destination, root() / "preview.bin", std::string("DEV-A"),
                                          *Vault::app()->dataKeys()));
    EXPECT_TRUE(platform::toBytes(readFile(root() / "preview.bin")) == big);
    // The same call a second time fails because preview.bin now exists: the clear copy does not
    // overwrite.
    EXPECT_FALSE(fsx::copyFileInClearAtURL(destination, root() / "preview.bin", std::string("DEV-A"),
                                           *Vault::app()->dataKeys()));
    EXPECT_FALSE(fsx::copyFileInClearAtURL(destination, root() / "other.bin", std::string("DEV-NONE"),
                                           *Vault::app()->dataKeys()));

    // Without a device the file is moved as it is.
    writeFile(root() / "plain.txt", "plain");
    // The completion may be null when the caller does not want the answer.
    fsx::moveAndEncryptFile(root() / "moved.txt", root() / "plain.txt", std::nullopt, *Vault::app()->dataKeys(),
                            nullptr);
    EXPECT_EQ(readFile(root() / "moved.txt"), "plain");

    // A package folder goes in as the encrypted archive of the folder, and
    // the folder stays where it is.
    writeFile(root() / "bundle.pages" / "Data" / "index.xml", "<doc/>");
    result.reset();
    fsx::moveAndEncryptFile(root() / "dest", root() / "bundle.pages", std::string("DEV-A"),
                            *Vault::app()->dataKeys(), [&](bool ok) { result = ok; });
    EXPECT_EQ(result, true);
    EXPECT_EQ(readFile(root() / "bundle.pages" / "Data" / "index.xml"), "<doc/>");
    // A zip archive starts with the letters PK, so finding them at the front would mean the
    // archive was stored unencrypted.
    EXPECT_NE(readFile(root() / "dest").substr(0, 2), "PK") << "never stored as a clear archive";
    const Bytes keyA = platform::toBytes(kKeyA);
    // Unpacks with the raw key instead of a device identifier, which shows that the stored archive
    // was encrypted with the key of DEV-A.
    ASSERT_TRUE(DocumentPackage::unpackStoredPackageAtPath(root() / "dest", root() / "copy.pages",
                                                           std::span<const uint8_t>(keyA)));
    EXPECT_EQ(readFile(root() / "copy.pages" / "Data" / "index.xml"), "<doc/>");

    // One that cannot be zipped (a link out of the folder) is reported and
    // changes nothing.
    writeFile(root() / "secret.txt", "not part of the package");
    // The link points at a file beside the package. Following it would pull content from outside
    // the folder into the archive, so the whole package is refused.
    fs::create_symlink(root() / "secret.txt", root() / "bundle.pages" / "outside");
    result.reset();
    fsx::moveAndEncryptFile(root() / "dest2", root() / "bundle.pages", std::string("DEV-A"),
                            *Vault::app()->dataKeys(), [&](bool ok) { result = ok; });
    EXPECT_EQ(result, false);
    EXPECT_FALSE(fs::exists(root() / "dest2"));
    EXPECT_TRUE(fs::exists(root() / "bundle.pages" / "Data" / "index.xml"));
    // Counts from the start of the test, so the earlier refusal for DEV-NONE left no report under
    // this context; only the package that could not be zipped did.
    EXPECT_EQ(reportsWithContext("moveAndEncryptFile"), 1u);
}

TEST_F(FileStructureTest, ReencryptionMovesAFileToANewKeyOrLeavesItUntouched) {
    const Bytes oldKey = platform::toBytes(kKeyA);
    const Bytes newKey = platform::toBytes(kKeyB);
    Bytes content(600000);
    // 251 is prime, so the pattern does not line up with blocks or buffers whose size is a power
    // of two, and a chunk put at the wrong offset shows in the comparison.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i % 251);
    Bytes encrypted = content;
    // 600000 is exactly 37500 blocks of 16, so the padding takes a full block more and the
    // encrypted file has 600016 bytes, unlike the partial last block of the move test.
    ASSERT_TRUE(Crypto::encryptWithBinaryKey(encrypted, oldKey));
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(root() / "f", encrypted));

    // A wrong old key: nothing changes.
    EXPECT_FALSE(fsx::reencryptFileWithOldKey(root() / "f", std::span<const uint8_t>(newKey), newKey, false));
    EXPECT_TRUE(platform::toBytes(readFile(root() / "f")) == encrypted);

    EXPECT_TRUE(fsx::reencryptFileWithOldKey(root() / "f", std::span<const uint8_t>(oldKey), newKey, true));
    Bytes back = platform::toBytes(readFile(root() / "f"));
    ASSERT_TRUE(Crypto::decryptWithBinaryKey(back, newKey));
    EXPECT_TRUE(back == content);

    // A clear file is only encrypted; an empty or missing one is left.
    writeFile(root() / "clear", "was clear");
    // nullopt as old key says that the file is in clear, so there is no decryption step.
    EXPECT_TRUE(fsx::reencryptFileWithOldKey(root() / "clear", std::nullopt, newKey, false));
    Bytes clear = platform::toBytes(readFile(root() / "clear"));
    ASSERT_TRUE(Crypto::decryptWithBinaryKey(clear, newKey));
    EXPECT_EQ(platform::toString(clear), "was clear");
    writeFile(root() / "empty", "");
    // Counts as success although nothing is written. Encrypting zero bytes would have left a
    // 16-byte block of padding, so the empty file shows that the step was skipped.
    EXPECT_TRUE(fsx::reencryptFileWithOldKey(root() / "empty", std::nullopt, newKey, false));
    EXPECT_EQ(readFile(root() / "empty"), "");
}

TEST_F(FileStructureTest, DictionariesAndArraysRoundTrip) {
    unlockWithKeys({{"DEV-A", kKeyA}});
    platform::Value dict;
    dict.set("class", platform::Value("ITEM"));
    // 2.5 has an exact binary form, so comparing the dictionary read back with the original needs
    // no tolerance.
    dict.set("ORDER", platform::Value(2.5));
    ASSERT_TRUE(fsx::writeDictToFile(root() / "d.plist", dict));
    EXPECT_NE(readFile(root() / "d.plist").find("<?xml"), std::string::npos);
    EXPECT_EQ(fsx::readDictCoordinated(root() / "d.plist", false), dict);
    EXPECT_EQ(fsx::coordonateReadDict(root() / "d.plist"), dict);
    EXPECT_EQ(fsx::coordonateReadDict(root() / "none.plist"), std::nullopt);
    writeFile(root() / "garbage.plist", "not a property list");
    // A file that cannot be parsed gives the same nullopt as one that is missing.
    EXPECT_EQ(fsx::readDictCoordinated(root() / "garbage.plist", true), std::nullopt);

    std::optional<bool> written;
    fsx::writeDictToFile(root() / "c.plist", dict, true, [&](bool ok) { written = ok; });
    EXPECT_EQ(written, true);

    platform::Value::Array searches = {platform::Value("bank"), platform::Value("passport")};
    ASSERT_TRUE(fsx::encryptAndWriteArray(root() / "search.data", searches, std::string("DEV-A"),
                                          *Vault::app()->dataKeys()));
    // Searches the raw file for one of the stored words, since the recent searches must not be
    // readable on disk.
    EXPECT_EQ(readFile(root() / "search.data").find("passport"), std::string::npos);
    EXPECT_EQ(fsx::arrayEncryptedWithDeviceID(root() / "search.data", std::string("DEV-A"),
                                              *Vault::app()->dataKeys()),
              searches);
    EXPECT_EQ(fsx::arrayEncryptedWithDeviceID(root() / "search.data", std::string("DEV-NONE"),
                                              *Vault::app()->dataKeys()),
              std::nullopt);

    // No data is a failure and not an empty file.
    EXPECT_FALSE(fsx::writeData(root() / "data", std::nullopt, false));
    EXPECT_TRUE(fsx::coordonateWriteData(root() / "data", platform::toBytes("bytes")));
    EXPECT_EQ(fsx::readDataCoordinated(root() / "data", true), platform::toBytes("bytes"));
    // With no container involved, the answer is simply whether the file is there.
    EXPECT_TRUE(fsx::downloadAndWait(root() / "data"));
    EXPECT_FALSE(fsx::downloadAndWait(root() / "none"));
}

TEST_F(FileStructureTest, CopiesMovesAndMerges) {
    writeFile(root() / "src", "source");
    writeFile(root() / "dst", "destination");
    // Without replacement an existing destination is kept and the failure shown.
    EXPECT_FALSE(fsx::coordonateCopyFileToURL(root() / "src", root() / "dst", false));
    EXPECT_EQ(readFile(root() / "dst"), "destination");
    // The report carries the context copyItemToURL, so the coordinated copy hands the work to that
    // helper and the refusal comes from there.
    EXPECT_EQ(reportsWithContext("copyItemToURL"), 1u);
    EXPECT_TRUE(fsx::coordonateCopyFileToURL(root() / "src", root() / "dst", true));
    EXPECT_EQ(readFile(root() / "dst"), "source");
    // The missing folders new and deep are created on the way.
    EXPECT_TRUE(fsx::coordonateCopyFileToURL(root() / "src", root() / "new/deep/copy", false));
    EXPECT_EQ(readFile(root() / "new/deep/copy"), "source");

    // Merge: only a strictly newer source replaces the destination.
    writeFile(root() / "mine", "mine");
    writeFile(root() / "theirs", "theirs");
    // Both files get the same second, because two writes in a row could otherwise leave theirs
    // slightly newer and make it win.
    struct utimbuf same {
        1000000000, 1000000000
    };
    ::utime((root() / "mine").c_str(), &same);
    ::utime((root() / "theirs").c_str(), &same);
    // True although nothing was copied: the result tells that the merge ended well, not that the
    // destination changed.
    EXPECT_TRUE(fsx::mergeFileFromURL(root() / "mine", root() / "theirs", false));
    EXPECT_EQ(readFile(root() / "mine"), "mine");
    struct utimbuf later {
        1000000100, 1000000100
    };
    ::utime((root() / "theirs").c_str(), &later);
    EXPECT_TRUE(fsx::mergeFileFromURL(root() / "mine", root() / "theirs", false));
    EXPECT_EQ(readFile(root() / "mine"), "theirs");
    // A destination that does not exist has no date to compare, so the source is taken and the
    // folder fresh is made.
    EXPECT_TRUE(fsx::mergeFileFromURL(root() / "fresh/one", root() / "theirs", true));
    EXPECT_EQ(readFile(root() / "fresh/one"), "theirs");

    std::optional<bool> moved;
    // The parent folder moved does not exist beforehand, so the move has to create it as well.
    fsx::moveFileToURL(root() / "src", root() / "moved/src", false, false, [&](bool ok) { moved = ok; });
    EXPECT_EQ(moved, true);
    EXPECT_EQ(readFile(root() / "moved/src"), "source");
}

TEST_F(FileStructureTest, FolderOperations) {
    EXPECT_TRUE(fsx::createDirIfNecessary(root() / "a/b"));
    // The result tells whether the folder was made by this call, so false is an ordinary answer
    // and not an error.
    EXPECT_FALSE(fsx::createDirIfNecessary(root() / "a/b"));  // existed: NO, nothing changes
    std::optional<bool> made;
    fsx::createDirIfNecessaryCoordinated(root() / "c", true, [&](bool ok) { made = ok; });
    EXPECT_EQ(made, true);

    writeFile(root() / "a/b/x", "x");
    writeFile(root() / "a/b/.dot", "x");
    // Dot files are ignored here and in both listings below: the folder holds x and .dot, and one
    // entry is counted.
    EXPECT_TRUE(fsx::contain1File(root() / "a/b"));
    EXPECT_EQ(fsx::contentOfDirectory(root() / "a/b")->size(), 1u);
    EXPECT_EQ(fsx::coordinateContentOfDirectory(root() / "a/b")->size(), 1u);
    // nullopt sets a folder that cannot be listed apart from an empty one.
    EXPECT_EQ(fsx::contentOfDirectory(root() / "none"), std::nullopt);
    EXPECT_TRUE(fsx::removeFileContent(root() / "a/b"));
    // Given a plain file instead of a folder, the call answers false and removes nothing. The next
    // line also shows that emptying a/b just before left the dot file in place.
    EXPECT_FALSE(fsx::removeFileContent(root() / "a/b/.dot"));
    EXPECT_TRUE(file_information::fileExist(root() / "a/b/.dot"));

    EXPECT_FALSE(fsx::removeFile(root() / "none"));
    std::optional<bool> removed;
    fsx::coordonateRemoveFileWithCompletion(root() / "none", [&](bool ok) { removed = ok; });
    // Removing a missing file counts as done here, since the wanted state is reached, while
    // removeFile above answers false for the same path.
    EXPECT_EQ(removed, true);
    fsx::removeFileCoordinated(root() / "c", true, [&](bool ok) { removed = ok; });
    EXPECT_EQ(removed, true);
    EXPECT_FALSE(file_information::fileExist(root() / "c"));

    writeFile(root() / "inbox/file", "x");
    // Takes the path of a file and removes its parent folder only when that is empty. With the
    // file still inside nothing happens; once it is gone the same call removes inbox, so the file
    // itself need not exist.
    fsx::clearParentDirectory(root() / "inbox/file");
    EXPECT_TRUE(file_information::fileExist(root() / "inbox"));
    fs::remove(root() / "inbox/file");
    fsx::clearParentDirectory(root() / "inbox/file");
    EXPECT_FALSE(file_information::fileExist(root() / "inbox"));
    // Covers the whole test: none of the false or nullopt answers above may leave a report.
    EXPECT_TRUE(ErrorManagement::recordedReports().empty());
}

TEST_F(FileStructureTest, RecentSearchesAreSeparateForTheDecoyVault) {
    const auto registry = ContextManagement::sharedInstance();
    // Asked for before the fake state is switched on, because the name follows the state of the
    // registry at the time of the call.
    auto real = fsx::URLForForLastSearch(*registry);
    registry->setFakeSafeState(true);
    auto decoy = fsx::URLForForLastSearch(*registry);
    // Both optionals are dereferenced below, so the test stops here if either is empty.
    ASSERT_TRUE(real && decoy);
    EXPECT_EQ(real->filename(), "search-F.data");
    EXPECT_EQ(decoy->filename(), "search-R.data");
    EXPECT_EQ(real->parent_path(), platform::DeviceFolder::library() / "Private Documents");
}

}  // namespace
}  // namespace kestrin::test
