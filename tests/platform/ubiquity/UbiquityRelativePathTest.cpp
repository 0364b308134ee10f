/*
 * Checks which relative paths UbiquityRelativePath accepts and how it maps between them and places
 * on disk. The first test looks at the text of a path alone, through normalised; the second needs
 * real folders and links, as resolve has to refuse paths that leave the container through a link.
 */
#include "platform/ubiquity/UbiquityRelativePath.h"

#include <gtest/gtest.h>

#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using platform::UbiquityRelativePath;

TEST(UbiquityRelativePathTest, OnlyPlainPathsInsideTheContainerPass) {
    struct Case {
        std::string path;
        bool passes;
    };
    // The string with a null byte is given its length, 13, because the constructor without one
    // would stop at the null and yield the harmless "Documents/a".
    const std::vector<Case> cases = {
        {"RootUserDocument/c_A/i_B/file", true},
        {"iCloudKeys/DEVICE.plist", true},
        {"Documents/backup 2020.vqbd", true},
        {"", false},
        {"/etc/passwd", false},
        {"../outside", false},
        {"RootUserDocument/../../outside", false},
        {"RootUserDocument/./file", false},
        {"RootUserDocument//file", false},
        {"RootUserDocument/", false},
        {"RootUserDocument/.file.versions/1.conflict", false},
        {"Documents/.hidden", false},
        {"Documents/file.tmp-0123456789ab", false},
        {std::string("Documents/a\0b", 13), false},
        {"Documents/line\nbreak", false},
        {"Documents/" + std::string(256, 'x'), false},
        {std::string(UbiquityRelativePath::kMaxPathBytes + 1, 'x'), false},
        {[] {
             std::string deep;
             // The bound is inclusive, so the path has kMaxDepth + 1 components, one too many; a
             // limit of 2 would give "d/d/d".
             for (size_t i = 0; i <= UbiquityRelativePath::kMaxDepth; ++i) deep += (deep.empty() ? "" : "/") + std::string("d");
             return deep;
         }(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Only acceptance is compared, not the text that normalised returns.
        EXPECT_EQ(UbiquityRelativePath::normalised(c.path).has_value(), c.passes);
    }
}

class UbiquityRelativePathOnDiskTest : public TestDevice {};

TEST_F(UbiquityRelativePathOnDiskTest, PathsAreMappedByComponentsAndLinksOutOfTheContainerAreRefused) {
    const fs::path container = root() / "container";
    const fs::path outside = root() / "outside";
    fs::create_directories(container / "Documents");
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, container / "Documents" / "link");
    fs::create_symlink(outside / "file", container / "Documents" / "filelink");

    // The file need not exist: a path for something yet to be created resolves as well.
    EXPECT_EQ(UbiquityRelativePath::resolve(container, "Documents/new"), container / "Documents" / "new");
    EXPECT_FALSE(UbiquityRelativePath::resolve(container, "Documents/link/evil"));
    // Here the link is the last component, and its target was never created, so a dangling link is
    // refused too.
    EXPECT_FALSE(UbiquityRelativePath::resolve(container, "Documents/filelink"));
    EXPECT_FALSE(UbiquityRelativePath::resolve(container, "../outside/file"));

    EXPECT_EQ(UbiquityRelativePath::relativeTo(container, container / "Documents" / "a"), "Documents/a");
    // A trailing separator on the container and a "." component in the path do not change the
    // result.
    EXPECT_EQ(UbiquityRelativePath::relativeTo(container / "", container / "Documents/./a"), "Documents/a");
    // "container-other" begins with the text "container" but is another folder, which a comparison
    // of plain string prefixes would miss.
    EXPECT_FALSE(UbiquityRelativePath::relativeTo(container, root() / "container-other" / "a"));
    EXPECT_FALSE(UbiquityRelativePath::relativeTo(container, container / ".." / "outside"));
    EXPECT_FALSE(UbiquityRelativePath::relativeTo(container, container));
}

}  // namespace
}  // namespace kestrin::test
