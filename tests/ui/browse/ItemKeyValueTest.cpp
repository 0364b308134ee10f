/*
 * Checks that an item's password gets one rating and that the item, the key lookup, the list row,
 * the section headers and the password field all report it alike. The first test stores a table of
 * passwords and reads the results back in two rounds, once from a flat list with gauges and once
 * from a list grouped by strength. The display mode is set before each container is shown, because
 * the rows are read from the list that container builds. The second test looks at the picture a
 * single password field offers for its strength.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "browser/PasswordCheckerManager.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIProgressView.h"
#include "tests/ui/browse/BrowseScreenFixture.h"
#include "ui/browse/DisplayModeFactory.h"
#include "ui/browse/ItemKeyValue.h"
#include "ui/browse/ItemListViewCell.h"
#include "ui/browse/ItemListViewController.h"

namespace kestrin::test {
namespace {

class ItemKeyValueTest : public BrowseScreenTest {};

// The list row showing the item of that title; null when none does.
std::shared_ptr<ItemListViewCell> rowTitled(const std::shared_ptr<MultipleItemViewController>& container,
                                            const std::string& title) {
    // Null when the container currently shows another kind of controller; the caller then stops at
    // its ASSERT.
    auto list = std::dynamic_pointer_cast<ItemListViewController>(container->currentDetailViewController());
    if (!list) return nullptr;
    auto& table = *list->tableView();
    // Searches section 0 only, so it suits a mode that keeps its rows in one section. The grouped
    // part of the test below walks the sections itself.
    for (long row = 0; row < table.numberOfRowsInSection(0); ++row) {
        auto cell = std::dynamic_pointer_cast<ItemListViewCell>(list->tableViewCellForRowAtIndexPath(table, {0, row}));
        if (cell && cell->c_textLabel()->text() == title) return cell;
    }
    return nullptr;
}

TEST_F(ItemKeyValueTest, ListsAndTheItemRatePasswordsOnTheCheckersLevels) {
    // The expected fill is the level divided by five: level 3 gives 0.6 and level 5 a full gauge.
    // A missing password is level 0.
    struct Case {
        std::optional<std::string> password;
        int level;
        std::string words;
        double fill;
    };
    // The passwords run from none to strongest, the reverse of the section order expected in the
    // grouped mode, so order of creation alone cannot satisfy that check.
    const Case cases[] = {
        {std::nullopt, 0, "No Password", 0},
        {"abcdefg", 1, "Weak", 0.2},             // 7 lower-case letters: 32 bits, not above 32
        {"abcdefgh", 2, "Fair", 0.4},            // 8: 37 bits
        {"abcd efgh", 2, "Fair", 0.4},           // the space counts in the length only
        {"         ", 1, "Weak", 0.2},           // no character of the four classes
        {"aB3xY9kLm", 3, "Good", 0.6},           // 62 letters and digits, 9 long: 53 bits
        {"aB3!aB3!aB3!aB3!", 4, "Excellent", 0.8},  // all four classes, 16 long: 99 bits
        {"aB3!aB3!aB3!aB3!aB3!aB3!aB", 5, "Fantastic", 1},  // 26 long: 161 bits
    };
    std::vector<std::shared_ptr<ItemInterationController>> items;
    // The index makes each title unique, "Login 0" to "Login 7". Rows are found by title later, so
    // two equal titles would be mistaken for each other.
    for (size_t n = 0; n < std::size(cases); ++n) {
        items.push_back(addLogin({"Login " + std::to_string(n), "ann", cases[n].password, "https://bank.example.org"}));
        ASSERT_TRUE(items.back());
    }
    // A mode without second line: the rows show their strength controls.
    DisplayModeFactory::setCurrentDisplayMode(*DisplayModeFactory::userOrderList(true));
    auto container = showContainer(categoryIC());
    for (size_t n = 0; n < std::size(cases); ++n) {
        const auto& c = cases[n];
        const auto& item = items[n];
        SCOPED_TRACE(c.password.value_or("(none)"));
        EXPECT_EQ(item->mainPasswordSecurityLevel(), c.level);
        EXPECT_EQ(item->mainPasswordSecurityLevelDescription(), c.words);
        EXPECT_EQ(item->mainPasswordSecurityLevelTooltip(), "Password strength: " + c.words);
        const auto info = item->mainPasswordSecurityInfo();
        EXPECT_EQ(info.securityLevel, static_cast<unsigned>(c.level));
        EXPECT_EQ(info.description, c.words);
        EXPECT_EQ(info.securityPercent, c.fill);
        EXPECT_EQ(info.color, PasswordCheckerManager::colorForSecurityLevel(c.level));

        // The display modes sort and group by the same rating.
        EXPECT_EQ(ItemKeyValue::valueForKey(*item, "mainPasswordSecurityLevel"), ItemKeyValue::Value(double(c.level)));
        EXPECT_EQ(ItemKeyValue::textForKey(*item, "mainPasswordSecurityLevelDescription"), c.words);

        // The list row shows the words on a gauge of the level's fill and colour.
        auto cell = rowTitled(container, *item->title());
        ASSERT_TRUE(cell);
        // Without a password there is no gauge to compare, so its text, fill and colour are looked
        // at from level 1 up.
        EXPECT_EQ(cell->c_passwordStrengh()->isHidden(), c.level == 0);
        if (c.level != 0) {
            EXPECT_EQ(cell->c_passwordLabel()->text(), c.words);
            EXPECT_EQ(cell->c_passwordLabel()->textColor(), *info.color);
            // The gauge holds a float: 0.2 as a float is not equal to 0.2 as a double, hence the
            // cast and the tolerant comparison.
            EXPECT_FLOAT_EQ(cell->c_passwordStrengh()->progress(), static_cast<float>(c.fill));
            EXPECT_EQ(cell->c_passwordStrengh()->progressTintColor, info.color);
        }
    }
    screenshot("list-strength-levels");

    // The password-strength mode groups the same items under their level's
    // words, strongest first.
    DisplayModeFactory::setCurrentDisplayMode(*DisplayModeFactory::passwordStrenghList(true));
    container = showContainer(categoryIC());
    auto list = std::dynamic_pointer_cast<ItemListViewController>(container->currentDetailViewController());
    ASSERT_TRUE(list);
    auto& table = *list->tableView();
    // Maps each row's title to the header it stands under, filled while the sections are walked.
    std::map<std::string, std::string> sectionOfTitle;
    std::vector<std::string> sections;
    for (long section = 0; section < table.numberOfSections(); ++section) {
        // A section without a header counts as "", which the expected list of sections does not
        // contain.
        const auto header = list->tableViewTitleForHeaderInSection(table, section).value_or("");
        sections.push_back(header);
        for (long row = 0; row < table.numberOfRowsInSection(section); ++row) {
            auto cell = std::dynamic_pointer_cast<ItemListViewCell>(
                list->tableViewCellForRowAtIndexPath(table, {section, row}));
            if (cell) sectionOfTitle[cell->c_textLabel()->text().value_or("")] = header;
        }
    }
    // Eight items give six sections, since "Fair" and "Weak" hold two each. The vector comparison
    // checks the order as well as the names.
    EXPECT_EQ(sections, (std::vector<std::string>{"Fantastic", "Excellent", "Good", "Fair", "Weak", "No Password"}));
    // A title that was found in no row yields an empty string from the map, which matches none of
    // the expected words, so a lost row fails here too.
    for (size_t n = 0; n < std::size(cases); ++n)
        EXPECT_EQ(sectionOfTitle[*items[n]->title()], cases[n].words) << *items[n]->title();
}

TEST_F(ItemKeyValueTest, APasswordFieldDrawsTheGaugeOfItsLevel) {
    // Eight lower-case letters, rated "Fair" in the table of the test above.
    auto item = addLogin({"Bank", "ann", "abcdefgh"});
    ASSERT_TRUE(item);
    auto field = item->getFieldInteractionControllerForFieldName("Password");
    ASSERT_TRUE(field);
    std::optional<platform::Value> strength;
    // The field may offer several components; the strength is recognised by its "image" entry, not
    // by its position.
    for (const auto& component : field->mainInformationComponents()) {
        if (component.dictionary() && component.dictionary()->contains("image")) strength = component;
    }
    ASSERT_TRUE(strength) << "no strength component";
    EXPECT_EQ((*strength)["toolTip"].stringOr(), "Password strength: Fair");
    // The image travels as encoded bytes, so it has to be decoded before its size can be read. A
    // null pointer means the entry held no data.
    const auto* png = (*strength)["image"].data();
    ASSERT_TRUE(png);
    auto picture = platform::ImageDecoder::decode(*png);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 120u);
    EXPECT_EQ(picture->height(), 24u);
}

}  // namespace
}  // namespace kestrin::test
