// The template pickers: the sets, the search with its two sections, the
// choice that opens the editor, and the export of a template's description.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "items/templates/ITEM+previewIC.h"
#include "items/templates/PreviewFactory.h"
#include "platform/foundation/PropertyList.h"
#include "platform/uikit/UISearchController.h"
#include "store/ITEM.h"
#include "store/NSURL+file_structure.h"
#include "tests/ui/edit/NewItemMenuFixture.h"
#include "ui/edit/PreviewSetViewController.h"
#include "ui/edit/PreviewViewController.h"

namespace kestrin::test {
namespace {

// Used to find the template and also compared with the first eight characters of the editor's
// template ID, so it must stay eight characters long.
constexpr const char* kCreditCardPrefix = "61C518DA";

// Adds to the menu fixture the ways into the template screens and readable titles for comparing
// their content.
class TemplatePickersTest : public NewItemMenuTest {
protected:
    // Keeps the order given, and a template without a title becomes "", so positions and counts
    // still match the section.
    static std::vector<std::string> titles(const PreviewViewController::Templates& templates) {
        std::vector<std::string> out;
        for (const auto& item : templates) out.push_back(previewIC::title(*item).value_or(""));
        return out;
    }
    // Returns the first available template whose ID begins with the prefix, or null. rfind() from
    // position 0 matches only at the start, and a template without an ID reads as "" and is passed
    // over.
    static std::shared_ptr<ITEM> templateStartingWith(const std::string& prefix) {
        for (const auto& item : PreviewFactory::sharedInstance()->previewAvailableForUser())
            if (item->ITEM_ID().value_or("").rfind(prefix, 0) == 0) return item;
        return nullptr;
    }
    // Leaves the menu open with the list on top of its stack. The result is null if the row led
    // elsewhere, so callers check it.
    std::shared_ptr<PreviewSetViewController> openSets() {
        openMenu();
        selectRow(0, 1);
        return std::dynamic_pointer_cast<PreviewSetViewController>(navigation->topViewController());
    }
};

TEST_F(TemplatePickersTest, TheSetsInTheirThreeGroups) {
    auto sets = openSets();
    ASSERT_TRUE(sets);
    EXPECT_EQ(sets->title(), "Templates");
    auto table = sets->tableView();
    std::vector<std::string> headers;
    // Asks the controller directly, as the table would ask its data source, so the result does not
    // depend on which headers are laid out.
    for (long s = 0; s < sets->numberOfSectionsInTableView(*table); ++s)
        headers.push_back(sets->tableViewTitleForHeaderInSection(*table, s).value_or(""));
    EXPECT_EQ(headers, (std::vector<std::string>{"Username / Password", "Wallet & Admin", "All Purpose Templates"}));
    writeEditPicture("template-sets.png");
    // A set opens its templates, one section per template section.
    sets->tableViewDidSelectRowAtIndexPath(*table, platform::NSIndexPath::indexPathForRow(0, 0));
    settle(1);
    auto templates = std::dynamic_pointer_cast<PreviewViewController>(navigation->topViewController());
    ASSERT_TRUE(templates);
    EXPECT_FALSE(templates->allowSearch());
    EXPECT_FALSE(templates->sectionData().empty());
    // Titles and data are parallel lists: one index must name the same section in both.
    EXPECT_EQ(templates->sectionData().size(), templates->sectionTitle().size());
    // How many sections the set has depends on the templates, so the header rule is checked only
    // when there is just one.
    if (templates->sectionData().size() == 1) {
        EXPECT_FALSE(templates->tableViewTitleForHeaderInSection(*templates->tableView(), 0)) << "one section, no header";
    }
}

TEST_F(TemplatePickersTest, SearchGivesBestAndOtherSuggestions) {
    struct Case {
        std::string text;
        std::vector<std::string> sections;
        std::vector<std::vector<std::string>> titles;
    };
    // Note and Web Login are offered even when they don't match. For "web", Web Login moves up to
    // the best group and must not appear twice. "zzzz" matches nothing, so the best group
    // disappears instead of staying empty, and an empty text gives no sections at all. The titles
    // are written in alphabetical order because the results are sorted before comparing.
    const std::vector<Case> cases = {
        {"", {}, {}},
        {"card", {"Best Suggestions", "Other Suggestions"}, {{"Credit Card", "Identity Card"}, {"Note", "Web Login"}}},
        {"CARD", {"Best Suggestions", "Other Suggestions"}, {{"Credit Card", "Identity Card"}, {"Note", "Web Login"}}},
        {"web", {"Best Suggestions", "Other Suggestions"}, {{"Web Login"}, {"Note"}}},
        {"zzzz", {"Other Suggestions"}, {{"Note", "Web Login"}}},
    };
    openMenu();
    // Starting to type in the menu's search bar opens the search screen, so the delegate method is
    // called here in place of a tap.
    menu->searchBarShouldBeginEditing(*menu->searchBar());
    settle(1);
    auto search = std::dynamic_pointer_cast<PreviewViewController>(navigation->topViewController());
    ASSERT_TRUE(search);
    for (const auto& c : cases) {
        // Names the search text in any failure of this round.
        SCOPED_TRACE(c.text);
        search->refreshDataWithSearchText(c.text);
        EXPECT_EQ(search->sectionTitle(), c.sections);
        std::vector<std::vector<std::string>> got;
        // Templates of equal section and order come in the store's order: compared as sets.
        for (const auto& section : search->sectionData()) {
            got.push_back(titles(section));
            std::sort(got.back().begin(), got.back().end());
        }
        EXPECT_EQ(got, c.titles);
        // Section 0 is asked for even when the empty text gives no sections; the controller must
        // then answer with no title.
        const bool headers = search->tableViewTitleForHeaderInSection(*search->tableView(), 0).has_value();
        EXPECT_EQ(headers, c.sections.size() >= 2) << "a single section has no header";
    }
    search->refreshDataWithSearchText("card");
    settle(1);
    writeEditPicture("template-search.png");
    // Choosing a result opens the editor on it with the menu's category.
    search->refreshDataWithSearchText("credit");
    // The first row of the first section has to be the best match, which for "credit" is the
    // Credit Card template.
    search->tableViewDidSelectRowAtIndexPath(*search->tableView(), platform::NSIndexPath::indexPathForRow(0, 0));
    settle(1);
    auto editor = std::dynamic_pointer_cast<ItemEditTableViewController>(navigation->topViewController());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->templaceIC());
    // substr(0, 8) also accepts a shorter or empty ID, so a missing one fails the comparison
    // without throwing.
    EXPECT_EQ(editor->templaceIC()->itemID().value_or("").substr(0, 8), kCreditCardPrefix);
    EXPECT_FALSE(editor->isSwiftMode());
    ASSERT_TRUE(editor->creationContext().catIC);
}

TEST_F(TemplatePickersTest, AResultOfTheSetListSearchGoesOnTheListsStack) {
    auto sets = openSets();
    ASSERT_TRUE(sets);
    auto results = sets->searchResults();
    ASSERT_TRUE(results);
    // Loads the results screen's view, which nothing has shown yet, before its data is refreshed.
    results->view();
    results->refreshDataWithSearchText("passport");
    // Two sections mean that section 0 is the best group, so the row chosen below is a real match
    // and not a general suggestion.
    ASSERT_EQ(results->sectionData().size(), 2u);
    results->tableViewDidSelectRowAtIndexPath(*results->tableView(), platform::NSIndexPath::indexPathForRow(0, 0));
    settle(1);
    // Looks at the stack of the list's own navigation controller: the editor must land there
    // although the choice was made in the separate results screen.
    auto editor = std::dynamic_pointer_cast<ItemEditTableViewController>(navigation->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(previewIC::title(*editor->templaceIC()->dbItem()).value_or(""), "Passport");
}

// The export writes the template's form and its card's structure; the
// golden file holds what a template designer reads.
TEST_F(TemplatePickersTest, TheExportMatchesItsGoldenFile) {
    auto item = templateStartingWith(kCreditCardPrefix);
    ASSERT_TRUE(item);
    auto list = std::make_shared<PreviewViewController>();
    list->setConfigMode(true);
    const auto message = list->exportPreview(item);
    ASSERT_TRUE(message);
    const auto url = PreviewViewController::exportURLForTemplateID(*item->ITEM_ID());
    ASSERT_TRUE(url);
    EXPECT_EQ(*message, "Preview file Generated at : " + url->string());
    ASSERT_TRUE(std::filesystem::exists(*url));
    EXPECT_EQ(url->filename(), "preview-info.plist");
    // The folder bears the full template ID, so exports of different templates don't overwrite
    // each other.
    EXPECT_EQ(url->parent_path().filename(), *item->ITEM_ID());
    auto written = platform::PropertyList::readFile(*url);
    ASSERT_TRUE(written && written->dictionary());
    // The card's structure is what a designer compares; the rest is the item's form.
    const auto& structure = (*written)["xibStructure"];
    ASSERT_TRUE(structure.array());
    // Writes the structure alone back to XML, so it can be compared with the golden file as text,
    // byte for byte.
    const auto bytes = platform::PropertyList::write(structure, platform::PropertyList::Format::XML);
    const std::string actual(bytes.begin(), bytes.end());
    const auto golden = testFixturesFolder() / "ui-edit" / "preview-info-credit-card.xibStructure.plist";
    // A golden file that can't be opened reads as empty text. The comparison then fails, and the
    // actual structure is written out below.
    std::ifstream in(golden);
    std::stringstream expected;
    expected << in.rdbuf();
    // A changed structure is written beside the build for review.
    if (expected.str() != actual)
        std::ofstream(screenshotsFolder() / "preview-info-credit-card.xibStructure.actual.plist") << actual;
    EXPECT_EQ(actual, expected.str()) << "golden " << golden;
    // These key spellings belong to the file format; correcting them in the export would change
    // what readers of the file find.
    EXPECT_NE(actual.find("<key>textAlignement</key>"), std::string::npos);
    EXPECT_NE(actual.find("<key>placeHolder</key>"), std::string::npos);
    EXPECT_TRUE((*written)["ITEM_ID"].string()) << "the template's form comes along";
}

TEST(PreviewExportPathTest, OnlyOneSafeComponentNamesTheFolder) {
    // The NUL case passes its length, 3, because the plain literal would end at the NUL and become
    // "a". An empty name or "." would add no folder of its own, and ".." or a slash would lead out
    // of the intended one.
    for (const std::string& bad : {std::string(""), std::string("."), std::string(".."), std::string("a/b"),
                                  std::string("../up"), std::string("a\0b", 3)})
        EXPECT_FALSE(PreviewViewController::exportURLForTemplateID(bad)) << bad;
    const auto good = PreviewViewController::exportURLForTemplateID("61C518DA-0000");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->parent_path().filename(), "61C518DA-0000");
}

}  // namespace
}  // namespace kestrin::test
