/*
 * Checks how the fields of an item or template become the rows and sections of the editor's table.
 * Each test fills a model through loadFromItemIC with a set of options, then reads it by list
 * (title, main fields, added fields, category, actions) or by section and row. A list that is not
 * shown takes no section and the later ones move up, so a section number means nothing until
 * listOfSection or sectionOfList has translated it.
 */
#include "ui/edit/ItemEditRowModel.h"

#include <gtest/gtest.h>

#include "items/ItemInterationController.h"
#include "tests/items/ItemsFixture.h"

namespace kestrin::test {
namespace {

using List = ItemEditRowModel::List;

// Rows without a field name get a mark: "+" for the "Add field" row and "?" for any other, so an
// unexpected row shows up in the failed comparison instead of an empty optional being read.
std::vector<std::string> fieldNames(const std::vector<ItemEditRow>& rows) {
    std::vector<std::string> names;
    for (const auto& row : rows)
        names.push_back(row.fieldName ? *row.fieldName : row.kind == ItemEditRow::Kind::AddField ? "+" : "?");
    return names;
}

std::vector<std::string> actionIds(const std::vector<ItemEditRow>& rows) {
    std::vector<std::string> ids;
    for (const auto& row : rows) ids.push_back(row.actionId);
    return ids;
}

class ItemEditRowModelTest : public ItemsTest {};

// One template and the names of its main rows, in the order the editor must show them.
struct TemplateCase {
    const char* templateID;
    std::vector<std::string> mainFields;
};

// Every seeded template in creation mode: its fields up to tag 89 are the main
// rows (empty ones too); its higher fields hold no value, so the added-field
// section is "Add field" alone; a new item offers the background but no deletion.
TEST_F(ItemEditRowModelTest, SeededTemplatesGiveTheirMainFieldsAndTheAddFieldRow) {
    const std::vector<TemplateCase> cases = {
        {"607829D8-6B70-45E2-9E25-6C4CFEC31114", {"Username", "Password", "Url"}},
        {"1CD538CD-90F0-4451-9D01-61C27AF3AA19",
         {"Email", "Username", "Password", "Incoming Server", "Incoming Port", "Outgoing Server", "Outgoing Port",
          "Url"}},
        {"03D895EB-5612-4A06-A602-7C3F5A41B5F3", {"Network Name", "Password", "Security", "Router Address"}},
        {"5FE33451-447C-4B79-B1CC-9A1292F0E6C2",
         {"Product", "Version", "Licence Key", "Licensed To", "Email", "Purchase Date", "Order Number"}},
        {"61C518DA-807D-485C-9D30-F9D098F65C5C",
         {"Card Holder", "Card Number", "Expiry Date", "CVV", "PIN", "Issuing Bank"}},
        {"BBFFC705-802C-4340-A7D0-E5EE71156DEE",
         {"Bank Name", "Account Holder", "Account Number", "IBAN", "BIC", "Account Type"}},
        {"37957121-A1B5-4810-B663-8571690E9EFD",
         {"Last Name", "First Name", "ID Number", "DOB", "POB", "Nationality", "Issue Date", "DOE",
          "Issuing Authority"}},
        {"0E191514-FA5A-4739-A1A8-6D4618611D5F",
         {"Last Name", "First Name", "Passport Number", "Nationality", "DOB", "POB", "Sex", "Issue Date", "DOE",
          "Issuing Country"}},
        {"B1F1F35A-4238-4738-9F26-91AE200E1F97",
         {"Last Name", "First Name", "Licence Number", "DOB", "Issue Date", "DOE", "Categories",
          "Issuing Authority"}},
        {"6684CE90-585C-43B5-B6FD-C28F6F84B4EE", {"Note"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templateID);
        // A new model for each template, so that no rows of the previous one can make a check
        // pass.
        ItemEditRowModel model;
        ItemEditRowModel::Options options;
        options.creationMode = true;
        model.loadFromItemIC(*templateIC(c.templateID), options);
        EXPECT_EQ(fieldNames(model.rows(List::Main)), c.mainFields);
        EXPECT_EQ(fieldNames(model.rows(List::Secondary)), std::vector<std::string>{"+"});
        EXPECT_EQ(actionIds(model.rows(List::Actions)), std::vector<std::string>{"changeBackground"});
        // Title, main fields, added fields, actions.
        EXPECT_EQ(model.numberOfSections(), 4);
        EXPECT_EQ(model.listOfSection(0), List::Head);
        EXPECT_EQ(model.rows(List::Head).front().text, "");
    }
}

// The picture template has no main field: its section is left out.
TEST_F(ItemEditRowModelTest, TemplateWithoutMainFieldsHasNoMainSection) {
    ItemEditRowModel model;
    ItemEditRowModel::Options options;
    options.creationMode = true;
    model.loadFromItemIC(*templateIC("3DCA6D63-2315-4E29-BF72-2F6C651DCEA5"), options);
    // The optional is empty when a list has no section. The added fields then move up to section
    // 1, where the main fields would otherwise be.
    EXPECT_FALSE(model.sectionOfList(List::Main));
    EXPECT_EQ(model.listOfSection(1), List::Secondary);
}

// An edited item: its title, its values, the masks of the template, the
// added fields that hold a value (a note and the item's own custom field),
// and the deletion action in the danger colour.
TEST_F(ItemEditRowModelTest, ExistingItemShowsItsValuesAddedAndCustomFields) {
    auto item = newItem(kCreditCardTemplate);
    ASSERT_TRUE(item->setTitle(std::string("Visa")));
    ASSERT_TRUE(item->setValueForFieldName(std::string("4111 1111 1111 1111"), "Card Number"));
    ASSERT_TRUE(item->setValueForFieldName(std::string("Call the bank"), "addNote"));
    ASSERT_TRUE(item->setValueForFieldName(std::string("A-17"), "custom_Locker"));
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));

    ItemEditRowModel model;
    ItemEditRowModel::Options options;
    // creationMode keeps its default here, which stands for editing an existing item and is why
    // the deletion is offered. The colour is an option of the caller, and the last check compares
    // the action with that same value.
    options.dangerColor = platform::UIColor::colorWithRed(0.9, 0.1, 0.1, 1);
    model.loadFromItemIC(*item, options);

    EXPECT_EQ(model.mainTitle(), "Visa");
    const auto& main = model.rows(List::Main);
    // The checks below index into this list, so a wrong size has to stop the test first. The rows
    // follow the template: 0 is the card holder, 1 the card number, 2 the expiry date.
    ASSERT_EQ(main.size(), 6u);
    EXPECT_EQ(main[1].text, "4111 1111 1111 1111");
    EXPECT_EQ(main[1].mask, std::optional<std::string>("9999 9999 9999 9999"));
    // A field without a mask has no value here, which is not the same as an empty mask.
    EXPECT_EQ(main[0].mask, std::nullopt);
    EXPECT_EQ(main[2].type, "MonthYear");
    EXPECT_EQ(fieldNames(model.rows(List::Secondary)), (std::vector<std::string>{"addNote", "custom_Locker", "+"}));
    // The "custom_" prefix belongs to the stored name only: "custom_Locker" is shown as "Locker",
    // while fieldName keeps the prefix.
    EXPECT_EQ(model.rows(List::Secondary)[1].localizedFieldName, "Locker");
    EXPECT_EQ(model.rows(List::Secondary)[1].text, "A-17");
    const auto& actions = model.rows(List::Actions);
    EXPECT_EQ(actionIds(actions), (std::vector<std::string>{"changeBackground", "delete"}));
    EXPECT_EQ(actions[1].fontColor, options.dangerColor);
}

// Quick mode: no title and no added fields; the category row appears when asked for.
TEST_F(ItemEditRowModelTest, QuickModeKeepsMainFieldsCategoryAndActionsOnly) {
    ItemEditRowModel model;
    ItemEditRowModel::Options options;
    options.creationMode = true;
    options.quickMode = true;
    // This option is what brings in the category row, which forms the list Other between the main
    // fields and the actions. With the title left out, the main fields start at section 0.
    options.canProposeCategoryChoice = true;
    model.loadFromItemIC(*templateIC(kWebLoginTemplate), options);
    ASSERT_EQ(model.numberOfSections(), 3);
    EXPECT_EQ(model.listOfSection(0), List::Main);
    EXPECT_EQ(model.listOfSection(1), List::Other);
    EXPECT_EQ(model.listOfSection(2), List::Actions);
}

// Inserting shifts the later rows down by one and removing brings them back. The six card rows
// become seven with the picker at row 3, just below the expiry date, and "CVV" moves from row 3 to
// row 4; after the removal there are six again.
TEST_F(ItemEditRowModelTest, RowsAreInsertedAndRemovedInTheirSection) {
    ItemEditRowModel model;
    ItemEditRowModel::Options options;
    options.creationMode = true;
    model.loadFromItemIC(*templateIC(kCreditCardTemplate), options);
    // Reading the optional directly relies on this template having main fields.
    const auto section = *model.sectionOfList(List::Main);
    ItemEditRow picker;
    picker.kind = ItemEditRow::Kind::DatePicker;
    model.insertRow({section, 3}, picker);
    EXPECT_EQ(model.numberOfRowsInSection(section), 7);
    EXPECT_EQ(model.rowAt({section, 3})->kind, ItemEditRow::Kind::DatePicker);
    EXPECT_EQ(model.rowAt({section, 4})->fieldName, std::optional<std::string>("CVV"));
    model.removeRow({section, 3});
    EXPECT_EQ(model.numberOfRowsInSection(section), 6);
    // A row or a section out of range gives a null pointer, so callers must test the result before
    // using it.
    EXPECT_EQ(model.rowAt({section, 99}), nullptr);
    EXPECT_EQ(model.rowAt({99, 0}), nullptr);
}

}  // namespace
}  // namespace kestrin::test
