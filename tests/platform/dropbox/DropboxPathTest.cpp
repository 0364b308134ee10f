/*
 * Checks which texts parse into a path, and that a parsed path keeps its spelling while equality
 * and containment ignore case.
 */
#include "platform/dropbox/DropboxPath.h"

#include <gtest/gtest.h>

namespace {

using platform::DropboxPath;

TEST(DropboxPathTest, AcceptsOnlyAbsolutePathsWithoutEmptyOrDotComponents) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"/", true},
        {"/RootUserDocument", true},
        {"/a/b c/d.plist", true},
        {"", false},
        {"relative", false},
        {"/a/", false},
        {"//a", false},
        {"/a//b", false},
        {"/a/./b", false},
        {"/a/../b", false},
        {"/..", false},
    };
    // The text is added to the message because all rows fail on the same line.
    for (const auto& c : cases) EXPECT_EQ(DropboxPath::fromString(c.text).has_value(), c.valid) << c.text;
}

TEST(DropboxPathTest, ComparesWithoutCaseAndKnowsItsParentsAndChildren) {
    const auto mixed = *DropboxPath::fromString("/RootUserDocument/c_AB12/item-info.plist");
    EXPECT_EQ(mixed.key(), "/rootuserdocument/c_ab12/item-info.plist");
    EXPECT_EQ(mixed, *DropboxPath::fromString("/rootuserdocument/C_ab12/ITEM-INFO.plist"));
    EXPECT_EQ(mixed.name(), "item-info.plist");
    // The parent keeps the original case; only key() is lowered.
    EXPECT_EQ(mixed.parent().stringValue(), "/RootUserDocument/c_AB12");
    EXPECT_TRUE(DropboxPath::fromString("/a")->parent().isRoot());
    // Joining at the root must not double the slash.
    EXPECT_EQ(DropboxPath::root().childPath("x").stringValue(), "/x");

    const auto folder = *DropboxPath::fromString("/RootUserDocument/c_ab12");
    EXPECT_TRUE(folder.contains(mixed));
    EXPECT_TRUE(folder.contains(folder));
    // "c_ab123" begins with "c_ab12" but is a sibling, so containment has to end at a component
    // boundary.
    EXPECT_FALSE(folder.contains(*DropboxPath::fromString("/RootUserDocument/c_ab123")));
    EXPECT_FALSE(mixed.contains(folder));
    EXPECT_TRUE(DropboxPath::root().contains(folder));
}

}  // namespace
