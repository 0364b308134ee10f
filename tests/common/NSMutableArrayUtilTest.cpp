/*
 * Covers adding a value only when there is one, and reading or changing a vector of sections by
 * section and row. A place outside the arrays is reported by a null pointer or by false, and the
 * arrays stay as they were.
 */
#include "common/NSMutableArray+util.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Sections = std::vector<std::vector<std::string>>;

TEST(NSMutableArrayUtilTest, AddObjectIfNotNil) {
    std::vector<int> numbers;
    // The optional is unwrapped, so the vector receives the plain int.
    EXPECT_TRUE(util::addObjectIfNotNil(numbers, std::optional<int>(4)));
    EXPECT_FALSE(util::addObjectIfNotNil(numbers, std::optional<int>()));
    EXPECT_EQ(numbers, std::vector<int>{4});

    std::vector<std::shared_ptr<std::string>> objects;
    EXPECT_TRUE(util::addObjectIfNotNil(objects, std::make_shared<std::string>("a")));
    EXPECT_FALSE(util::addObjectIfNotNil(objects, std::shared_ptr<std::string>()));
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(*objects[0], "a");
}

TEST(NSMutableArrayUtilTest, ObjectAtIndexPath) {
    const Sections sections = {{"a", "b"}, {}, {"c"}};
    struct Case {
        size_t section;
        size_t row;
        const char* expected;  // null: outside the arrays
    };
    // The misses differ: row 2 is one past the end of a two-row section, section 1 exists but is
    // empty, and section 3 does not exist.
    const Case cases[] = {
        {0, 0, "a"}, {0, 1, "b"}, {2, 0, "c"}, {0, 2, nullptr}, {1, 0, nullptr}, {3, 0, nullptr},
    };
    for (const Case& c : cases) {
        const std::string* found = util::objectAtIndexPath(sections, c.section, c.row);
        if (c.expected) {
            ASSERT_NE(found, nullptr) << c.section << "," << c.row;
            EXPECT_EQ(*found, c.expected);
        } else {
            EXPECT_EQ(found, nullptr) << c.section << "," << c.row;
        }
    }
    EXPECT_EQ(util::objectAtIndexPath(Sections{}, 0, 0), nullptr);
}

TEST(NSMutableArrayUtilTest, ChangesAtIndexPaths) {
    Sections sections = {{"a", "b"}, {}, {"c"}};
    // Row 1 is the place the new element takes, so "b" moves to row 2.
    EXPECT_TRUE(util::insertObject(sections, std::string("x"), 0, 1));
    EXPECT_TRUE(util::insertObject(sections, std::string("y"), 1, 0));  // into an empty section
    EXPECT_TRUE(util::insertObject(sections, std::string("z"), 2, 1));  // one past the end
    EXPECT_EQ(sections, (Sections{{"a", "x", "b"}, {"y"}, {"c", "z"}}));

    EXPECT_TRUE(util::replaceObjectAtIndexPath(sections, 2, 0, std::string("C")));
    // The rows behind the removed one move up, so "x" is now row 0.
    EXPECT_TRUE(util::removeObjectAtIndexPath(sections, 0, 0));
    EXPECT_EQ(sections, (Sections{{"x", "b"}, {"y"}, {"C", "z"}}));
}

TEST(NSMutableArrayUtilTest, IndexesOutsideTheArraysChangeNothing) {
    Sections sections = {{"a"}, {}};
    const Sections before = sections;
    // Insertion allows a row equal to the section's size, here 1, but not 2. Replacing and
    // removing need an existing element, so for them row 1 is already outside.
    EXPECT_FALSE(util::insertObject(sections, std::string("x"), 0, 2));
    // Insertion does not create sections: with two of them, section 2 is refused.
    EXPECT_FALSE(util::insertObject(sections, std::string("x"), 2, 0));
    EXPECT_FALSE(util::replaceObjectAtIndexPath(sections, 0, 1, std::string("x")));
    EXPECT_FALSE(util::replaceObjectAtIndexPath(sections, 1, 0, std::string("x")));
    EXPECT_FALSE(util::removeObjectAtIndexPath(sections, 1, 0));
    EXPECT_FALSE(util::removeObjectAtIndexPath(sections, 5, 5));
    EXPECT_EQ(sections, before);

    Sections empty;
    EXPECT_FALSE(util::insertObject(empty, std::string("x"), 0, 0));
    EXPECT_FALSE(util::removeObjectAtIndexPath(empty, 0, 0));
    EXPECT_TRUE(empty.empty());
}

}  // namespace
