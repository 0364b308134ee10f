/*
 * Drives the template's field list, its field editor and its section list through a navigation
 * stack, and checks what ends up in the store. The fixture builds the list from the template and
 * saver of its base class, puts it in a navigation controller and shows it. Tests either call the
 * table's data source and delegate methods directly or type and tap through runCommand, then read
 * the screen text, the sorted fields or the object context. A call that opens another screen is
 * followed by settle() before that screen is looked up.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"
#include "store/ErrorManagement.h"
#include "tests/ui/edit/TemplateEditorFixture.h"
#include "ui/edit/EditDefaultFieldController.h"
#include "ui/edit/EditSectionController.h"
#include "ui/edit/ItemFieldsController.h"
#include "ui/edit/SectionAddViewController.h"
#include "ui/edit/ValuePickerController.h"

namespace kestrin::test {
namespace {

using namespace platform;

class ItemFieldsControllerTest : public TemplateEditorTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the controller is built from templateItem and
        // saver(), which the base class supplies.
        TemplateEditorTest::SetUp();
        fields = std::make_shared<ItemFieldsController>(templateItem, saver());
        navigation = std::make_shared<UINavigationController>(fields);
        show(navigation);
    }
    std::shared_ptr<UIViewController> top() { return navigation->topViewController(); }
    // Null unless the field editor is on top. ASSERT_TRUE(editor()) therefore shows that it was
    // opened, and top() being equal to fields shows that it was left again.
    std::shared_ptr<EditDefaultFieldController> editor() {
        return std::dynamic_pointer_cast<EditDefaultFieldController>(top());
    }
    UITableView& table() { return *fields->tableView(); }

    std::shared_ptr<ItemFieldsController> fields;
    std::shared_ptr<UINavigationController> navigation;
};

TEST_F(ItemFieldsControllerTest, TheListShowsTheFieldsUnderEachSectionWithAnAddRow) {
    EXPECT_EQ(fields->numberOfSectionsInTableView(table()), 2);
    // Each section lists all the template's fields, whichever section a field belongs to: 4 fields
    // and 1 add row make 5.
    EXPECT_EQ(fields->tableViewNumberOfRowsInSection(table(), 1), 5);
    const std::string text = windowText();
    for (const char* shown : {"Template", "Login", "Username", "Password", "95", "Add new field"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
    writeEditPicture("template-fields.png");

    // Moving and deleting are separate answers. Notes, at row 3, can be deleted but not moved, and
    // the add row can be neither moved nor deleted.
    struct Case {
        long row;
        bool movable;
        UITableViewCellEditingStyle style;
    } rows[] = {{0, true, UITableViewCellEditingStyle::Delete},
                {2, true, UITableViewCellEditingStyle::Delete},
                {3, false, UITableViewCellEditingStyle::Delete},  // Notes, 95
                {4, false, UITableViewCellEditingStyle::Insert}};  // the add row
    for (const auto& c : rows) {
        const NSIndexPath path{0, c.row};
        EXPECT_EQ(fields->tableViewCanMoveRowAtIndexPath(table(), path), c.movable) << c.row;
        EXPECT_EQ(fields->tableViewEditingStyleForRowAtIndexPath(table(), path), c.style) << c.row;
    }
    // A field dragged onto the add row stops above it.
    EXPECT_EQ(fields->tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(table(), {0, 0}, {0, 4}),
              (NSIndexPath{0, 3}));
}

TEST_F(ItemFieldsControllerTest, MovingAndDeletingRowsChangeTheStore) {
    // Url goes from third place to first and the movable fields are numbered again from 1. Notes
    // keeps its 95, which holds it at the end.
    fields->tableViewMoveRowAtIndexPathToIndexPath(table(), {0, 2}, {0, 0});
    EXPECT_EQ(fieldOrders(), (std::vector<std::pair<std::string, int64_t>>{
                                 {"Url", 1}, {"Username", 2}, {"Password", 3}, {"Notes", 95}}));
    const size_t before = countOf(ITEM_FIELD::kEntityName);
    // After the move, row 1 is Username, so Url, Password and Notes remain. The path lies in
    // section 1, and selectedItem() must return that same path afterwards.
    fields->tableViewCommitEditingStyleForRowAtIndexPath(table(), UITableViewCellEditingStyle::Delete, {1, 1});
    EXPECT_EQ(countOf(ITEM_FIELD::kEntityName), before - 1);
    EXPECT_EQ(fields->sortedFields().size(), 3u);
    EXPECT_EQ(fields->selectedItem(), (NSIndexPath{1, 1}));
    // Nothing is left pending, so the move and the deletion have already been saved without a
    // separate save step.
    EXPECT_FALSE(config()->moc()->hasChanges());
}

TEST_F(ItemFieldsControllerTest, ANewFieldJoinsTheSectionOfTheInsertControl) {
    // Row 4 is the add row as long as there are four fields. The section part of the path, 1,
    // decides where the new field goes.
    fields->tableViewCommitEditingStyleForRowAtIndexPath(table(), UITableViewCellEditingStyle::Insert, {1, 4});
    settle();
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->selectedType(), "String");
    EXPECT_TRUE(editor()->mainInfoContainer->isHidden());
    // Typed text goes to the control with the focus, so the title needs it before the command
    // runs.
    editor()->fieldTitle->becomeFirstResponder();
    runCommand("type PIN", 0);
    // Order 4 sorts the new field after the three movable ones and before Notes with its 95.
    editor()->fieldOrder->setText("4");
    editor()->typePicker->simulateUserSelectRow(5, 0);  // Numeric Password
    runCommand("tap Save", 0);
    EXPECT_EQ(top(), fields);

    std::shared_ptr<ITEM_FIELD> pin;
    for (const auto& field : fields->sortedFields())
        if (field->FIELD_NAME() == std::optional<std::string>("PIN")) pin = field;
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->FIELD_TYPE(), std::optional<std::string>("Numeric Password"));
    EXPECT_EQ(pin->ORDER(), std::optional<int64_t>(4));
    EXPECT_EQ(pin->SECTION(), other);
    EXPECT_FALSE(config()->moc()->hasChanges());

    // A tap on an add row itself uses the section of the last insert or delete control.
    fields->tableViewDidSelectRowAtIndexPath(table(), {0, 5});
    settle();
    ASSERT_TRUE(editor());
    editor()->fieldTitle->setText("Code");
    editor()->saveTouched();
    for (const auto& field : fields->sortedFields())
        if (field->FIELD_NAME() == std::optional<std::string>("Code")) {
            EXPECT_EQ(field->SECTION(), other);
        }
}

TEST_F(ItemFieldsControllerTest, TheFieldEditorShowsAndSavesEveryValue) {
    // The values are set on the stored object and saved before the editor opens, so the form has
    // to read them from there. The pointer stays on this object, so the later checks do not depend
    // on its row, which can change with its order.
    auto password = fields->sortedFields()[1];
    password->setMASKING(std::string("9999"));
    password->setKEYBOARD_TYPE(std::string("Number"));
    password->setmainInfoIsAvailable(true);
    password->setmainInfoOrder(2);
    password->setmainInfoActionCopy(true);
    ASSERT_TRUE(config()->moc()->save());
    runCommand("tap Password", 0);
    auto edit = editor();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->fieldTitle->text(), "Password");
    EXPECT_EQ(edit->fieldOrder->text(), "2");
    EXPECT_EQ(edit->fieldMasking->text(), "9999");
    EXPECT_EQ(edit->keyboardType->text(), "Number");
    EXPECT_TRUE(edit->isMainInfo->isOn());
    EXPECT_FALSE(edit->mainInfoContainer->isHidden());
    EXPECT_EQ(edit->mainInfoOrder->text(), "2");
    EXPECT_TRUE(edit->mainInfoActionCopy->isOn());
    EXPECT_FALSE(edit->mainInfoActionShow->isOn());
    writeEditPicture("template-field-editor.png");

    // The keyboard type comes from the value picker, opened on the current one.
    edit->keyboardTypeTouched(edit->keyboardType);
    settle();
    ASSERT_TRUE(edit->valuePickerController);
    auto wheel = edit->valuePickerController->myPickerView();
    EXPECT_EQ(wheel->titleForRow(wheel->selectedRowInComponent(0), 0), "Number");
    wheel->simulateUserSelectRow(4, 0);
    EXPECT_EQ(edit->keyboardType->text(), "Email Address");
    // The picked value is already in the form, as the line above checks, so closing the popover
    // does not have to confirm anything.
    edit->popover->dismissPopoverAnimated(false);
    settle();

    edit->mainInfoActionShow->setOn(true);
    // The number is read from the leading digits: "7x" is stored as 7, not refused.
    edit->fieldOrder->setText("7x");
    edit->saveTouched();
    settle();
    EXPECT_EQ(password->KEYBOARD_TYPE(), std::optional<std::string>("Email Address"));
    EXPECT_EQ(password->ORDER(), std::optional<int64_t>(7));
    EXPECT_EQ(password->mainInfoActionShow(), std::optional<bool>(true));
    // The type was not touched in the form, so saving must leave it as it was.
    EXPECT_EQ(password->FIELD_TYPE(), std::optional<std::string>("String"));
    EXPECT_EQ(top(), fields);
}

TEST_F(ItemFieldsControllerTest, AFailedSaveIsReportedAndTheEditorStaysOpen) {
    runCommand("tap Username", 0);
    ASSERT_TRUE(editor());
    editor()->fieldTitle->setText("Login");
    // Saves fail until this is cleared. The typed title must stay in the form while the stored
    // name is still Username, so the user loses no input and the list shows no unsaved name.
    failSaves = true;
    editor()->saveTouched();
    settle();
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->fieldTitle->text(), "Login");
    EXPECT_EQ(ErrorManagement::recordedReports().size(), 1u);
    EXPECT_EQ(fields->sortedFields()[0]->FIELD_NAME(), std::optional<std::string>("Username"));

    failSaves = false;
    // The same editor saves again without being reopened or refilled, so a failed attempt must
    // leave it usable.
    editor()->saveTouched();
    settle();
    EXPECT_EQ(top(), fields);
    EXPECT_EQ(fields->sortedFields()[0]->FIELD_NAME(), std::optional<std::string>("Login"));
}

TEST_F(ItemFieldsControllerTest, TheSectionListAddsCancelsDeletesAndReorders) {
    const size_t sections = countOf(FIELD_SECTION::kEntityName);
    // This creates no section itself. It opens the section list, whose add() then presents the
    // naming form inside a navigation controller of its own.
    fields->insertNewSection();
    settle();
    auto list = std::dynamic_pointer_cast<EditSectionController>(top());
    ASSERT_TRUE(list);
    EXPECT_NE(windowText().find("Edit Sections"), std::string::npos) << windowText();

    // A new section given up leaves nothing.
    list->add();
    settle();
    ASSERT_TRUE(std::dynamic_pointer_cast<UINavigationController>(navigation->presentedViewController()));
    auto name = std::dynamic_pointer_cast<SectionAddViewController>(
        std::dynamic_pointer_cast<UINavigationController>(navigation->presentedViewController())->topViewController());
    ASSERT_TRUE(name);
    runCommand("type Billing", 0);
    runCommand("tap Cancel", 0);
    // The count and the check for pending changes together rule out both a stored section and one
    // still waiting in the context.
    EXPECT_EQ(countOf(FIELD_SECTION::kEntityName), sections);
    EXPECT_FALSE(config()->moc()->hasChanges());
    EXPECT_EQ(navigation->presentedViewController(), nullptr);

    list->add();
    settle();
    runCommand("type Billing", 0);
    // Return in the name field completes the form, and the new section is placed last.
    runCommand("return", 0);
    EXPECT_EQ(sectionNames(), (std::vector<std::string>{"Login", "Other", "Billing"}));
    EXPECT_EQ(list->sortedSections().size(), 3u);

    list->tableViewMoveRowAtIndexPathToIndexPath(*list->tableView(), {0, 2}, {0, 0});
    EXPECT_EQ(sectionNames(), (std::vector<std::string>{"Billing", "Login", "Other"}));
    EXPECT_FALSE(config()->moc()->hasChanges());

    // Row 2 is Other after the move. One section added and one deleted bring the count back to
    // where it started.
    list->tableViewCommitEditingStyleForRowAtIndexPath(*list->tableView(), UITableViewCellEditingStyle::Delete, {0, 2});
    EXPECT_EQ(sectionNames(), (std::vector<std::string>{"Billing", "Login"}));
    EXPECT_EQ(countOf(FIELD_SECTION::kEntityName), sections);
}

}  // namespace
}  // namespace kestrin::test
