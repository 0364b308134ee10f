/*
 * Checks the form that edits an item's title and notes: what it writes, when it asks to be closed
 * and how it keeps the active control clear of the keyboard. Tests open it inside a navigation
 * controller on an item saved during set-up. The outcome is read from three places: a delegate
 * counts requests to close, an observer counts change notifications, and the item shows what was
 * written. Focus and keyboard events are mostly passed to the controller by direct calls.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIGeometry.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIWindow.h"
#include "store/ContextObject+FileChanges.h"
#include "store/ErrorManagement.h"
#include "tests/ui/edit/EditWindowFixture.h"
#include "ui/edit/ItemInfoEditViewController.h"
#include "ui/edit/ItemInfoEditViewControllerDelegate.h"

namespace kestrin::test {
namespace {

using namespace platform;

// Only counts, and does not take the form off the screen. A test can therefore go on using the
// same editor after Cancel.
class ClosingDelegate : public ItemInfoEditViewControllerDelegate {
public:
    void itemInfoViewControllerDissmiss(ItemInfoEditViewController&) override { ++closes; }
    int closes = 0;
};

class ItemInfoEditViewControllerTest : public EditWindowTest {
protected:
    void SetUp() override {
        EditWindowTest::SetUp();
        item = newItem(kWebLoginTemplate);
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->setTitle(std::string("My bank")));
        ASSERT_TRUE(item->setValueForFieldID(std::string("Branch in town"), ItemInfoEditViewController::kNotesFieldID));
        // Committed with false for the notification and before the observer below exists, so
        // commits starts at 0 and counts only what follows.
        ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
        changes = NSNotificationCenter::defaultCenter().addObserverForName(
            FileChanges::kChangeOnItem, nullptr, [this](const NSNotification&) { ++commits; });
    }
    void TearDown() override {
        // The observer's lambda holds a plain this, so the handle is given up before the base
        // fixture is torn down.
        changes.reset();
        EditWindowTest::TearDown();
    }

    // A null edited gives a form without an item. The item and the delegate are set before the
    // controller is shown, so both are in place when its view loads.
    std::shared_ptr<ItemInfoEditViewController> open(const std::shared_ptr<ItemInterationController>& edited) {
        auto editor = std::make_shared<ItemInfoEditViewController>();
        editor->itemIC = edited;
        editor->setDelegate(delegate);
        show(std::make_shared<UINavigationController>(editor));
        return editor;
    }

    // The frame is stored under the begin key only, and its height is the one value that varies. A
    // handler reading the end frame would find nothing here.
    static NSNotification keyboardOfHeight(double height) {
        Value info;
        info.set(UIKeyboardFrameBeginUserInfoKey, NSStringFromCGRect({{0, 568}, {320, height}}));
        return NSNotification{UIKeyboardDidShowNotification, nullptr, info};
    }

    std::shared_ptr<ItemInterationController> item;
    std::shared_ptr<ClosingDelegate> delegate = std::make_shared<ClosingDelegate>();
    std::shared_ptr<NotificationObserver> changes;
    int commits = 0;
};

TEST_F(ItemInfoEditViewControllerTest, SaveWritesNotesAndTitleAndCommitsOnce) {
    auto editor = open(item);
    EXPECT_EQ(editor->itemTitleField()->text(), "My bank");
    EXPECT_EQ(editor->itemNoteTextView()->text(), "Branch in town");
    EXPECT_NE(windowText().find("Edit Infos"), std::string::npos) << windowText();
    writeEditPicture("item-info-editor.png");

    runCommand("tap My bank", 0);
    // Typing adds to the text already present, as the notes show further down, so the old title
    // has to be cleared first.
    runCommand("clear", 0);
    runCommand("type My other bank", 0);
    runCommand("return", 0);  // on to the notes
    EXPECT_EQ(editor->activeFirstResponder(), editor->itemNoteTextView());
    runCommand("type , open on Sundays", 0);
    runCommand("tap Save", 0);

    EXPECT_EQ(delegate->closes, 1);
    // Title and notes both changed, but they go out in one commit and so give one notification.
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(item->title(), std::optional<std::string>("My other bank"));
    EXPECT_EQ(item->getValueForFieldID(ItemInfoEditViewController::kNotesFieldID),
              std::optional<std::string>("Branch in town, open on Sundays"));
    EXPECT_FALSE(local()->moc()->hasChanges());
    EXPECT_TRUE(ErrorManagement::recordedReports().empty());
}

TEST_F(ItemInfoEditViewControllerTest, CancelWritesNothingAndAFailedSaveKeepsTheFormOpen) {
    auto editor = open(item);
    editor->itemTitleField()->setText("Renamed");
    runCommand("tap Cancel", 0);
    EXPECT_EQ(delegate->closes, 1);
    EXPECT_EQ(commits, 0);
    // The text typed before Cancel stayed in the field and never reached the item.
    EXPECT_EQ(item->title(), std::optional<std::string>("My bank"));

    // An item that can no longer be written: reported, nothing committed, still open.
    item->markAsUnusable();
    editor->itemNoteTextView()->setText("Lost?");
    editor->saveItemInfo();
    // Still 1 from the Cancel above: the failed save did not ask to close, and the typed note is
    // kept in the form.
    EXPECT_EQ(delegate->closes, 1);
    EXPECT_EQ(commits, 0);
    ASSERT_EQ(ErrorManagement::recordedReports().size(), 1u);
    EXPECT_EQ(ErrorManagement::recordedReports().front().context, "save DB");
    EXPECT_EQ(editor->itemNoteTextView()->text(), "Lost?");

    // Without an item the form is empty and Save only closes.
    auto empty = open(nullptr);
    EXPECT_EQ(empty->itemTitleField()->text(), "");
    // There is nothing to write, yet the delegate is still asked to close, which takes the count
    // from 1 to 2.
    empty->saveItemInfo();
    EXPECT_EQ(delegate->closes, 2);
}

TEST_F(ItemInfoEditViewControllerTest, TheKeyboardScrollsTheActiveControlIntoView) {
    auto editor = open(item);
    // Fixed frames make the result independent of the device: 480 - 216 leaves 264 points, and the
    // notes begin at 300.
    editor->view()->setFrame({{0, 0}, {320, 480}});
    editor->itemNoteTextView()->setFrame({{20, 300}, {280, 100}});
    // The keyboard handler scrolls for the active control, which this call sets, so it has to come
    // first.
    editor->textViewDidBeginEditing(*editor->itemNoteTextView());
    editor->keyboardDidShow(keyboardOfHeight(216));
    // 300 lies below the 264 points the keyboard leaves: scrolled by 300 - 216.
    EXPECT_EQ(editor->scrollView()->contentOffset().y, 84);
    EXPECT_EQ(editor->scrollView()->contentInset(), (UIEdgeInsets{0, 0, 216, 0}));

    // A control within the visible part stays where it is.
    editor->itemTitleField()->setFrame({{20, 40}, {280, 30}});
    editor->textFieldDidBeginEditing(*editor->itemTitleField());
    // Read just before the second notification, so the check is that nothing moves, whatever the
    // position is by then.
    const double before = editor->scrollView()->contentOffset().y;
    editor->keyboardDidShow(keyboardOfHeight(216));
    EXPECT_EQ(editor->scrollView()->contentOffset().y, before);
}

TEST_F(ItemInfoEditViewControllerTest, TheActiveControlIsPerScreenAndWeak) {
    auto first = open(item);
    auto second = std::make_shared<ItemInfoEditViewController>();
    // Asking for the view loads it together with its controls, without putting the form on the
    // screen.
    second->view();
    first->textFieldDidBeginEditing(*first->itemTitleField());
    EXPECT_EQ(first->activeFirstResponder(), first->itemTitleField());
    EXPECT_EQ(second->activeFirstResponder(), nullptr);

    // A control whose screen went away is not kept alive by another screen.
    std::weak_ptr<UIView> control;
    {
        auto gone = std::make_shared<ItemInfoEditViewController>();
        gone->view();
        gone->textViewDidBeginEditing(*gone->itemNoteTextView());
        // The test keeps only a weak reference. Once gone leaves the block, the control can
        // survive only if something else holds it strongly.
        control = gone->activeFirstResponder();
        EXPECT_FALSE(control.expired());
    }
    EXPECT_TRUE(control.expired());
    EXPECT_EQ(second->activeFirstResponder(), nullptr);

    // Return in another text field only answers yes.
    UITextField other;
    // Return in the title field moves on to the notes. A text field that is not the form's own
    // must not do that, so the title stays active.
    EXPECT_TRUE(first->textFieldShouldReturn(other));
    EXPECT_EQ(first->activeFirstResponder(), first->itemTitleField());
}

TEST_F(ItemInfoEditViewControllerTest, ATabletHasNoCancelAndIgnoresTheKeyboard) {
    // Set before the form is opened, so that it is built as on a tablet.
    useTablet();
    auto editor = open(item);
    EXPECT_EQ(editor->navigationItem()->leftBarButtonItem(), nullptr);
    EXPECT_NE(editor->navigationItem()->rightBarButtonItem(), nullptr);
    // On a phone this notification sets a bottom inset as high as the keyboard; here the inset
    // must stay zero.
    editor->keyboardDidShow(keyboardOfHeight(264));
    EXPECT_EQ(editor->scrollView()->contentInset(), UIEdgeInsetsZero);
    EXPECT_EQ(editor->supportedInterfaceOrientations(), UIInterfaceOrientationMaskAll);
}

}  // namespace
}  // namespace kestrin::test
