// The field choice grouped by prefix with its localisation keys, and the
// new-field screen's eight types, its checkmark and its Done.

#include <gtest/gtest.h>

#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITextField.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "ui/edit/CreateNewItemFieldTableViewController.h"
#include "ui/edit/ItemNewFieldChoiceTableViewController.h"
#include "ui/edit/ItemNewFieldChoiceTableViewControllerDelegate.h"

namespace kestrin::test {
namespace {

using Choice = ItemNewFieldChoiceTableViewController;

// Drops everything but the field names and keeps the nesting, so that one comparison checks the
// grouping, the order of the groups and the order inside each.
std::vector<std::vector<std::string>> namesOf(const std::vector<std::vector<Choice::Row>>& sections) {
    std::vector<std::vector<std::string>> names;
    for (const auto& section : sections) {
        names.emplace_back();
        for (const auto& row : section) names.back().push_back(row.at("fieldName"));
    }
    return names;
}

// The groups come out in a fixed order whatever the order of the input, while names inside a group
// keep the order they came in: in "mixed order" the note moves to the front and phone stays ahead
// of name. A group without fields gives no section at all, not an empty one.
TEST(ItemNewFieldChoiceTest, FieldsAreGroupedByPrefixInNotesContactsWebsiteOrder) {
    using Names = std::vector<std::vector<std::string>>;
    struct Case {
        const char* name;
        std::vector<std::string> available;
        Names sections;
    } cases[] = {
        {"none", {}, {}},
        {"web site only", {"addWebsiteUrl", "addWebsiteLogin"}, {{"addWebsiteUrl", "addWebsiteLogin"}}},
        {"mixed order", {"addWebsiteUrl", "addContactPhone", "addNote", "addContactName"},
         {{"addNote"}, {"addContactPhone", "addContactName"}, {"addWebsiteUrl"}}},
        {"unknown prefix left out", {"addOther", "addNote"}, {{"addNote"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sections = Choice::sectionsForFields(c.available);
        EXPECT_EQ(namesOf(sections), c.sections);
        // Rows built from available names must carry kAddExisting as their selection type. The
        // "none" case has no rows, so this loop checks nothing there.
        for (const auto& section : sections)
            for (const auto& row : section) EXPECT_EQ(row.at("selectionType"), Choice::kAddExisting);
    }
}

// The key is the name without its "addContact" or "addWebsite" prefix, in lower case and without
// spaces, so "addWebsite Url" ends as "url". "addNote" keeps its whole name and becomes "addnote".
TEST(ItemNewFieldChoiceTest, RowsShowTheLocalisationOfAKeyMadeFromTheName) {
    const std::pair<const char*, const char*> cases[] = {
        {"addContactPhone", "phone"}, {"addWebsiteLogin", "login"}, {"addNote", "addnote"},
        {"addContactMobile", "mobile"}, {"addWebsite Url", "url"},
    };
    for (const auto& [name, key] : cases) EXPECT_EQ(Choice::localizationKeyForFieldName(name), key) << name;
}

// The pairs are compared as an ordered list with exact spelling, so moving a type fails here too.
// The order matters to the screen tests below, which pick a type by its row: "PIN" is at index 4.
TEST(CreateNewItemFieldTest, TheEightTypesMapToTheirFieldTypes) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Text", "String"},       {"note", "Long String"},         {"Email", "Email"},
        {"Password", "Password"}, {"PIN", "Numeric Password"},     {"phonenumber", "Phone Number"},
        {"Date", "Date"},         {"time", "Time"},
    };
    std::vector<std::pair<std::string, std::string>> shown;
    for (const auto& choice : CreateNewItemFieldTableViewController::typeChoices()) shown.emplace_back(choice.name, choice.value);
    EXPECT_EQ(shown, expected);
}

// Takes the place of the screen's owner: it answers the question about existing names and records
// what it is told, so a test can check what was handed over, or that nothing was.
class RecordingFieldDelegate : public ItemNewFieldChoiceTableViewControllerDelegate {
public:
    void itemNewFieldChoiceControllerDidSelectFieldName(const std::string& name) override { chosen.push_back(name); }
    void createNewItemFieldTableViewControllerDidCreateFieldWithName(CreateNewItemFieldTableViewController&,
                                                                     const std::string& name,
                                                                     const std::string& type) override {
        created.push_back(name + "|" + type);
    }
    // An empty name is reported as existing, so it is refused on the same path as "Taken".
    bool doesAFieldAlreadyExistsForName(const std::string& name) override { return name.empty() || name == "Taken"; }
    std::vector<std::string> chosen, created;
};

class CreateNewItemFieldScreenTest : public UIKitTestCase {
protected:
    // The delegate is set before the screen goes into the window, so that it is in place for
    // whatever the screen asks once shown. The fixture keeps its own reference to read the records
    // afterwards.
    void open() {
        delegate = std::make_shared<RecordingFieldDelegate>();
        screen = std::make_shared<CreateNewItemFieldTableViewController>(platform::UITableViewStyle::Grouped);
        screen->setDelegate(delegate);
        navigation = std::make_shared<platform::UINavigationController>(screen);
        showInWindow(navigation);
        settle(1);
    }
    // Calls the selection handler directly instead of sending a touch. Section 1 holds the types
    // and section 0 the name, so the default suits a choice of type.
    void tapRow(long row, long section = 1) {
        screen->tableViewDidSelectRowAtIndexPath(*screen->tableView(), platform::NSIndexPath::indexPathForRow(row, section));
    }
    std::shared_ptr<RecordingFieldDelegate> delegate;
    std::shared_ptr<CreateNewItemFieldTableViewController> screen;
    std::shared_ptr<platform::UINavigationController> navigation;
};

TEST_F(CreateNewItemFieldScreenTest, OpensOnTextWithTheKeyboardOnTheEmptyName) {
    open();
    EXPECT_EQ(screen->title(), "New field");
    EXPECT_EQ(screen->selectedFieldType(), "String");
    ASSERT_TRUE(screen->fieldNameTextField());
    EXPECT_TRUE(screen->fieldNameTextField()->isFirstResponder());
    EXPECT_EQ(screen->fieldNameTextField()->placeholder(), "Name");
    EXPECT_EQ(screen->sectionTitles(), (std::vector<std::string>{"Name", "Type"}));
    auto text = screen->tableView()->cellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(0, 1));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->accessoryType(), platform::UITableViewCellAccessoryType::Checkmark);
}

TEST_F(CreateNewItemFieldScreenTest, DoneHandsTheNameAsTypedAndTheChosenType) {
    open();
    // The spaces at both ends show that the name is not trimmed on its way to the delegate.
    screen->fieldNameTextField()->setText(" Gate code ");
    tapRow(4);  // PIN
    tapRow(4);  // again: the checkmark stays
    tapRow(0, 0);  // the name row changes nothing
    EXPECT_EQ(screen->selectedFieldType(), "Numeric Password");
    screen->doneButtonPressed();
    EXPECT_EQ(delegate->created, std::vector<std::string>{" Gate code |Numeric Password"});
}

TEST_F(CreateNewItemFieldScreenTest, ARefusedNameShowsTheWarningAndKeepsTheScreen) {
    open();
    for (const char* name : {"", "Taken"}) {
        SCOPED_TRACE(name);
        screen->fieldNameTextField()->setText(name);
        screen->doneButtonPressed();
        settle(1);
        auto alert = std::dynamic_pointer_cast<platform::UIAlertController>(navigation->presentedViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "Warning");
        EXPECT_EQ(alert->message(), "A field with this name already exists.");
        // Without this the second name would find the alert of the first one still presented, and
        // its check would prove nothing.
        navigation->dismissViewControllerAnimated(false);
        settle(1);
    }
    EXPECT_TRUE(delegate->created.empty());
}

}  // namespace
}  // namespace kestrin::test
