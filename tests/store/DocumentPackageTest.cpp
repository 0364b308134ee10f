/*
 * Checks how a document that is really a folder is zipped, optionally encrypted and stored as one
 * file, then unpacked again into a working copy. Trees are compared before and after, so a lost,
 * added or altered file shows up. The same key, or its absence, has to be given to both
 * directions. Failure cases check that the earlier stored file, the source package and the
 * destination folder are left as they were, and that no plain archive stays in the scratch folder.
 */
#include "store/DocumentPackage.h"

#include <gtest/gtest.h>

#include "crypto/FileCipher.h"
#include "store/EncFileManagement.h"
#include "store/ZippingHelper.h"
#include "tests/store/ArchiveTestSupport.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// Has static storage, so the spans handed out by key() stay valid through every test.
const std::vector<uint8_t> kKey(32, 0x5a);

class DocumentPackageTest : public TestDevice {
protected:
    fs::path path(const std::string& name) const { return root() / name; }
    static std::span<const uint8_t> key() { return kKey; }
    // The plain archives live only in the folder of unencrypted files, and only during a call.
    static bool scratchIsEmpty() {
        // A missing folder counts as a failure here, not as empty, because the optional is tested
        // first.
        auto folder = EncFileManagement::dirTempNotEncryptedFile();
        return folder && fs::is_empty(*folder);
    }
};

TEST_F(DocumentPackageTest, ArchiveFolderNamesHaveNoSpacesNorAccents) {
    struct Case {
        std::string name;
        std::string expected;
    };
    // Each space becomes its own underscore, with no trimming or merging: two leading spaces give
    // two underscores. An accented letter loses its accent, so the two-byte C3 A9 becomes a plain
    // e.
    for (const Case& c : {Case{"Report.pages", "Report.pages"}, Case{"My Report.key", "My_Report.key"},
                          Case{"R\xC3\xA9sum\xC3\xA9 final.numbers", "Resume_final.numbers"},
                          Case{"  two  spaces.pages", "__two__spaces.pages"}})
        EXPECT_EQ(DocumentPackage::archiveFolderName(c.name), c.expected) << c.name;
}

TEST_F(DocumentPackageTest, APackageComesBackByteForByteWithOrWithoutKey) {
    makeSamplePackage(path("Mon rapport.pages"));
    // Taken before anything is stored, as the reference for the untouched source, the decrypted
    // archive and the working copy alike.
    const auto original = treeOf(path("Mon rapport.pages"));
    for (bool encrypted : {true, false}) {
        SCOPED_TRACE(encrypted ? "encrypted" : "clear");
        const fs::path stored = path(encrypted ? "stored-enc" : "stored-clear");
        const auto k = encrypted ? std::optional(key()) : std::nullopt;
        ASSERT_TRUE(DocumentPackage::storePackageAtPath(path("Mon rapport.pages"), stored, k));
        EXPECT_TRUE(scratchIsEmpty());
        EXPECT_EQ(treeOf(path("Mon rapport.pages")), original) << "the package is left as it was";
        // A zip archive begins with the letters PK. The clear file must show them and the
        // encrypted one must not, so a store that ignored the key would fail here.
        EXPECT_EQ(readTextFile(stored).substr(0, 2) == "PK", !encrypted);
        if (encrypted) {
            // The stored document is the archive under the item key, its top
            // folder named without the space.
            ASSERT_TRUE(FileCipher::decryptFileAtPath(stored, path("plain.zip"), key(), nullptr));
            ASSERT_TRUE(ZippingHelper::unzipFile(path("plain.zip"), path("plain"), nullptr));
            EXPECT_EQ(treeOf(path("plain") / "Mon_rapport.pages"), original);
        }
        // The copy gets a parent folder of its own for each round, which lets the count at the end
        // of the loop see anything left beside it. The name with its space is the caller's choice
        // and need not match the archive's top folder.
        const fs::path copy = path(encrypted ? "work-enc" : "work-clear") / "Mon rapport.pages";
        fs::create_directories(copy.parent_path());
        ASSERT_TRUE(DocumentPackage::unpackStoredPackageAtPath(stored, copy, k));
        EXPECT_EQ(treeOf(copy), original);
        // The mask keeps the permission bits, including the set-id and sticky bits, and the result
        // must be exactly 0700: no group or other bit may be set.
        EXPECT_EQ(fs::status(copy).permissions() & fs::perms::all, fs::perms::owner_all) << "owner only";
        // Nothing but the package is left beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(copy.parent_path()), fs::directory_iterator()), 1);
    }
}

TEST_F(DocumentPackageTest, AFailedStoreKeepsThePreviousDocumentAndThePackage) {
    makeSamplePackage(path("Slides.key"));
    ASSERT_TRUE(DocumentPackage::storePackageAtPath(path("Slides.key"), path("stored"), key()));
    const std::string before = readTextFile(path("stored"));
    writeTextFile(path("private.txt"), "not part of the package");
    // The link points to an existing, readable file. Following it would therefore work, and the
    // refusal has to come from its being a link.
    fs::create_symlink(path("private.txt"), path("Slides.key") / "Data" / "link.txt");
    platform::Error error;
    EXPECT_FALSE(DocumentPackage::storePackageAtPath(path("Slides.key"), path("stored"), key(), &error));
    EXPECT_EQ(error.code, ZippingHelper::kErrorRefusedSource);
    // The second store aims at the path already holding the first result. Identical bytes show
    // that the old file is not touched until the new one is complete.
    EXPECT_EQ(readTextFile(path("stored")), before);
    EXPECT_TRUE(fs::exists(path("Slides.key") / "index.xml"));
    EXPECT_TRUE(scratchIsEmpty());
    // A source that does not exist is refused too, with no error object passed.
    EXPECT_FALSE(DocumentPackage::storePackageAtPath(path("missing.key"), path("stored"), key()));
}

TEST_F(DocumentPackageTest, AWorkingCopyOfAHostileOrWrongArchiveLeavesNothing) {
    fs::create_directories(path("work"));
    struct Case {
        std::string label;
        std::vector<RawZipEntry> entries;
        std::optional<std::vector<uint8_t>> keyUsed;  // to encrypt the stored archive
        std::optional<std::vector<uint8_t>> keyGiven;  // to unpack it
    };
    // Same length as kKey, so the wrong-key case fails on the key's content and not on its size.
    const std::vector<uint8_t> otherKey(32, 0x11);
    const std::vector<Case> cases{
        {"parent entry", {{"pkg/ok.txt", "ok"}, {"../../evil.txt", "escaped"}}, kKey, kKey},
        {"absolute entry", {{"/tmp/evil.txt", "escaped"}}, std::nullopt, std::nullopt},
        {"link entry", {{"pkg/link", "/etc/passwd", true}}, kKey, kKey},
        {"wrong key", {{"pkg/ok.txt", "ok"}}, kKey, otherKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(writeRawZip(path("raw.zip"), c.entries));
        const fs::path stored = path("stored");
        // The cases share one stored path. The unencrypted branch needs overwrite_existing because
        // copy_file reports an error by default when the destination exists, and the first case
        // has already left a file there.
        if (c.keyUsed)
            ASSERT_TRUE(FileCipher::encryptFileAtPath(path("raw.zip"), stored, *c.keyUsed, nullptr));
        else
            fs::copy_file(path("raw.zip"), stored, fs::copy_options::overwrite_existing);
        // The span only points into the case's own vector, which outlives the call because cases
        // lives until the test ends.
        const auto given = c.keyGiven ? std::optional(std::span<const uint8_t>(*c.keyGiven)) : std::nullopt;
        EXPECT_FALSE(DocumentPackage::unpackStoredPackageAtPath(stored, path("work") / "Doc.pages", given));
        // The parent folder work was made beforehand, so an empty listing means that neither a
        // partial package nor a temporary item remains.
        EXPECT_TRUE(fs::is_empty(path("work")));
        // The parent entry climbs two levels, so a file written outside its target could turn up
        // at the test root, which the check on work alone would not notice.
        EXPECT_FALSE(fs::exists(path("evil.txt")));
        fs::remove(path("raw.zip"));
    }
    // An archive with its files at the top is the package itself.
    ASSERT_TRUE(writeRawZip(path("flat.zip"), {{"index.xml", "<doc/>"}, {"Data/a.bin", "a"}}));
    // With no single top folder to strip, Data/a.bin keeps its relative path and ends up directly
    // under Flat.pages.
    ASSERT_TRUE(
        DocumentPackage::unpackStoredPackageAtPath(path("flat.zip"), path("work") / "Flat.pages", std::nullopt));
    EXPECT_EQ(readTextFile(path("work") / "Flat.pages" / "Data" / "a.bin"), "a");
    // A destination already there is never overwritten.
    EXPECT_FALSE(
        DocumentPackage::unpackStoredPackageAtPath(path("flat.zip"), path("work") / "Flat.pages", std::nullopt));
}

}  // namespace
}  // namespace kestrin::test
