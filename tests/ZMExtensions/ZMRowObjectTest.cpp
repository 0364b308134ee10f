/*
 * Checks the plain objects that describe a table: rows, the sections that hold them, the tabs that
 * hold sections, and a page that pairs a title with a controller. The tests build them through the
 * init functions and read the fields back, so they fix what is set, what stays absent and which
 * objects are shared instead of copied. Row identity gets most care, because table cells compare
 * rowId to decide whether a row is new to them. Images are looked up in the main bundle, which one
 * test points at a temporary folder.
 */
#include "ZMExtensions/ZMRowObject.h"

#include <any>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZMExtensions/ZMSectionObject.h"
#include "ZMExtensions/ZMTabSectionObject.h"
#include "ZMExtensions/ZMTableViewPageTabInfo.h"
#include "platform/graphics/UIImage.h"
#include "tests/ZMExtensions/ZMTestSupport.h"

namespace {

using zm::ZMRowObject;
using zm::ZMSectionObject;
using zm::ZMTabSectionObject;

// insert() reports false in second for a value already in the set, so the first repeated id stops
// the test and prints itself.
TEST(ZMRowObjectTest, EveryRowHasItsOwnIdentity) {
    std::set<std::string> ids;
    for (int i = 0; i < 5000; ++i) {
        const ZMRowObject row;
        ASSERT_GE(row.rowId.size(), 6u);
        ASSERT_EQ(row.rowId.find_first_not_of("0123456789abcdef"), std::string::npos) << row.rowId;
        ASSERT_TRUE(ids.insert(row.rowId).second) << row.rowId;
    }
}

TEST(ZMRowObjectTest, DefaultsAreAbsent) {
    const ZMRowObject row;
    EXPECT_FALSE(row.title);
    EXPECT_FALSE(row.subtitle);
    EXPECT_FALSE(row.image);
    // This asks whether a value is present, not whether it is zero. The difference matters,
    // because a cell keeps its old progress when the row has none.
    EXPECT_FALSE(row.progressPct);
    EXPECT_FALSE(row.cellIdentifier);
    EXPECT_FALSE(row.cellDisclosureIndicator);
    EXPECT_FALSE(row.selectionBlock);
    EXPECT_FALSE(row.cellDisplayBlock);
    EXPECT_FALSE(row.associatedObject.has_value());
    EXPECT_FALSE(row.tag);
    EXPECT_FALSE(row.multipleTitle);
    EXPECT_FALSE(row.currentIndex);
    EXPECT_FALSE(row.segmentedChangedBlock);
}

TEST(ZMRowObjectTest, InitialisersSetWhatTheyName) {
    int selected = 0;
    // Counts its calls in a local, so the test can see that the stored block is the one passed in.
    const auto select = [&selected](const platform::NSIndexPath&) { ++selected; };

    const auto titled = ZMRowObject::initWithTitle("Title");
    EXPECT_EQ(titled->title, "Title");
    EXPECT_FALSE(titled->selectionBlock);

    const auto selectable = ZMRowObject::initWithTitleSelectionBlock("Open", select);
    EXPECT_EQ(selectable->title, "Open");
    ASSERT_TRUE(selectable->selectionBlock);
    selectable->selectionBlock({0, 1});
    EXPECT_EQ(selected, 1);

    const auto two = ZMRowObject::initWithTitleSubtitleSelectionBlock("Main", "Second", select);
    EXPECT_EQ(two->title, "Main");
    EXPECT_EQ(two->subtitle, "Second");
    EXPECT_TRUE(two->selectionBlock);
    // Rows that share a block still get different ids.
    EXPECT_NE(two->rowId, selectable->rowId);
}

TEST(ZMRowObjectTest, ImagesComeFromTheMainBundleWhenThere) {
    zm::test::TempFolder resources;
    zm::test::writeFile(resources.path() / "icon.png", zm::test::pngHeader(20, 10));
    // Declared after the folder, so it is destroyed first and the main bundle does not point at a
    // deleted folder.
    zm::test::MainBundleOverride bundle(resources.path());

    // The name is given without its extension, and the lookup finds icon.png.
    const auto found = ZMRowObject::initWithTitleImageNameSelectionBlock("With", "icon", [](const auto&) {});
    ASSERT_TRUE(found->image);
    EXPECT_EQ(found->image->size(), (platform::CGSize{20, 10}));

    // A picture that cannot be found leaves only the image empty; the title and the block are set
    // all the same.
    const auto missing = ZMRowObject::initWithTitleImageNameSelectionBlock("Without", "nope", [](const auto&) {});
    EXPECT_EQ(missing->title, "Without");
    EXPECT_TRUE(missing->selectionBlock);
    EXPECT_FALSE(missing->image);

    EXPECT_TRUE(ZMSectionObject::initWithTitleImageName("Section", "icon")->image);
    EXPECT_FALSE(ZMSectionObject::initWithTitleImageName("Section", "nope")->image);
}

TEST(ZMRowObjectTest, RowsForObjectsKeepOrderAndIdentifier) {
    EXPECT_TRUE(ZMRowObject::rowObjects({}, "Item").empty());
    // Three different types go in, and any_cast throws if the stored type is not the one asked
    // for, so each object must arrive as it was given.
    const auto rows = ZMRowObject::rowObjects({std::any(1), std::any(std::string("two")), std::any(3.0)}, "Item");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(std::any_cast<int>(rows[0]->associatedObject), 1);
    EXPECT_EQ(std::any_cast<std::string>(rows[1]->associatedObject), "two");
    EXPECT_EQ(std::any_cast<double>(rows[2]->associatedObject), 3.0);
    std::set<std::string> ids;
    for (const auto& row : rows) {
        // Rows of one list share the cell identifier but not the rowId, since the identifier picks
        // the kind of cell and the id tells the rows apart.
        EXPECT_EQ(row->cellIdentifier, "Item");
        ids.insert(row->rowId);
    }
    EXPECT_EQ(ids.size(), 3u);
}

TEST(ZMSectionObjectTest, SectionsAndTabsHoldTheGivenObjects) {
    const auto a = ZMRowObject::initWithTitle("a");
    const auto b = ZMRowObject::initWithTitle("b");
    const auto section = ZMSectionObject::initWithTitleContent("Letters", {a, b});
    EXPECT_EQ(section->title, "Letters");
    ASSERT_EQ(section->content.size(), 2u);
    EXPECT_EQ(section->content[0], a);  // the very objects, in order
    EXPECT_EQ(section->content[1], b);
    // The section holds pointers, so a change to the row shows through it without building the
    // section again.
    a->title = "changed";
    EXPECT_EQ(section->content[0]->title, "changed");

    const auto untitled = ZMSectionObject::initWithContent({b});
    EXPECT_FALSE(untitled->title);
    EXPECT_TRUE(ZMSectionObject().content.empty());

    const auto emptyTab = ZMTabSectionObject::initWithTitleContent("Tab");
    EXPECT_EQ(emptyTab->title, "Tab");
    EXPECT_TRUE(emptyTab->content.empty());

    // An empty row list still makes one untitled section, so content has size 1. The tab above,
    // given no sections, has size 0.
    const auto single = ZMTabSectionObject::initWithTitleSingleSectionContent("One", {});
    ASSERT_EQ(single->content.size(), 1u);
    EXPECT_FALSE(single->content[0]->title);
    EXPECT_TRUE(single->content[0]->content.empty());

    const auto tabs = ZMTabSectionObject::initWithTitleContent("Two", {section, untitled});
    ASSERT_EQ(tabs->content.size(), 2u);
    EXPECT_EQ(tabs->content[1], untitled);

    auto controller = std::make_shared<platform::UIViewController>();
    const auto page = zm::ZMTableViewPageTabInfo::initWithTitleController("Page", controller);
    EXPECT_EQ(page->title, "Page");
    EXPECT_EQ(page->controller, controller);
}

}  // namespace
