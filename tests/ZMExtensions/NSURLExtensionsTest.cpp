/*
 * Checks the helpers that turn byte counts into text, reduce an address to its path, and count and
 * measure what lies in a folder. The folder tests work on a small real tree in a temporary folder,
 * rebuilt for each test, with a hidden file and two symbolic links as the hard cases. Missing
 * items are expected to give zero or false rather than an error.
 */
#include "ZMExtensions/NSURL+Extensions.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ZMExtensions/ZMTestSupport.h"

namespace {

namespace fs = std::filesystem;
using zm::test::TempFolder;
using zm::test::writeFile;

// A value moves to the next unit once it reaches 1023, so 1022 stays in bytes and 1023 becomes
// 1023 / 1024 = 0.9990234375 KB. GB is the largest unit, hence 5120.0 GB. INT64_MAX rounds up to
// 2^63 as a double, and 2^63 / 2^30 is 8589934592. Negative counts are never scaled.
TEST(FormatSizeTest, ScalesAtTheThresholds) {
    struct Case {
        int64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {512, "512 bytes"},
        {1022, "1022 bytes"},
        {-5, "-5 bytes"},
        {1023, "0.9990234375 KB"},
        {1024, "1.0 KB"},
        {1500, "1.46484375 KB"},
        {1536, "1.5 KB"},
        {1047552, "0.9990234375 MB"},  // 1023 KB: the threshold is 1023, not 1024
        {1048575, "0.999999046325684 MB"},
        {1048576, "1.0 MB"},
        {1072693248, "0.9990234375 GB"},
        {1073741824, "1.0 GB"},
        {5LL * 1024 * 1024 * 1024 * 1024, "5120.0 GB"},
        {INT64_MAX, "8589934592.0 GB"},
    };
    for (const auto& c : cases) EXPECT_EQ(zm::formatSize(c.bytes), c.text) << c.bytes;
}

// Scheme, host, query and fragment are dropped and percent escapes decoded. Text that is already a
// path passes unchanged, an address without a path gives an empty one, and an invalid escape such
// as %zz stays as written.
TEST(FileNSURLTest, KeepsOnlyThePath) {
    struct Case {
        const char* url;
        const char* path;
    } cases[] = {
        {"file:///tmp/a%20b.txt", "/tmp/a b.txt"},
        {"file://localhost/var/x?query=1#frag", "/var/x"},
        {"https://example.com/dir/file.pdf?x=y", "/dir/file.pdf"},
        {"/already/a/path", "/already/a/path"},
        {"relative/path", "relative/path"},
        {"file:/single/slash", "/single/slash"},
        {"https://example.com", ""},
        {"file:///bad%zzescape", "/bad%zzescape"},
    };
    for (const auto& c : cases) EXPECT_EQ(zm::fileNSURL(c.url), fs::path(c.path)) << c.url;
}

// root/
//   a.txt            100 bytes
//   .hidden           50 bytes (not counted)
//   sub/
//     b.txt           10 bytes
//     c.txt           10 bytes
//     up -> ../      a link back to the root: counted as one entry, never followed
//     gone -> nowhere  a dangling link
class FileTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = folder_.path() / "root";
        writeFile(root_ / "a.txt", std::string(100, 'a'));
        writeFile(root_ / ".hidden", std::string(50, 'h'));
        writeFile(root_ / "sub" / "b.txt", std::string(10, 'b'));
        writeFile(root_ / "sub" / "c.txt", std::string(10, 'c'));
        // A link's target is relative to the folder that holds the link, so ".." in sub means
        // root. Following it would make a walk go round forever.
        fs::create_directory_symlink("..", root_ / "sub" / "up");
        fs::create_symlink("nowhere", root_ / "sub" / "gone");
    }

    // Owns the files on disk; root_ is only a path into it.
    TempFolder folder_;
    fs::path root_;
};

// The size is 100 + 10 + 10 for the files plus 2 for the link "..", which is 122; the dangling
// link adds nothing.
TEST_F(FileTreeTest, CountsAndSizesWithoutFollowingLinks) {
    // a.txt, sub, and in sub b.txt, c.txt, up and gone.
    EXPECT_EQ(zm::filesCount(root_), 6);
    // The files plus the two links' own sizes (the lengths of their targets).
    EXPECT_EQ(zm::sizeInBytes(root_), 100 + 10 + 10 + static_cast<int64_t>(std::string("..").size()));
    EXPECT_EQ(zm::readableSize(root_), "122 bytes");

    // Lists direct children only, without the hidden file, and the test relies on this order.
    const auto entries = zm::contentOfDirectory(root_);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], root_ / "a.txt");
    EXPECT_EQ(entries[1], root_ / "sub");

    // Existence looks through a link to its target, so the dangling one does not exist. The
    // directory check looks at the link itself, which is why counting inside it gives 0.
    EXPECT_TRUE(zm::fileExist(root_ / "sub" / "up"));
    EXPECT_FALSE(zm::isDirectory(root_ / "sub" / "up"));  // a link to a directory is no directory
    EXPECT_EQ(zm::filesCount(root_ / "sub" / "up"), 0);
    EXPECT_FALSE(zm::fileExist(root_ / "sub" / "gone"));
    EXPECT_EQ(zm::sizeInBytes(root_ / "sub" / "gone"), 0);
}

// A hidden file is left out of its folder's totals but answers normally when asked for directly,
// here with 50 bytes. For sub, the size of 22 is two files of 10 and the link's 2.
TEST_F(FileTreeTest, PlainFilesEmptyFoldersAndMissingItems) {
    struct Case {
        fs::path url;
        bool exists;
        bool directory;
        int64_t count;
        size_t entries;
        int64_t size;
    };
    fs::create_directory(folder_.path() / "empty");
    const Case cases[] = {
        {root_ / "a.txt", true, false, 0, 0, 100},
        {root_ / ".hidden", true, false, 0, 0, 50},
        {folder_.path() / "empty", true, true, 0, 0, 0},
        {root_ / "sub", true, true, 4, 4, 22},
        {folder_.path() / "missing", false, false, 0, 0, 0},
        {fs::path(), false, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zm::fileExist(c.url), c.exists) << c.url;
        EXPECT_EQ(zm::isDirectory(c.url), c.directory) << c.url;
        EXPECT_EQ(zm::filesCount(c.url), c.count) << c.url;
        EXPECT_EQ(zm::contentOfDirectory(c.url).size(), c.entries) << c.url;
        EXPECT_EQ(zm::sizeInBytes(c.url), c.size) << c.url;
    }
    EXPECT_EQ(zm::readableSize(folder_.path() / "missing"), "0 bytes");
}

// The 200 nested folders and the leaf make 201, as the starting folder does not count itself.
// Folders add no size, so only the leaf's 3 bytes remain.
TEST_F(FileTreeTest, ADeepTreeIsWalkedWithoutRecursion) {
    fs::path deep = folder_.path() / "deep";
    for (int i = 0; i < 200; ++i) deep /= "d";
    writeFile(deep / "leaf", "xyz");
    EXPECT_EQ(zm::filesCount(folder_.path() / "deep"), 201);
    EXPECT_EQ(zm::sizeInBytes(folder_.path() / "deep"), 3);
}

}  // namespace
