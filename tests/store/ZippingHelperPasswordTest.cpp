/*
 * Packs and unpacks password-protected archives through ZippingHelper under the fixture's root
 * folder and compares trees, error codes and leftovers. Archives come from three writers: the
 * helper itself, the standard zip tool, and writeEncryptedRawZip for entries made to a test's own
 * wishes. The first two start from the same source folder, which makeSource has to build before
 * its entries are packed. Several failing cases also check that no destination is left behind.
 */
#include <gtest/gtest.h>

#include "store/ZippingHelper.h"
#include "tests/store/ArchiveTestSupport.h"
#include "tests/store/ZipPasswordTestSupport.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// Letters and digits only, because the tests put it unquoted into shell command lines.
const std::string kPassword = "Zq9wK1yA5jOx5ZyU";

class ZippingHelperPasswordTest : public TestDevice {
protected:
    fs::path path(const std::string& name) const { return root() / name; }

    // A vault-like folder: a file over several deflate blocks (some of it
    // compressible), small files, an empty file, a nested folder.
    void makeSource() {
        makeSamplePackage(path("src/Report.pages"));
        // 3,145,733 bytes of noise and 1,048,576 of one letter make 4,194,309, five past 4 MiB, so
        // the file does not end on a power-of-two buffer boundary.
        writeTextFile(path("src/big.bin"), noiseOfSize((3u << 20) + 5, 3) + std::string(1u << 20, 'z'));
        writeTextFile(path("src/keys.plist"), "<plist><dict/></plist>");
    }
    // Names the children of src rather than src itself, so they land at the top of the archive and
    // an unpacked tree can be compared with src directly.
    std::vector<fs::path> sourceEntries() const {
        return {path("src/Report.pages"), path("src/big.bin"), path("src/keys.plist")};
    }
};

TEST_F(ZippingHelperPasswordTest, EncryptedArchivesComeBackOnlyWithThePassword) {
    makeSource();
    std::vector<double> fractions;
    ASSERT_TRUE(ZippingHelper::zipFilesZipFilePathPasswordProgress(sourceEntries(), path("out.vqbx"), kPassword,
                                                                   [&](double f) { fractions.push_back(f); }));
    ASSERT_FALSE(fractions.empty());
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);

    ASSERT_TRUE(
        ZippingHelper::unzipFileDestinationPasswordProgress(path("out.vqbx"), path("back"), kPassword, nullptr));
    EXPECT_EQ(treeOf(path("back")), treeOf(path("src")));

    // A wrong password, or none, fails on the data and leaves nothing.
    struct Case {
        std::string label;
        std::optional<std::string> password;
    };
    for (const Case& c : {Case{"wrong", std::string("not the password")}, Case{"empty", std::string()},
                          Case{"none", std::nullopt}}) {
        platform::Error error;
        EXPECT_FALSE(ZippingHelper::unzipFileWithPasswordAndLimits(path("out.vqbx"), path("wrong") / "inner",
                                                                   c.password, {}, nullptr, &error))
            << c.label;
        // The encryption header is random, so the garbage a wrong key deciphers
        // either fails to inflate or swells past the ratio bound first.
        EXPECT_TRUE(error.code == ZippingHelper::kErrorDamagedArchive || error.code == ZippingHelper::kErrorTooLarge)
            << c.label << ": " << error.code;
        EXPECT_FALSE(fs::exists(path("wrong") / "inner")) << c.label;
    }
}

TEST_F(ZippingHelperPasswordTest, StandardToolsReadOurArchivesAndWeReadTheirs) {
    makeSource();
    ASSERT_TRUE(ZippingHelper::zipFilesZipFilePathPasswordProgress(sourceEntries(), path("ours.vqbx"), kPassword,
                                                                   nullptr));
    // The standard tool checks the header byte and every CRC.
    ASSERT_TRUE(runCommand("unzip -qq -P " + kPassword + " " + shellQuoted(path("ours.vqbx")) + " -d " +
                           shellQuoted(path("by-unzip"))));
    EXPECT_EQ(treeOf(path("by-unzip")), treeOf(path("src")));
    // The same tool has just opened this archive, so a non-zero exit here points to the password
    // and not to a missing command.
    EXPECT_FALSE(runCommand("unzip -qq -P wrong " + shellQuoted(path("ours.vqbx")) + " -d " + shellQuoted(path("x")) +
                            " >/dev/null 2>&1"));

    // The standard tool stores what does not shrink and deflates the rest.
    ASSERT_TRUE(runCommand("cd " + shellQuoted(path("src")) + " && zip -qr -6 -P " + kPassword + " " +
                           shellQuoted(path("theirs.vqbx")) + " Report.pages big.bin keys.plist"));
    // zip ran inside src, so its entry names carry no src/ prefix; the archive path has to be
    // absolute to survive that change of folder.
    ASSERT_TRUE(
        ZippingHelper::unzipFileDestinationPasswordProgress(path("theirs.vqbx"), path("by-us"), kPassword, nullptr));
    EXPECT_EQ(treeOf(path("by-us")), treeOf(path("src")));
}

TEST_F(ZippingHelperPasswordTest, ZeroCheckBytesFromPeersStillOpen) {
    // The empty entry still packs to a two-byte deflate stream, and its CRC is 0, so its check
    // byte is zero with or without the flag.
    const std::vector<RawZipEntry> entries{{"keys.plist", "<plist/>"}, {"RootUserDocument/c_A/x", noiseOfSize(5000, 4)},
                                           {"empty", ""}};
    ASSERT_TRUE(writeEncryptedRawZip(path("peer.vqbx"), entries, kPassword, true));
    ASSERT_TRUE(
        ZippingHelper::unzipFileDestinationPasswordProgress(path("peer.vqbx"), path("peer"), kPassword, nullptr));
    for (const auto& entry : entries) EXPECT_EQ(readTextFile(path("peer") / entry.name), entry.content) << entry.name;
    // The header byte says nothing about the password here, so a wrong one has to be caught by the
    // data.
    EXPECT_FALSE(
        ZippingHelper::unzipFileDestinationPasswordProgress(path("peer.vqbx"), path("peer2"), "wrong", nullptr));
}

TEST_F(ZippingHelperPasswordTest, HostileEncryptedArchivesAreRefusedWithNothingOutside) {
    struct Case {
        std::string label;
        std::vector<RawZipEntry> entries;
        long code;
    };
    // From RESTORE, ../evil.txt and the absolute name both lead to evil.txt in the root folder,
    // the path checked below. The good entry ahead of the zip-slip one must not survive either.
    // The 8 MiB of zeros deflate to about 8 KB, close to a thousand to one.
    const std::vector<Case> cases{
        {"zip-slip", {{"ok.txt", "fine"}, {"../evil.txt", "escaped"}}, ZippingHelper::kErrorRefusedEntry},
        {"absolute", {{(root() / "evil.txt").string(), "escaped"}}, ZippingHelper::kErrorRefusedEntry},
        {"bomb", {{"a.bin", std::string(8u << 20, '\0')}}, ZippingHelper::kErrorTooLarge},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(writeEncryptedRawZip(path("hostile.vqbx"), c.entries, kPassword, false)) << c.label;
        platform::Error error;
        EXPECT_FALSE(ZippingHelper::unzipFileDestinationPasswordProgress(path("hostile.vqbx"), path("RESTORE"),
                                                                         kPassword, nullptr, &error))
            << c.label;
        EXPECT_EQ(error.code, c.code) << c.label;
        EXPECT_FALSE(fs::exists(path("evil.txt"))) << c.label;
        EXPECT_FALSE(fs::exists(path("RESTORE"))) << c.label;
        fs::remove(path("hostile.vqbx"));
    }

    // A truncated archive: the directory is gone, or the data is cut short.
    makeSource();
    ASSERT_TRUE(ZippingHelper::zipFilesZipFilePathPasswordProgress(sourceEntries(), path("whole.vqbx"), kPassword,
                                                                   nullptr));
    const std::string whole = readTextFile(path("whole.vqbx"));
    // A zip without a comment ends in a 22-byte record, so dropping 30 bytes takes that record and
    // the end of the directory, while keeping half loses the whole directory and part of the data
    // too.
    for (size_t keep : {whole.size() / 2, whole.size() - 30}) {
        writeTextFile(path("cut.vqbx"), whole.substr(0, keep));
        EXPECT_FALSE(
            ZippingHelper::unzipFileDestinationPasswordProgress(path("cut.vqbx"), path("RESTORE"), kPassword, nullptr))
            << keep;
        EXPECT_FALSE(fs::exists(path("RESTORE"))) << keep;
    }
}

}  // namespace
}  // namespace kestrin::test
