/*
 * Packs and unpacks plain archives through ZippingHelper and checks the disk afterwards: contents
 * on success, error code and leftovers on refusal. Sources are written under the fixture's root
 * folder; hostile archives come from writeRawZip, or from addLyingEntry when the declared size
 * must be false. Several refusals are paired with a nearby call that succeeds, such as the same
 * archive under a wider limit, so that the refusal cannot be put down to an archive that was
 * unusable anyway.
 */
#include "store/ZippingHelper.h"

#include <gtest/gtest.h>

#include "tests/store/ArchiveTestSupport.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

class ZippingHelperTest : public TestDevice {
protected:
    fs::path path(const std::string& name) const { return root() / name; }
};

TEST_F(ZippingHelperTest, FoldersAndFilesComeBackByteForByte) {
    makeSamplePackage(path("Report.pages"));
    fs::create_directories(path("Report.pages") / "Empty" / "Deeper");
    writeTextFile(path("notes.txt"), "loose file");
    std::vector<double> fractions;
    ASSERT_TRUE(ZippingHelper::zipFiles({path("Report.pages"), path("notes.txt")}, path("out.zip"),
                                        [&](double f) { fractions.push_back(f); }));
    ASSERT_FALSE(fractions.empty());
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));

    ASSERT_TRUE(ZippingHelper::unzipFile(path("out.zip"), path("unpacked"), nullptr));
    // The folder under its own name, the loose file at the top, no empty folders.
    auto expected = treeOf(path("Report.pages"));
    // treeOf lists each folder under its own key with a trailing slash, so the two empty ones are
    // taken out separately.
    expected.erase("Empty/");
    expected.erase("Empty/Deeper/");
    EXPECT_EQ(treeOf(path("unpacked") / "Report.pages"), expected);
    EXPECT_EQ(readTextFile(path("unpacked") / "notes.txt"), "loose file");
    EXPECT_FALSE(fs::exists(path("unpacked") / "Report.pages" / "Empty"));
}

TEST_F(ZippingHelperTest, AFolderCanBeStoredUnderAnotherName) {
    makeSamplePackage(path("My Report.pages"));
    ASSERT_TRUE(ZippingHelper::zipFolderNamed(path("My Report.pages"), "My_Report.pages", path("named.zip"), nullptr));
    ASSERT_TRUE(ZippingHelper::unzipFile(path("named.zip"), path("unpacked"), nullptr));
    EXPECT_EQ(treeOf(path("unpacked") / "My_Report.pages"), treeOf(path("My Report.pages")));
    // The stored name has to be one plain path component; an empty one, dots or a slash would put
    // the entries somewhere else.
    for (const char* bad : {"", ".", "..", "a/b"}) {
        platform::Error error;
        EXPECT_FALSE(ZippingHelper::zipFolderNamed(path("My Report.pages"), bad, path("bad.zip"), nullptr, &error));
        EXPECT_EQ(error.code, ZippingHelper::kErrorRefusedSource) << bad;
    }
}

TEST_F(ZippingHelperTest, LinksInAFolderAreStoredOnlyAsFilesInsideIt) {
    writeTextFile(path("pkg/inside.txt"), "inside");
    // The target is relative, so it resolves inside pkg; the content it leads to is stored, not
    // the link.
    fs::create_symlink("inside.txt", path("pkg/alias.txt"));
    ASSERT_TRUE(ZippingHelper::zipFiles({path("pkg")}, path("links.zip"), nullptr));
    ASSERT_TRUE(ZippingHelper::unzipFile(path("links.zip"), path("unpacked"), nullptr));
    EXPECT_EQ(readTextFile(path("unpacked/pkg/alias.txt")), "inside");
    EXPECT_FALSE(fs::is_symlink(path("unpacked/pkg/alias.txt")));

    // A link out of the folder, to a folder, or to nothing: no archive at all.
    writeTextFile(path("secret.txt"), "secret");
    struct Case {
        std::string name;
        fs::path target;
    };
    // The dir case points at the packed folder itself, so following it would lead round in a
    // circle; the gone case points at a path that was never created.
    for (const Case& c : {Case{"out", path("secret.txt")}, Case{"dir", path("pkg")}, Case{"gone", path("none")}}) {
        fs::create_symlink(c.target, path("pkg") / c.name);
        platform::Error error;
        EXPECT_FALSE(ZippingHelper::zipFiles({path("pkg")}, path("refused.zip"), nullptr, &error)) << c.name;
        EXPECT_EQ(error.code, ZippingHelper::kErrorRefusedSource) << c.name;
        EXPECT_FALSE(fs::exists(path("refused.zip"))) << c.name;
        // Removes the link, not its target, so that each case meets exactly one bad link;
        // alias.txt stays and is acceptable.
        fs::remove(path("pkg") / c.name);
    }
}

TEST_F(ZippingHelperTest, EntriesThatWouldLeaveTheDestinationAreRefused) {
    struct Case {
        std::string label;
        std::vector<RawZipEntry> entries;
    };
    // The destination is dest/inner. The name a/b/../../../evil.txt goes down two and up three,
    // ending at dest/evil.txt, as does ../evil.txt; the absolute name ends at evil.txt in the root
    // folder. Both places are checked below. The link entry carries its target as its content, and
    // ./ names no file at all.
    const std::vector<Case> cases{
        {"parent", {{"ok.txt", "fine"}, {"../evil.txt", "escaped"}}},
        {"nested parent", {{"a/b/../../../evil.txt", "escaped"}}},
        {"backslash parent", {{"..\\evil.txt", "escaped"}}},
        {"absolute", {{(fs::path(root()) / "evil.txt").string(), "escaped"}}},
        {"drive letter", {{"C:/evil.txt", "escaped"}}},
        {"symbolic link", {{"link", "../../evil.txt", true}}},
        {"only dots", {{"./", ""}}},
    };
    for (const auto& c : cases) {
        const fs::path archive = path("hostile.zip");
        fs::remove(archive);
        ASSERT_TRUE(writeRawZip(archive, c.entries)) << c.label;
        const fs::path destination = path("dest") / "inner";
        platform::Error error;
        EXPECT_FALSE(ZippingHelper::unzipFile(archive, destination, nullptr, &error)) << c.label;
        EXPECT_EQ(error.domain, ZippingHelper::kErrorDomain) << c.label;
        EXPECT_EQ(error.code, ZippingHelper::kErrorRefusedEntry) << c.label;
        EXPECT_FALSE(fs::exists(path("evil.txt"))) << c.label;
        EXPECT_FALSE(fs::exists(path("dest") / "evil.txt")) << c.label;
        EXPECT_FALSE(fs::exists(destination / "link")) << c.label;
        fs::remove_all(path("dest"));
    }
}

TEST_F(ZippingHelperTest, ALinkAlreadyInTheDestinationIsNotFollowed) {
    fs::create_directories(path("outside"));
    fs::create_directories(path("dest"));
    fs::create_symlink(path("outside"), path("dest") / "docs");
    // docs is a link in the destination before unpacking begins, so the entry name looks harmless
    // and only a look at the disk shows where it leads.
    ASSERT_TRUE(writeRawZip(path("a.zip"), {{"docs/sub/file.txt", "through the link"}}));
    platform::Error error;
    EXPECT_FALSE(ZippingHelper::unzipFile(path("a.zip"), path("dest"), nullptr, &error));
    EXPECT_EQ(error.code, ZippingHelper::kErrorRefusedEntry);
    // Even a sub folder made through the link would show here.
    EXPECT_TRUE(fs::is_empty(path("outside")));

    // A link where a file goes is replaced, never written through.
    writeTextFile(path("outside/target.txt"), "untouched");
    fs::create_symlink(path("outside/target.txt"), path("dest") / "file.txt");
    ASSERT_TRUE(writeRawZip(path("b.zip"), {{"file.txt", "new content"}}));
    ASSERT_TRUE(ZippingHelper::unzipFile(path("b.zip"), path("dest"), nullptr));
    EXPECT_EQ(readTextFile(path("outside/target.txt")), "untouched");
    EXPECT_FALSE(fs::is_symlink(path("dest") / "file.txt"));
    EXPECT_EQ(readTextFile(path("dest") / "file.txt"), "new content");
}

TEST_F(ZippingHelperTest, UnpackingStopsAtTheEntryAndByteBounds) {
    std::vector<RawZipEntry> many;
    for (int i = 0; i < 5; ++i) many.push_back({"f" + std::to_string(i), "x"});
    ASSERT_TRUE(writeRawZip(path("many.zip"), many));
    ZippingHelper::UnzipLimits limits;
    // Five entries against a bound of 4 are refused; against 5 they pass, so the bound is
    // inclusive.
    limits.maxEntries = 4;
    platform::Error error;
    EXPECT_FALSE(ZippingHelper::unzipFileWithLimits(path("many.zip"), path("d1"), limits, nullptr, &error));
    EXPECT_EQ(error.code, ZippingHelper::kErrorTooLarge);
    limits.maxEntries = 5;
    EXPECT_TRUE(ZippingHelper::unzipFileWithLimits(path("many.zip"), path("d2"), limits, nullptr));

    // A small archive that inflates past the byte bound (a compression bomb in little).
    ASSERT_TRUE(writeRawZip(path("bomb.zip"), {{"a", std::string(300000, 'a')}, {"b", std::string(300000, 'b')}}));
    // The two entries unpack to 600,000 bytes, so a file under 10,000 shows that the bound has to
    // apply to the inflated size.
    ASSERT_LT(fs::file_size(path("bomb.zip")), 10000u);
    // Either entry alone, at 300,000, stays under 500,000; only their sum goes past it. A bound of
    // exactly 600,000 lets both through.
    limits.maxTotalBytes = 500000;
    EXPECT_FALSE(ZippingHelper::unzipFileWithLimits(path("bomb.zip"), path("d3"), limits, nullptr, &error));
    EXPECT_EQ(error.code, ZippingHelper::kErrorTooLarge);
    limits.maxTotalBytes = 600000;
    EXPECT_TRUE(ZippingHelper::unzipFileWithLimits(path("bomb.zip"), path("d4"), limits, nullptr));
}

// An entry whose header declares `declaredSize` bytes while its deflated data
// holds `content`: a writer lying about the size.
bool addLyingEntry(const fs::path& archive, const std::string& name, const std::string& content,
                   uint64_t declaredSize) {
    std::string packed(compressBound(static_cast<uLong>(content.size())) + 64, '\0');
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    const bool deflated = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    // Returns before the archive is opened, so a failed deflate leaves an existing one as it was.
    if (!deflated) return false;
    // Adds to the directory of an existing archive; creating would throw away the entries already
    // in it.
    zipFile zip = zipOpen64(archive.c_str(), fs::exists(archive) ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE);
    if (!zip) return false;
    zip_fileinfo info{};
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size()));
    // Raw mode (the 1 before the last 0) makes minizip take the packed bytes as they are and
    // record the size and CRC given on closing. Only the size can be false: the CRC matches the
    // content, so the checksum cannot be what gives the entry away.
    const bool ok =
        zipOpenNewFileInZip2_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1, 0) ==
            ZIP_OK &&
        zipWriteInFileInZip(zip, packed.data(), static_cast<unsigned>(packed.size())) == ZIP_OK &&
        zipCloseFileInZipRaw64(zip, declaredSize, crc) == ZIP_OK;
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

TEST_F(ZippingHelperTest, ABombIsRefusedBeforeAnythingIsWritten) {
    // Three entries of 8 MiB of zeros in an archive of some 25 KB: each
    // packed about a thousand to one.
    const std::string zeros(8u << 20, '\0');
    ASSERT_TRUE(writeRawZip(path("bomb.zip"), {{"a.bin", zeros}, {"b.bin", zeros}, {"c.bin", zeros}}));
    // Three times 8 MiB is 25,165,824 bytes, so a file under 65,536 means a ratio above 384 to
    // one.
    ASSERT_LT(fs::file_size(path("bomb.zip")), 64u << 10);
    platform::Error error;
    EXPECT_FALSE(ZippingHelper::unzipFile(path("bomb.zip"), path("dest") / "inner", nullptr, &error));
    EXPECT_EQ(error.code, ZippingHelper::kErrorTooLarge);
    EXPECT_FALSE(fs::exists(path("dest")));

    // The same archive within a ratio that allows it unpacks.
    ZippingHelper::UnzipLimits generous;
    // Deflate reaches about 1032 to one at best, so a bound of 2000 leaves room for these entries.
    generous.maxCompressionRatio = 2000;
    EXPECT_TRUE(ZippingHelper::unzipFileWithLimits(path("bomb.zip"), path("allowed"), generous, nullptr));
    EXPECT_EQ(fs::file_size(path("allowed") / "c.bin"), zeros.size());

    // Declared sizes that do not fit on the disk (what must stay free made huge).
    ZippingHelper::UnzipLimits noRoom;
    noRoom.maxCompressionRatio = 2000;
    // 2^62 bytes is far more than a disk has free. The ratio is raised here too because both
    // bounds give the same error code, and the default ratio would refuse this archive whatever
    // the room.
    noRoom.keepFreeBytes = uint64_t{1} << 62;
    EXPECT_FALSE(ZippingHelper::unzipFileWithLimits(path("bomb.zip"), path("full"), noRoom, nullptr, &error));
    EXPECT_EQ(error.code, ZippingHelper::kErrorTooLarge);
    EXPECT_FALSE(fs::exists(path("full")));
}

TEST_F(ZippingHelperTest, AnEntryPastItsDeclaredSizeIsRefusedAndTheCallLeavesNothing) {
    // A good entry in a folder, then one that declares 1000 bytes and holds 5 MB.
    ASSERT_TRUE(writeRawZip(path("liar.zip"), {{"docs/first.txt", "kept only if all is well"}}));
    ASSERT_TRUE(addLyingEntry(path("liar.zip"), "docs/second.bin", std::string(5u << 20, 'x'), 1000));
    // Empty and honest about it; it places an entry after the lying one.
    ASSERT_TRUE(addLyingEntry(path("liar.zip"), "docs/third.bin", "", 0));

    // Into a new folder: the folder itself goes again.
    platform::Error error;
    EXPECT_FALSE(ZippingHelper::unzipFile(path("liar.zip"), path("new") / "dest", nullptr, &error));
    EXPECT_EQ(error.domain, ZippingHelper::kErrorDomain);
    EXPECT_FALSE(fs::exists(path("new")));

    // Into a folder that holds files already: they stay, nothing else does.
    writeTextFile(path("existing/mine.txt"), "mine");
    // docs did not exist here before the call, so it must go along with its files; treeOf would
    // list a leftover folder as docs/.
    EXPECT_FALSE(ZippingHelper::unzipFile(path("liar.zip"), path("existing"), nullptr, &error));
    EXPECT_EQ(treeOf(path("existing")), (std::map<std::string, std::string>{{"mine.txt", "mine"}}));
}

TEST_F(ZippingHelperTest, RefusedAndDamagedArchivesFail) {
    ASSERT_TRUE(writeRawZip(path("good.zip"), {{"data.bin", noiseOfSize(20000, 3)}}));
    struct Case {
        std::string file;
        long code;
    };
    // Both copies hold the same bytes as good.zip, which unpacks at the end, so the name alone
    // gets them refused. The file system must tell good.zip from good.ZIP.
    fs::copy_file(path("good.zip"), path("good.ZIP"));
    fs::copy_file(path("good.zip"), path("good.pages"));
    writeTextFile(path("noise.zip"), noiseOfSize(5000, 4));
    // One flipped byte in the entry's data: the checksum or the inflation fails.
    std::string damaged = readTextFile(path("good.zip"));
    // A local header takes 30 bytes and the name 8, so with no extra field the data begins at
    // offset 38 and byte 200 lies inside it. XOR with 0x55 changes any value.
    damaged[200] = static_cast<char>(damaged[200] ^ 0x55);
    writeTextFile(path("damaged.zip"), damaged);
    // The directory sits at the end of a zip, so the first 5000 bytes hold none of it.
    writeTextFile(path("truncated.zip"), readTextFile(path("good.zip")).substr(0, 5000));
    for (const Case& c : {Case{"good.ZIP", ZippingHelper::kErrorRefusedArchive},
                          Case{"good.pages", ZippingHelper::kErrorRefusedArchive},
                          Case{"noise.zip", ZippingHelper::kErrorDamagedArchive},
                          Case{"damaged.zip", ZippingHelper::kErrorDamagedArchive},
                          Case{"truncated.zip", ZippingHelper::kErrorDamagedArchive}}) {
        platform::Error error;
        EXPECT_FALSE(ZippingHelper::unzipFile(path(c.file), path("out-" + c.file), nullptr, &error)) << c.file;
        EXPECT_EQ(error.code, c.code) << c.file;
    }
    platform::Error error;
    EXPECT_FALSE(ZippingHelper::unzipFile(path("missing.zip"), path("out"), nullptr, &error));
    EXPECT_TRUE(ZippingHelper::unzipFile(path("good.zip"), path("out-good"), nullptr));
}

}  // namespace
}  // namespace kestrin::test
