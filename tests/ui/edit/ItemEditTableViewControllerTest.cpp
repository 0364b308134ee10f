#include "ui/edit/ItemEditTableViewController.h"

#include <gtest/gtest.h>

#include "common/DoorNotifications.h"
#include "common/NSDate+Formatter.h"
#include "crypto/DataKeyFactory.h"
#include "items/ItemInterationController.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UINavigationItem.h"
#include "store/Vault.h"
#include "tests/ui/edit/ItemEditFixture.h"
#include "ui/edit/DatePickerCell.h"
#include "ui/edit/ItemEditSave.h"

namespace kestrin::test {
namespace {

using List = ItemEditRowModel::List;

TEST(ItemEditTitleFromURLTest, RootDomainGivesTheTitle) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"https://www.example.com/login", "Example"},
        {"shop.example.co.uk", "Example"},
        {"mail.google.com", "Google"},
        {"x.com", "x.com"},
        // An address is titled by the whole host.
        {"http://127.0.0.1:8080/login", "127.0.0.1"},
        {"192.168.1.20", "192.168.1.20"},
        {"http://[::1]:8080/", "::1"},
        {"https://[2001:db8::7]/sign-in", "2001:db8::7"},
    };
    for (const auto& [url, title] : cases) EXPECT_EQ(ItemEditTableViewController::titleFromURL(url), title) << url;
}

TEST(ItemEditDisplayValueTest, DatesShowInTheirDisplayForm) {
    EXPECT_EQ(ItemEditTableViewController::adaptedDisplayValue("", "Date"), "");
    EXPECT_EQ(ItemEditTableViewController::adaptedDisplayValue("not a date", "MonthYear"), "not a date");
    EXPECT_EQ(ItemEditTableViewController::adaptedDisplayValue("abc", "String"), "abc");
    const auto date = Formatter::parseDateString("2027-03-01T00:00:00");
    ASSERT_TRUE(date);
    const std::string stored = Formatter::universalDateString(*date);
    EXPECT_EQ(ItemEditTableViewController::adaptedDisplayValue(stored, "MonthYear"),
              Formatter::monthYearDateString(*date));
    EXPECT_EQ(ItemEditTableViewController::adaptedDisplayValue(stored, "Date"),
              Formatter::dayMonthYearDateString(*date));
}

class ItemEditControllerTest : public ItemEditTest {};

// A new item opens with its rows on screen and the keyboard on the title, once.
TEST_F(ItemEditControllerTest, CreationShowsTheRowsAndFocusesTheTitle) {
    openCreation(kWebLoginTemplate);
    const std::string screen = windowText();
    for (const char* text : {"Title", "Username", "Password", "Website", "Add field", "Edit Background"})
        EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
    EXPECT_EQ(screen.find("Delete the item"), std::string::npos);
    auto title = std::dynamic_pointer_cast<EditTableViewCell>(table()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(title);
    EXPECT_EQ(focusedField(), title->fieldValue());
    // No Cancel in the creation flow without a scan: the back button leads out.
    EXPECT_FALSE(editor->navigationItem()->leftBarButtonItem());
    EXPECT_TRUE(editor->selectedCatIC());
}

// Return walks down the fields and, after the last one, back to the title.
TEST_F(ItemEditControllerTest, ReturnWalksToTheNextField) {
    openCreation(kWebLoginTemplate);
    const std::vector<std::string> order = {"Username", "Password", "Url"};
    for (const auto& name : order) {
        runCommand("return", 0);
        auto cell = fieldCell(name);
        ASSERT_TRUE(cell);
        EXPECT_EQ(focusedField(), cell->fieldValue()) << name;
    }
    runCommand("return", 0);
    auto title = std::dynamic_pointer_cast<EditTableViewCell>(table()->cellForRowAtIndexPath({0, 0}));
    EXPECT_EQ(focusedField(), title->fieldValue());
}

// The inline picker opens under a date field, closes on a second tap, and
// moves under another date field (the first one closing).
TEST_F(ItemEditControllerTest, InlineDatePickerOpensClosesAndMoves) {
    openCreation("37957121-A1B5-4810-B663-8571690E9EFD");
    const auto dob = pathOfField("DOB");
    auto tapRow = [&](const platform::NSIndexPath& path) {
        table()->simulateUserTapOnRowAtIndexPath(path);
        settle(1);
    };
    tapRow(dob);
    ASSERT_TRUE(editor->currentEditingDatePickerIndex());
    EXPECT_EQ(*editor->currentEditingDatePickerIndex(), (platform::NSIndexPath{dob.section, dob.row + 1}));
    EXPECT_EQ(editor->rowModel().rowAt({dob.section, dob.row + 1})->kind, ItemEditRow::Kind::DatePicker);
    EXPECT_TRUE(table()->lastUpdateWasConsistent());

    tapRow(dob);
    EXPECT_FALSE(editor->currentEditingDatePickerIndex());
    EXPECT_EQ(editor->rowModel().rowAt({dob.section, dob.row + 1})->fieldName, std::optional<std::string>("POB"));

    tapRow(dob);
    const auto issue = pathOfField("Issue Date");  // below the open picker
    tapRow(issue);
    const auto issueNow = pathOfField("Issue Date");
    EXPECT_EQ(issueNow.row, issue.row - 1);
    ASSERT_TRUE(editor->currentEditingDatePickerIndex());
    EXPECT_EQ(*editor->currentEditingDatePickerIndex(), (platform::NSIndexPath{issueNow.section, issueNow.row + 1}));
    EXPECT_TRUE(table()->lastUpdateWasConsistent());

    // A picked date is stored in the stored form and shown in the display form.
    const auto date = Formatter::parseDateString("2026-12-31T00:00:00");
    ASSERT_TRUE(date);
    editor->datePickerCellDidChangedToDate(*date);
    EXPECT_EQ(editor->rowModel().rowAt(issueNow)->text, Formatter::universalDateString(*date));
    EXPECT_EQ(fieldCell("Issue Date")->fieldValue()->text(), Formatter::dayMonthYearDateString(*date));
}

// The inline row is the date picker of its field: month and year wheels for
// an expiry date, a date wheel for a date, each showing the field's value;
// what the person picks there is stored in the field above.
TEST_F(ItemEditControllerTest, TheInlineRowPicksTheFieldsDate) {
    openCreation(kCreditCardTemplate);
    table()->simulateUserTapOnRowAtIndexPath(pathOfField("Expiry Date"));
    settle(1);
    ASSERT_TRUE(editor->currentEditingDatePickerIndex());
    const auto pickerPath = *editor->currentEditingDatePickerIndex();
    auto cell = std::dynamic_pointer_cast<DatePickerCell>(table()->cellForRowAtIndexPath(pickerPath));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->isMonthYearOnly());
    EXPECT_FALSE(cell->monthPicker()->isHidden());
    EXPECT_TRUE(cell->picker()->isHidden());
    // March of the year the wheel shows: the first of March at 00:00.
    const std::string year = cell->monthPicker()->titleForRow(cell->monthPicker()->selectedRowInComponent(1), 1);
    cell->monthPicker()->simulateUserSelectRow(2, 0);
    settle();
    const auto march = Formatter::parseDateString("03/" + year);
    ASSERT_TRUE(march);
    EXPECT_EQ(editor->rowModel().rowAt(pathOfField("Expiry Date"))->text, Formatter::universalDateString(*march));
    EXPECT_EQ(fieldCell("Expiry Date")->fieldValue()->text(), "03/" + year);
    // Opened again, the wheels show the stored month.
    table()->simulateUserTapOnRowAtIndexPath(pathOfField("Expiry Date"));
    settle(1);
    table()->simulateUserTapOnRowAtIndexPath(pathOfField("Expiry Date"));
    settle(1);
    cell = std::dynamic_pointer_cast<DatePickerCell>(table()->cellForRowAtIndexPath(*editor->currentEditingDatePickerIndex()));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->monthPicker()->selectedRowInComponent(0), 2);

    openCreation("37957121-A1B5-4810-B663-8571690E9EFD");
    const auto dob = pathOfField("DOB");
    table()->simulateUserTapOnRowAtIndexPath(dob);
    settle(1);
    cell = std::dynamic_pointer_cast<DatePickerCell>(
        table()->cellForRowAtIndexPath(*editor->currentEditingDatePickerIndex()));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->isMonthYearOnly());
    EXPECT_FALSE(cell->picker()->isHidden());
    EXPECT_EQ(cell->picker()->datePickerMode, platform::UIDatePickerMode::Date);
    const platform::Date shown = cell->picker()->date();
    cell->picker()->simulateUserStep(1);
    settle();
    const auto stored = Formatter::parseDateString(editor->rowModel().rowAt(dob)->text);
    ASSERT_TRUE(stored);
    EXPECT_GT(*stored, shown);
    EXPECT_EQ(fieldCell("DOB")->fieldValue()->text(), Formatter::dayMonthYearDateString(*stored));
}

// Login proposals: at most two stored logins that complete the text, shortest
// first; the two most used for an empty field; a tap fills the field and moves on.
TEST_F(ItemEditControllerTest, LoginProposalsAreShortestFirstAndAtMostTwo) {
    savedWebLogin("joanna", "a", "https://a.example");
    savedWebLogin("jo.smith.long", "b", "https://b.example");
    savedWebLogin("john", "c", "https://c.example");
    savedWebLogin("john", "d", "https://d.example");
    savedWebLogin("mary", "e", "https://e.example");
    openCreation(kWebLoginTemplate);

    auto cell = fieldCell("Username");
    ASSERT_EQ(cell->mode(), EditTableViewCell::Mode::Login);
    EXPECT_EQ(cell->proposalTitles().size(), 2u);
    EXPECT_EQ(cell->proposalTitles().front(), "john");  // the most used

    typeInto("Username", "jo");
    EXPECT_EQ(cell->proposalTitles(), (std::vector<std::string>{"john", "joanna"}));
    auto buttons = cell->proposalButtons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_NEAR(buttons[0]->frame().size.width, cell->bounds().size.width / 2.3, 0.5);
    writeEditPicture("login-proposals.png");

    runCommand("type hn", 0);
    EXPECT_EQ(cell->proposalTitles(), (std::vector<std::string>{""}));  // no match

    runCommand("clear", 0);
    runCommand("type ma", 0);
    ASSERT_EQ(cell->proposalButtons().size(), 1u);
    EXPECT_NEAR(cell->proposalButtons()[0]->frame().size.width, cell->bounds().size.width, 0.5);
    cell->proposalButtons()[0]->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    settle();
    EXPECT_EQ(cell->fieldValue()->text(), "mary");
    EXPECT_EQ(editor->rowModel().rowAt(pathOfField("Username"))->text, "mary");
    EXPECT_EQ(focusedField(), fieldCell("Password")->fieldValue());
}

// The password cell proposes a generated password; taking it fills the field,
// moves on and proposes the next one. The password and its proposal stay
// masked on screen.
TEST_F(ItemEditControllerTest, GeneratedPasswordIsProposedAndTaken) {
    openCreation(kWebLoginTemplate);
    auto cell = fieldCell("Password");
    ASSERT_EQ(cell->mode(), EditTableViewCell::Mode::Password);
    EXPECT_TRUE(cell->fieldValue()->isSecureTextEntry());
    EXPECT_EQ(cell->proposalTitles(), (std::vector<std::string>{EditTableViewCell::kMaskedProposal}));
    const std::string proposed = cell->proposedPassword();
    EXPECT_EQ(proposed.rfind("Pw-", 0), 0u);
    ASSERT_TRUE(cell->fieldValue()->becomeFirstResponder());
    settle();
    // The bar stands on the keyboard while the field has it, and a tap takes the proposal.
    EXPECT_EQ(window->shownInputAccessoryView(), cell->predictionBar());
    EXPECT_NE(windowText().find(std::string("[") + EditTableViewCell::kMaskedProposal + "]"), std::string::npos)
        << windowText();
    EXPECT_EQ(windowText().find(proposed), std::string::npos) << windowText();
    writeEditPicture("password-proposal.png");
    runCommand("tap Generated password", 0);
    EXPECT_EQ(cell->fieldValue()->text(), proposed);
    EXPECT_EQ(editor->rowModel().rowAt(pathOfField("Password"))->text, proposed);
    EXPECT_EQ(windowText().find(proposed), std::string::npos) << windowText();
    EXPECT_NE(cell->proposedPassword(), proposed);
    EXPECT_EQ(focusedField(), fieldCell("Url")->fieldValue());
    // The address's own (empty) bar replaced the password's.
    EXPECT_EQ(window->shownInputAccessoryView(), fieldCell("Url")->predictionBar());
    focusedField()->resignFirstResponder();
    settle();
    EXPECT_FALSE(window->shownInputAccessoryView());
    EXPECT_EQ(windowText().find("Toolbar:"), std::string::npos) << windowText();
}

// A web-site proposal fills the address, the title (in quick mode) and the
// icon, which the save then gives the new item.
TEST_F(ItemEditControllerTest, WebSiteProposalFillsAddressAndTitle) {
    editor = std::make_shared<ItemEditTableViewController>();
    editor->setTemplaceIC(templateIC(kWebLoginTemplate));
    editor->setIsSwiftMode(true);
    editor->setCreationContext({categoryIC(), {}});
    navigation = std::make_shared<platform::UINavigationController>(editor);
    show(navigation);

    typeInto("Url", "exa");
    auto cell = fieldCell("Url");
    ASSERT_EQ(cell->mode(), EditTableViewCell::Mode::URL);
    EXPECT_EQ(cell->proposalTitles(), std::vector<std::string>{"Example"});
    cell->proposalButtons().front()->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    settle();
    EXPECT_EQ(cell->fieldValue()->text(), "https://www.example.com");
    EXPECT_EQ(editor->mainTitle(), "Example");
    ASSERT_TRUE(editor->newIcon());
    runCommand("tap Done", 1);
    auto detail = std::dynamic_pointer_cast<ItemDetailTableViewController>(navigation->topViewController());
    ASSERT_TRUE(detail && detail->itemIC());
    EXPECT_EQ(detail->itemIC()->getIcon(), editor->newIcon());
    EXPECT_EQ(detail->itemIC()->getValueForFieldName("Url"), "https://www.example.com");
}

// Typing through a mask: a full field takes deletions only.
TEST_F(ItemEditControllerTest, FullMaskedFieldTakesOnlyDeletions) {
    openCreation(kCreditCardTemplate);
    auto cell = fieldCell("CVV");
    ASSERT_EQ(cell->mask(), std::optional<std::string>("9999"));
    typeInto("CVV", "1234");
    EXPECT_EQ(cell->fieldValue()->text(), "1234");
    runCommand("type 5", 0);
    EXPECT_EQ(cell->fieldValue()->text(), "1234");
    EXPECT_TRUE(editor->textFieldShouldChangeCharactersInRangeReplacementString(*cell->fieldValue(),
                                                                                platform::NSMakeRange(3, 1), ""));
}

// Typing into the editor's fields goes through each field's mask, key by key
// as a person types or at once as a paste; what the field shows is also what
// the row model keeps. Fields without a mask take everything.
TEST_F(ItemEditControllerTest, TypingThroughTheFieldsMasks) {
    struct Case {
        const char* name;
        const char* templateID;
        const char* field;
        std::vector<std::string> actions;  // "type x" key by key, "paste xy" at once, "delete"
        const char* expected;
    };
    const char* kBankAccountTemplate = "BBFFC705-802C-4340-A7D0-E5EE71156DEE";
    const std::vector<Case> cases = {
        {"separators inserted while typing", kCreditCardTemplate, "Card Number", {"type 4111222233334444"},
         "4111 2222 3333 4444"},
        {"a typed separator is refused, the mask's inserted", kCreditCardTemplate, "Card Number", {"type 4111 2"},
         "4111 2"},
        {"a letter at a digit position is refused", kCreditCardTemplate, "Card Number", {"type 41a1"}, "411"},
        {"a paste gets no separator, then the mask goes on", kCreditCardTemplate, "Card Number",
         {"paste 41112222", "type 3"}, "411122223"},
        {"a paste with a letter is dropped whole", kCreditCardTemplate, "Card Number", {"paste 4111x"}, ""},
        {"full length takes no more", kCreditCardTemplate, "CVV", {"type 12345"}, "1234"},
        {"full length takes a deletion", kCreditCardTemplate, "CVV", {"type 1234", "delete"}, "123"},
        {"letters upper-cased, separator inserted", kBankAccountTemplate, "IBAN", {"type de891"}, "DE89 1"},
        {"no mask takes everything", kCreditCardTemplate, "Issuing Bank", {"type a-b/c"}, "a-b/c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openCreation(c.templateID);
        auto cell = fieldCell(c.field);
        ASSERT_TRUE(cell);
        ASSERT_TRUE(cell->fieldValue()->becomeFirstResponder());
        settle();
        for (const auto& action : c.actions) {
            if (action.rfind("type ", 0) == 0) runCommand(action, 0);
            else if (action.rfind("paste ", 0) == 0) cell->fieldValue()->insertText(action.substr(6));
            else if (action == "delete") cell->fieldValue()->deleteBackward();
            settle();
        }
        EXPECT_EQ(cell->fieldValue()->text(), c.expected);
        EXPECT_EQ(editor->rowModel().rowAt(pathOfField(c.field))->text, c.expected);
    }
}

// Done on a new item saves what was typed and pushes the new item's detail.
TEST_F(ItemEditControllerTest, DoneOnANewItemSavesAndShowsItsDetail) {
    openCreation(kWebLoginTemplate);
    runCommand("type Bank", 0);
    typeInto("Username", "jdoe");
    typeInto("Password", "pa55");
    runCommand("tap Done", 1);
    auto detail = std::dynamic_pointer_cast<ItemDetailTableViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    ASSERT_TRUE(detail->itemIC());
    EXPECT_EQ(detail->itemIC()->title(), "Bank");
    EXPECT_EQ(detail->itemIC()->getValueForFieldName("Username"), "jdoe");
    EXPECT_EQ(detail->itemIC()->getValueForFieldName("Password"), "pa55");
    EXPECT_NE(windowText().find("Bank"), std::string::npos);
}

// The detail's "Edit": Done writes and returns to the detail; Cancel writes nothing.
TEST_F(ItemEditControllerTest, EditingFromTheDetailSavesOrCancels) {
    auto item = savedWebLogin("ann", "old", "https://shop.example");
    openEditing(item);
    ASSERT_TRUE(editor);
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_NE(windowText().find("Delete the item"), std::string::npos);

    clearField("Password");
    runCommand("type changed", 0);
    runCommand("tap Cancel", 1);
    EXPECT_NE(navigation->topViewController(), editor);
    EXPECT_EQ(item->getValueForFieldName("Password"), "old");

    editor = ItemEditTableViewController::openEditorForItem(item, categoryIC(), navigation->topViewController());
    settle(1);
    clearField("Password");
    runCommand("type changed", 0);
    runCommand("tap Done", 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<ItemDetailTableViewController>(navigation->topViewController()));
    EXPECT_EQ(item->getValueForFieldName("Password"), "changed");
}

// The logins are read once while the editor is open; closing it forgets them,
// so the next editor sees the logins saved in between.
TEST_F(ItemEditControllerTest, ClosingTheEditorForgetsTheLogins) {
    auto item = savedWebLogin("john", "a", "https://a.example");
    savedWebLogin("john", "b", "https://b.example");
    openEditing(item);
    ASSERT_TRUE(editor);
    clearField("Username");
    EXPECT_EQ(fieldCell("Username")->proposalTitles().front(), "john");
    for (const char* site : {"https://c.example", "https://d.example", "https://e.example"})
        savedWebLogin("zoe", "c", site);
    runCommand("type z", 0);
    EXPECT_EQ(fieldCell("Username")->proposalTitles(), (std::vector<std::string>{""}));  // read when it opened
    runCommand("tap Cancel", 1);
    EXPECT_NE(navigation->topViewController(), editor);

    editor = ItemEditTableViewController::openEditorForItem(item, categoryIC(), navigation->topViewController());
    settle(1);
    clearField("Username");
    EXPECT_EQ(fieldCell("Username")->proposalTitles().front(), "zoe");
    runCommand("type z", 0);
    EXPECT_EQ(fieldCell("Username")->proposalTitles(), (std::vector<std::string>{"zoe"}));
}

// Without the item's data key Done says why and the editor stays open.
TEST_F(ItemEditControllerTest, DoneWithoutTheDataKeyKeepsTheEditorOpen) {
    auto item = savedWebLogin("ann", "old", "https://shop.example");
    openEditing(item);
    clearField("Password");
    runCommand("type changed", 0);
    Vault::app()->dataKeys()->removeDataKeyFromMemory();
    runCommand("tap Done", 1);
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_TRUE(std::dynamic_pointer_cast<platform::UIAlertController>(navigation->presentedViewController()))
        << windowText();
    unlockWithKeys({{CryptoHelper::getDeviceID(), kThisDeviceKey}});
    EXPECT_EQ(item->getValueForFieldName("Password"), "old");
}

// Pictures of the editor: a card with its inline date picker open.
TEST_F(ItemEditControllerTest, ScreenshotWithTheDatePickerOpen) {
    openCreation(kCreditCardTemplate);
    runCommand("type My Visa", 0);
    typeInto("Card Holder", "J DOE");
    table()->simulateUserTapOnRowAtIndexPath(pathOfField("Expiry Date"));
    settle(1);
    ASSERT_TRUE(editor->currentEditingDatePickerIndex());
    table()->scrollToRowAtIndexPath(*editor->currentEditingDatePickerIndex(),
                                    platform::UITableViewScrollPosition::Middle, false);
    settle();
    EXPECT_TRUE(std::filesystem::exists(writeEditPicture("date-picker-open.png")));
}

// Locking while a new item is being filled in closes the whole creation flow
// without animation; nothing is saved.
TEST_F(ItemEditControllerTest, LockingClosesTheCreationFlow) {
    auto root = std::make_shared<platform::UIViewController>();
    show(root);
    editor = std::make_shared<ItemEditTableViewController>();
    editor->setTemplaceIC(templateIC(kWebLoginTemplate));
    editor->setCreationContext({categoryIC(), root});
    navigation = std::make_shared<platform::UINavigationController>(editor);
    root->presentViewController(navigation, false);
    settle(1);
    runCommand("type Unsaved", 0);
    ASSERT_EQ(root->presentedViewController(), navigation);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        kLockDoorWillCloseNotification, nullptr);
    settle(1);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_FALSE(editor->itemIC());
}

}  // namespace
}  // namespace kestrin::test
