/*
 * Pins down how paths are taken apart and put together as plain text, without touching the file
 * system. One table runs four functions over the same paths, so their answers for a path can be
 * compared side by side. A second test covers splitting into components and the two ways of
 * appending, including the cases where no sensible path results.
 */
#include "ZMExtensions/String+Path.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(StringPathTest, ComponentsAndExtensions) {
    // Trailing slashes are ignored when the last name is sought, and repeated ones collapse in the
    // shortened paths. A leading dot belongs to the name, so ".hidden" has no extension. Just the
    // last dot and what follows it are removed: "scratch..tiff" becomes "scratch.".
    struct Case {
        const char* path;
        const char* last;
        const char* extension;
        const char* withoutLast;
        const char* withoutExtension;
    } cases[] = {
        {"/tmp/scratch.tiff", "scratch.tiff", "tiff", "/tmp", "/tmp/scratch"},
        {"/tmp/scratch", "scratch", "", "/tmp", "/tmp/scratch"},
        {"/tmp/", "tmp", "", "/", "/tmp"},
        {"scratch///", "scratch", "", "", "scratch"},
        {"/", "/", "", "/", "/"},
        {"", "", "", "", ""},
        {"scratch.tiff", "scratch.tiff", "tiff", "", "scratch"},
        {".scratch.tiff", ".scratch.tiff", "tiff", "", ".scratch"},
        {"/tmp/.hidden", ".hidden", "", "/tmp", "/tmp/.hidden"},
        {"/scratch..tiff", "scratch..tiff", "tiff", "/", "/scratch."},
        {"/a.b/c", "c", "", "/a.b", "/a.b/c"},
        {"//tmp//lock/", "lock", "", "/tmp", "/tmp/lock"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zm::lastPathComponent(c.path), c.last) << c.path;
        EXPECT_EQ(zm::pathExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(zm::stringByDeletingLastPathComponent(c.path), c.withoutLast) << c.path;
        EXPECT_EQ(zm::stringByDeletingPathExtension(c.path), c.withoutExtension) << c.path;
    }
}

TEST(StringPathTest, SplitsAndJoins) {
    using List = std::vector<std::string>;
    EXPECT_EQ(zm::pathComponents("tmp/scratch"), (List{"tmp", "scratch"}));
    EXPECT_EQ(zm::pathComponents("/tmp/scratch"), (List{"/", "tmp", "scratch"}));
    // A trailing slash is reported as a component of its own, while the doubled slash in the
    // middle adds nothing.
    EXPECT_EQ(zm::pathComponents("/tmp//scratch/"), (List{"/", "tmp", "scratch", "/"}));
    EXPECT_EQ(zm::pathComponents("/"), (List{"/"}));
    EXPECT_EQ(zm::pathComponents(""), List{});

    // The join has exactly one slash whether or not the first part ends in one, and an empty part
    // on either side adds none.
    EXPECT_EQ(zm::stringByAppendingPathComponent("/tmp", "scratch.tiff"), "/tmp/scratch.tiff");
    EXPECT_EQ(zm::stringByAppendingPathComponent("/tmp/", "scratch.tiff"), "/tmp/scratch.tiff");
    EXPECT_EQ(zm::stringByAppendingPathComponent("/", "scratch.tiff"), "/scratch.tiff");
    EXPECT_EQ(zm::stringByAppendingPathComponent("", "scratch.tiff"), "scratch.tiff");
    EXPECT_EQ(zm::stringByAppendingPathComponent("/tmp", ""), "/tmp");

    EXPECT_EQ(zm::stringByAppendingPathExtension("/tmp/scratch.old", "tiff"), "/tmp/scratch.old.tiff");
    EXPECT_EQ(zm::stringByAppendingPathExtension("/tmp/scratch.", "tiff"), "/tmp/scratch..tiff");
    EXPECT_EQ(zm::stringByAppendingPathExtension("/tmp/", "tiff"), "/tmp.tiff");
    EXPECT_EQ(zm::stringByAppendingPathExtension("scratch", "tiff"), "scratch.tiff");
    // An extension needs a name to attach to and may not contain a slash; otherwise the answer is
    // nullopt rather than an unchanged path.
    EXPECT_EQ(zm::stringByAppendingPathExtension("", "tiff"), std::nullopt);
    EXPECT_EQ(zm::stringByAppendingPathExtension("/", "tiff"), std::nullopt);
    EXPECT_EQ(zm::stringByAppendingPathExtension("/tmp/a", "/tiff"), std::nullopt);
}

}  // namespace
