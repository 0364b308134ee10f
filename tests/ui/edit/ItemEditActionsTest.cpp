// The editor's actions as a person uses them: "Add field" with the field
// choice and a field of the user's own, "Delete the item", a background for
// an existing item, the category of a new item and the generator popover.

#include "ui/edit/ItemEditActions.h"

#include <gtest/gtest.h>

#include <regex>

#include "ui/browser/PasswordGeneratorController.h"
#include "items/FieldInteractionController.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIPopoverPresentationController.h"
#include "platform/uikit/UITableViewCell.h"
#include "store/ITEM.h"
#include "store/ZMFileType.h"
#include "tests/support/SettleUntil.h"
#include "tests/ui/edit/ItemEditFixture.h"
#include "ui/edit/BackgroundSelector.h"
#include "ui/edit/CreateNewItemFieldTableViewController.h"
#include "ui/edit/ItemEditIconHeader.h"
#include "ui/edit/ItemNewFieldChoiceTableViewController.h"
#include "ui/edit/NewFieldNameTableViewCell.h"
#include "ui/edit/PasswordGeneratorButton.h"

namespace kestrin::test {
namespace {

using List = ItemEditRowModel::List;

// Drives the item editor through taps and typing, and through direct calls to its actions where a
// picker or a list would report a choice. The tests open a saved login or a new item, change it,
// then check the editor's rows, its header or the item behind it. Stored results are read from the
// item, or from the detail that is on top after "Done" on a new one. added() refers into the
// current editor's row model, so its result should not be held across a change of rows or of
// editor.
class ItemEditActionsTest : public ItemEditTest {
protected:
    const std::vector<ItemEditRow>& added() { return editor->rowModel().rows(List::Secondary); }
    std::shared_ptr<platform::UIViewController> top() { return editor->navigationController()->topViewController(); }

    // "Add field", then the list's "New field": the creation screen on top.
    std::shared_ptr<CreateNewItemFieldTableViewController> openNewField() {
        // Needs an open editor whose "Add field" row can be tapped.
        runCommand("tap Add field", 1);
        auto choice = std::dynamic_pointer_cast<ItemNewFieldChoiceTableViewController>(top());
        // ASSERT_TRUE returns without a value and so cannot be used in this function. The failure
        // is recorded here and null returned, which the callers assert on.
        EXPECT_TRUE(choice);
        if (!choice) return nullptr;
        runCommand("tap New field", 1);
        return std::dynamic_pointer_cast<CreateNewItemFieldTableViewController>(top());
    }

    // Asks the item rather than the editor's rows, so it tells what "Done" handed over. A field
    // that is not there gives nullopt, which fails a comparison with a text just as a wrong value
    // does.
    std::optional<std::string> storedCustomValue(ItemInterationController& item, const std::string& name) {
        for (const auto& field : item.customFieldInteractionControllers())
            if (field->name() == name) return field->value();
        return std::nullopt;
    }
};

TEST_F(ItemEditActionsTest, ACustomFieldIsAddedSavedAndShownAgainOnReopening) {
    auto item = savedWebLogin("ann", "pw", "https://shop.example");
    openEditing(item);
    auto creation = openNewField();
    ASSERT_TRUE(creation);
    EXPECT_EQ(creation->selectedFieldType(), "String");
    // The name field has the focus from the start; the "type Locker" below relies on it, as no tap
    // comes first.
    EXPECT_EQ(creation->fieldNameTextField(), focusedField());
    runCommand("type Locker", 0);
    // Replaces the preselected "String". The choice labelled "PIN" gives the row the type "Numeric
    // Password" checked below.
    runCommand("tap PIN", 0);
    writeEditPicture("new-field.png");
    runCommand("tap Done", 1);

    ASSERT_EQ(top(), editor);
    // The field goes by its prefixed name "custom_Locker" in the model and in the item, while the
    // row shows the bare "Locker".
    const auto path = pathOfField("custom_Locker");
    const ItemEditRow* row = editor->rowModel().rowAt(path);
    ASSERT_TRUE(row);
    // 100 is the tag of the first field of the user's own; a second one would take 101.
    EXPECT_EQ(row->tag, 100);
    EXPECT_EQ(row->type, "Numeric Password");
    EXPECT_EQ(row->localizedFieldName, "Locker");
    EXPECT_EQ(added().back().kind, ItemEditRow::Kind::AddField);
    typeInto("custom_Locker", "4821");
    runCommand("tap Done", 1);
    EXPECT_EQ(storedCustomValue(*item, "custom_Locker"), "4821");

    // Reopened, the field is there with its value.
    editor = ItemEditTableViewController::openEditorForItem(item, categoryIC(), navigation->topViewController());
    settle(1);
    // Looked up afresh, because the reopened editor has a row model of its own and `row` points
    // into the former one.
    const ItemEditRow* again = editor->rowModel().rowAt(pathOfField("custom_Locker"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->text, "4821");
    EXPECT_EQ(again->type, "Numeric Password");
}

TEST_F(ItemEditActionsTest, ADuplicateNameIsRefusedAlsoAgainstStoredFields) {
    auto item = savedWebLogin("ann", "pw", "https://shop.example");
    ASSERT_TRUE(item->setValueForFieldName(std::string("B12"), "custom_Safe"));
    // Committed before the editor opens, so "Safe" is known from the stored fields and not from a
    // row added in this session.
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    openEditing(item);
    auto actions = editor->actions();
    ASSERT_TRUE(actions);
    // A name is compared with its prefix and with its case: "Safe" meets the stored "custom_Safe",
    // "safe" does not. The empty name is refused though no field bears it.
    struct Case {
        const char* name;
        bool refused;
    } cases[] = {{"", true}, {"Safe", true}, {"safe", false}, {"Garage", false}};
    for (const auto& c : cases) EXPECT_EQ(actions->doesAFieldAlreadyExistsForName(c.name), c.refused) << c.name;

    auto creation = openNewField();
    ASSERT_TRUE(creation);
    runCommand("type Safe", 0);
    runCommand("tap Done", 1);
    auto alert = std::dynamic_pointer_cast<platform::UIAlertController>(
        editor->navigationController()->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "A field with this name already exists.");
    // The refusal leaves the creation screen in place under the alert, so the typed name can be
    // changed instead of being lost.
    EXPECT_EQ(top(), creation);
}

TEST_F(ItemEditActionsTest, TemplateFieldsAreInsertedByTag) {
    auto item = savedWebLogin("ann", "pw", "https://shop.example");
    openEditing(item);
    runCommand("tap Add field", 1);
    auto choice = std::dynamic_pointer_cast<ItemNewFieldChoiceTableViewController>(top());
    ASSERT_TRUE(choice);
    writeEditPicture("field-choice.png");
    // A web login defines the note alone among the fields that can be added.
    EXPECT_EQ(editor->actions()->availableSecondaryFields(), std::vector<std::string>{"addNote"});
    EXPECT_EQ(choice->fields().size(), 1u);
    // Goes through the list's own delegate, which also shows that the list is connected to the
    // code that inserts the row and returns to the editor.
    choice->delegate()->itemNewFieldChoiceControllerDidSelectFieldName("addNote");
    settle(1);
    ASSERT_EQ(top(), editor);
    std::vector<std::string> names;
    // Rows without a field name are passed over, since the optional is dereferenced.
    for (const auto& row : added())
        if (row.fieldName) names.push_back(*row.fieldName);
    EXPECT_NE(std::find(names.begin(), names.end(), "addNote"), names.end());
    // The rows stay in tag order; "Add field" stays last, for fields of the
    // user's own, though no template field is left.
    for (size_t i = 1; i < added().size(); ++i) EXPECT_LE(added()[i - 1].tag, added()[i].tag);
    EXPECT_EQ(added().back().kind, ItemEditRow::Kind::AddField);
    // The note was the one field on offer, so once it is shown the offer is empty.
    EXPECT_TRUE(editor->actions()->availableSecondaryFields().empty());
}

// On every seeded template the field choice offers only fields the template
// defines, so that each can be chosen, filled and saved.
TEST_F(ItemEditActionsTest, EachTemplateOffersOnlyFieldsItCanSave) {
    // The expected names are in the order of the offer, as the vectors are compared element by
    // element.
    struct Case {
        const char* templateID;
        std::vector<std::string> offered;
    } cases[] = {
        {kWebLoginTemplate, {"addNote"}},
        {kNoteTemplate, {}},
        {"BBFFC705-802C-4340-A7D0-E5EE71156DEE",  // bank account
         {"addNote", "addContactName", "addContactPhone", "addContactMobile", "addContactEmail", "addWebsiteUrl",
          "addWebsiteLogin", "addWebsitePassword"}},
        {"5FE33451-447C-4B79-B1CC-9A1292F0E6C2",  // software licence
         {"addNote", "addWebsiteUrl", "addWebsiteLogin", "addWebsitePassword"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templateID);
        // Each template starts with a new item in a new editor, so fields added for the one before
        // do not shorten the offer.
        openCreation(c.templateID);
        runCommand("type Offered", 0);
        const auto offered = editor->actions()->availableSecondaryFields();
        EXPECT_EQ(offered, c.offered);
        for (const auto& name : offered)
            EXPECT_TRUE(editor->templaceIC()->getFieldInteractionControllerForFieldName(name)) << name;
        // The last one-line field offered, chosen, filled and saved with the new item.
        const auto last = std::find_if(offered.rbegin(), offered.rend(), [](const std::string& name) {
            // The search runs from the end and skips the note. For the bank account and the
            // software licence it stops at "addWebsitePassword".
            return name != "addNote";
        });
        // Reached by the web login, which offers the note alone, and by the note template, which
        // offers nothing. Their check ends with the offer.
        if (last == offered.rend()) continue;
        const std::string chosen = *last;
        // Calls the action as the choice list would, so the list need not be opened for each
        // template.
        editor->actions()->itemNewFieldChoiceControllerDidSelectFieldName(chosen);
        settle(1);
        typeInto(chosen, "kept");
        runCommand("tap Done", 1);
        // "Done" on a new item leaves its detail on top. The value is read from the item shown
        // there and not from the editor that took the typing.
        auto detail = std::dynamic_pointer_cast<ItemDetailTableViewController>(navigation->topViewController());
        ASSERT_TRUE(detail);
        ASSERT_TRUE(detail->itemIC());
        EXPECT_EQ(detail->itemIC()->getValueForFieldName(chosen), "kept");
    }
}

TEST_F(ItemEditActionsTest, DeleteAsksFirstAndPostsDeleteCurrentItem) {
    auto item = savedWebLogin("ann", "pw", "https://shop.example");
    openEditing(item);
    int posted = 0;
    // Registered before the first tap, so a notification sent ahead of the question would be
    // counted too.
    auto observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        ItemEditActions::kDeleteCurrentItemNotification, nullptr, [&](const platform::NSNotification&) { ++posted; });
    runCommand("tap Delete the item", 1);
    EXPECT_NE(windowText().find("Do you want to delete this item?"), std::string::npos);
    runCommand("tap Cancel", 1);
    // Neither the question nor "Cancel" may post; the count rises to 1 with the confirming tap
    // alone.
    EXPECT_EQ(posted, 0);
    runCommand("tap Delete the item", 1);
    runCommand("tap Delete", 1);
    EXPECT_EQ(posted, 1);
    // The block holds a reference to the local `posted`, and the center outlives the test, so the
    // observer must be gone before the function returns. The checks above are all EXPECT, which do
    // not return early and skip this line.
    platform::NSNotificationCenter::defaultCenter().removeObserver(observer);
}

TEST_F(ItemEditActionsTest, ABackgroundIsCommittedAtOnceForAnExistingItemOnlyOnSaveForANewOne) {
    auto item = savedWebLogin("ann", "pw", "https://shop.example");
    openEditing(item);
    // Stands in as the sender; the file name is handed to the action directly, without the
    // selector being shown.
    BackgroundSelector selector;
    editor->actions()->BackgroundSelectorImageFile(selector, "CardBackground_Note@2x.jpg");
    settle(1);
    ASSERT_TRUE(item->dbItem());
    // Read without a tap on "Done": for an item that already exists, choosing the background is
    // enough.
    EXPECT_EQ(item->dbItem()->BackgroundImage(), "CardBackground_Note@2x.jpg");

    openCreation(kWebLoginTemplate);
    editor->actions()->BackgroundSelectorImageFile(selector, "CardBackground_Note@2x.jpg");
    settle(1);
    typeInto("Username", "bob");
    runCommand("tap Done", 1);
    auto detail = std::dynamic_pointer_cast<ItemDetailTableViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    ASSERT_TRUE(detail->itemIC());
    // For a new item the choice is made before "Done" and has to be carried into the item that
    // "Done" creates.
    EXPECT_EQ(detail->itemIC()->dbItem()->BackgroundImage(), "CardBackground_Note@2x.jpg");
}

// The header shows the item's icon (its template's until it has its own), a
// picked picture in its place, and goes away when the picker's "No image"
// takes the icon off.
TEST_F(ItemEditActionsTest, TheIconHeaderShowsTheIconAndFollowsThePicker) {
    auto item = savedWebLogin("ann", "pw", "https://shop.example");
    // The item has no picture of its own yet, so this icon is its template's.
    ASSERT_TRUE(item->hasIcon());
    openEditing(item);
    auto header = editor->iconHeader();
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->isShown());
    // Showing the header means being the table's header view; when it is hidden the table has
    // none, so no empty band stays above the rows.
    EXPECT_EQ(table()->tableHeaderView(), header->view());
    EXPECT_EQ(header->view()->frame().size.height, ItemEditIconHeader::kHeight);
    EXPECT_NE(windowText().find("(Icon)"), std::string::npos);
    writeEditPicture("icon-header.png");

    auto picture = platform::UIImage::imageWithSize({64, 64});
    editor->actions()->imagePickerSelectedImage(picture);
    settle(1);
    EXPECT_TRUE(header->isShown());
    EXPECT_EQ(header->iconView()->image(), picture);
    EXPECT_EQ(header->iconView()->frame().size.width, ItemEditIconHeader::kIconSide);

    platform::UIViewController picker;
    // The picker reports "No image" by two null arguments. The controller passed first is just the
    // sender.
    editor->actions()->ultimateImagePickerSelectedImage(picker, nullptr, nullptr);
    settle(1);
    EXPECT_FALSE(header->isShown());
    EXPECT_FALSE(table()->tableHeaderView());

    // An item whose template names no picture has no header.
    auto bare = savedWebLogin("bob", "pw", "https://bare.example");
    // The web login's template brings an icon, so it is taken off the item itself to get one
    // without any.
    bare->item()->setdefaultIcon(std::nullopt);
    ASSERT_FALSE(bare->hasIcon());
    openEditing(bare);
    EXPECT_FALSE(editor->iconHeader()->isShown());
    EXPECT_FALSE(table()->tableHeaderView());
}

// "No image" in the picker, then Done, takes the icon off the item, be it a
// picture of its own or its template's built-in icon; Cancel keeps it.
TEST_F(ItemEditActionsTest, NoImageThenDoneRemovesTheIconAndCancelKeepsIt) {
    // Reads `editor` at the time of the call, so the same lambda serves every editor opened below.
    const auto chooseNoImage = [this] {
        platform::UIViewController picker;
        editor->actions()->ultimateImagePickerSelectedImage(picker, nullptr, nullptr);
        settle(1);
    };
    for (const bool ownPicture : {false, true}) {
        SCOPED_TRACE(ownPicture ? "a picture of its own" : "the built-in icon");
        auto item = savedWebLogin("ann", "pw", "https://shop.example");
        // The second round first gives the item a picture through an edit of its own. The file is
        // waited for, because it need not be there yet when "Done" returns, and its later removal
        // would prove nothing if it had never existed.
        if (ownPicture) {
            openEditing(item);
            editor->actions()->imagePickerSelectedImage(platform::UIImage::imageWithSize({64, 64}));
            runCommand("tap Done", 1);
            ASSERT_TRUE(settleUntil([&] { return item->fileExistForType(FileTypeItemIcon); }));
        }
        ASSERT_TRUE(item->hasIcon());
        // Confirms which kind of icon this round removes: the built-in one in the first, the
        // item's own in the second.
        ASSERT_EQ(item->hasDefaultIcon(), !ownPicture);

        openEditing(item);
        chooseNoImage();
        // The first edit is given up, which must leave the icon as it was; the second edit then
        // starts from the same state.
        runCommand("tap Cancel", 1);
        EXPECT_TRUE(item->hasIcon()) << "Cancel writes nothing";

        openEditing(item);
        chooseNoImage();
        runCommand("tap Done", 1);
        // Every source of an icon has to be cleared. With the file gone but the default icon kept,
        // the built-in picture would come back in place of the removed one.
        EXPECT_FALSE(item->hasIcon());
        EXPECT_FALSE(item->hasIconFile());
        EXPECT_FALSE(item->dbItem()->defaultIcon());
        EXPECT_FALSE(item->iconURL());
        // The built-in icon has no file of the item's own to delete, so the wait applies to the
        // second round alone.
        if (ownPicture) {
            EXPECT_TRUE(settleUntil([&] { return !item->fileExistForType(FileTypeItemIcon); }))
                << "the icon's file goes with it";
        }
        openEditing(item);
        EXPECT_FALSE(editor->iconHeader()->isShown()) << "the editor opened again shows no icon";
    }

    // A new item: "No image" drops the template's icon from what is created.
    openCreation(kWebLoginTemplate);
    chooseNoImage();
    typeInto("Username", "bob");
    runCommand("tap Done", 1);
    auto detail = std::dynamic_pointer_cast<ItemDetailTableViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    ASSERT_TRUE(detail->itemIC());
    EXPECT_FALSE(detail->itemIC()->hasIcon());
}

TEST_F(ItemEditActionsTest, APickedPictureIsStoredAsTheIconUnderAFreshUUIDName) {
    auto item = savedWebLogin("ann", "pw", "https://shop.example");
    openEditing(item);
    editor->actions()->imagePickerSelectedImage(platform::UIImage::imageWithSize({64, 64}));
    settle(1);
    runCommand("tap Done", 1);
    // Held as a copy, so it still has the first name after the second picture has replaced it on
    // the item.
    const auto first = item->iconURL();
    ASSERT_TRUE(first);
    // The usual form of 8-4-4-4-12 hexadecimal digits. regex_match needs the whole text to fit, so
    // a folder or a file extension around the UUID would fail.
    const std::regex uuid("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}");
    EXPECT_TRUE(std::regex_match(*first, uuid)) << *first;
    EXPECT_FALSE(item->dbItem()->defaultIcon());
    // The picture is the item's own icon, written with the commit.
    EXPECT_TRUE(item->hasIconFile());
    EXPECT_TRUE(settleUntil([&] { return item->fileExistForType(FileTypeItemIcon); }));

    // Another picture, another name.
    openEditing(item);
    editor->actions()->imagePickerSelectedImage(platform::UIImage::imageWithSize({32, 32}));
    runCommand("tap Done", 1);
    ASSERT_TRUE(item->iconURL());
    EXPECT_TRUE(std::regex_match(*item->iconURL(), uuid));
    // Replacing a picture does not reuse its name, so the name alone tells the new icon from the
    // old one.
    EXPECT_NE(item->iconURL(), first);
}

TEST_F(ItemEditActionsTest, TheGeneratorPopoverHandsItsPasswordToTheField) {
    openCreation(kWebLoginTemplate);
    auto cell = fieldCell("Password");
    // The generator is opened from the password cell's accessory view, which must be this button
    // and not an ordinary accessory.
    auto button = std::dynamic_pointer_cast<PasswordGeneratorButton>(cell->accessoryView());
    ASSERT_TRUE(button);
    runCommand("tap Password generator", 1);
    auto presented = std::dynamic_pointer_cast<platform::UINavigationController>(
        editor->navigationController()->presentedViewController());
    ASSERT_TRUE(presented);
    auto generator = std::dynamic_pointer_cast<PasswordGeneratorController>(presented->topViewController());
    ASSERT_TRUE(generator);
    EXPECT_EQ(presented->modalPresentationStyle(), platform::UIModalPresentationStyle::Popover);
    EXPECT_EQ(presented->preferredContentSize().width, 320);
    EXPECT_EQ(presented->preferredContentSize().height, 226);
    auto popover = editor->actions()->popoverPresentationController();
    ASSERT_TRUE(popover);
    // The arrow points right, so the popover lies to the left of its source. The source has no
    // width: it is an upright edge, not an area.
    EXPECT_EQ(popover->permittedArrowDirections(), platform::UIPopoverArrowDirectionRight);
    EXPECT_EQ(popover->sourceRect().size.width, 0);
    // The popover holds all its content: every control lies below the bars
    // and inside the popover's 320 by 226 points.
    EXPECT_EQ(presented->view()->frame().size.height, 226);
    // The controls' frames are in the coordinates of the generator's view, so they can be compared
    // with its bounds without conversion.
    const auto bounds = generator->view()->bounds();
    for (const auto& control : generator->view()->subviews()) {
        const auto frame = control->frame();
        EXPECT_GE(frame.origin.y, generator->topLayoutGuide()->length());
        EXPECT_LE(frame.origin.y + frame.size.height, bounds.size.height);
        EXPECT_LE(frame.origin.x + frame.size.width, bounds.size.width);
    }
    // It hangs from the password's row: the rows above it (the title) and
    // the bar stay in sight.
    {
        auto window = editor->view()->window();
        // The popover, the cell and the bar sit in different views, so their frames are converted
        // to the window's coordinates before being compared.
        const auto popoverFrame = presented->view()->convertRectToView(presented->view()->bounds(), window.get());
        const auto row = cell->convertRectToView(cell->bounds(), window.get());
        EXPECT_GE(popoverFrame.origin.y, row.origin.y);
        const auto bar = editor->navigationController()->navigationBar();
        EXPECT_GE(popoverFrame.origin.y, platform::CGRectGetMaxY(bar->convertRectToView(bar->bounds(), window.get())));
    }
    writeEditPicture("generator-popover.png");

    // Taken before the popover closes, as the value that "Done" has to hand over.
    const std::string password = generator->lastGeneratedPassword();
    generator->doneButtonPressed();
    settle(1);
    EXPECT_FALSE(editor->navigationController()->presentedViewController());
    // The actions let go of the popover when it closes, so they no longer refer to one that has
    // left the screen.
    EXPECT_FALSE(editor->actions()->popoverPresentationController());
    // Both the cell and the row model must have the password. Set in the cell alone, it would be
    // on screen while the model kept the old text.
    EXPECT_EQ(fieldCell("Password")->fieldValue()->text(), password);
    EXPECT_EQ(editor->rowModel().rowAt(pathOfField("Password"))->text, password);
}

}  // namespace
}  // namespace kestrin::test
