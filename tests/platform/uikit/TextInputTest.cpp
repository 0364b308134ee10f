/*
 * Checks text entry from the touch or focus call that starts editing, through the delegate's
 * vetoes, to the text, events and keyboard that result. The fixture puts a bare view controller in
 * a window, and the tests add fields, a text view or a search bar to its view, because a field
 * outside a window cannot take the focus. Typing is simulated with insertText, where "\n" plays
 * the return key for fields and the search bar but is ordinary text for a text view. Delegates
 * append to a log or count calls, so both the outcome and the order of calls can be compared.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/terminal/TouchSynthesizer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UISearchBarDelegate.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextFieldDelegate.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UITextViewDelegate.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

using namespace platform;
using Log = std::vector<std::string>;

// Allows digits only, up to five, and records what it is asked.
class DigitsDelegate : public UITextFieldDelegate {
public:
    Log log;
    // When false, the log still gets "shouldBegin", but the field must not take the focus.
    bool allowBegin = true;
    bool textFieldShouldBeginEditing(UITextField&) override {
        log.push_back("shouldBegin");
        return allowBegin;
    }
    void textFieldDidBeginEditing(UITextField&) override { log.push_back("didBegin"); }
    void textFieldDidEndEditing(UITextField&) override { log.push_back("didEnd"); }
    bool textFieldShouldChangeCharactersInRangeReplacementString(UITextField& field, NSRange range,
                                                                 const std::string& text) override {
        // The entry reads location, length, then the quoted replacement: typing "1" into an empty
        // field gives "change 0,0 '1'", and deleting the fifth character gives "change 4,1 ''".
        log.push_back("change " + std::to_string(range.location) + "," + std::to_string(range.length) + " '" + text + "'");
        // An empty replacement is a deletion. It has to pass before the length test, or a field
        // holding five digits could no longer be shortened.
        if (text.empty()) return true;
        // The length is the one before the change, so a fifth digit passes at 4 and a sixth is
        // refused at 5. The cast is needed because std::isdigit is undefined for negative char
        // values.
        return utf16Length(field.text()) < 5 && std::isdigit(static_cast<unsigned char>(text[0]));
    }
    bool textFieldShouldReturn(UITextField&) override {
        log.push_back("return");
        return true;
    }
};

class TextInputTest : public UIKitTestCase {
protected:
    void SetUp() override {
        UIKitTestCase::SetUp();
        screen = std::make_shared<UIViewController>();
        window = showInWindow(screen);
    }
    // Fields are 30 high, so the ones the tests place at 100 and 150 do not overlap and a tap on
    // one cannot hit the other.
    std::shared_ptr<UITextField> addField(double y) {
        auto field = std::make_shared<UITextField>(CGRect{{20, y}, {200, 30}});
        screen->view()->addSubview(field);
        return field;
    }
    std::shared_ptr<UIViewController> screen;
    std::shared_ptr<UIWindow> window;
};

TEST_F(TextInputTest, TypingPassesTheDelegateCharacterByCharacter) {
    auto field = addField(100);
    auto delegate = std::make_shared<DigitsDelegate>();
    field->setDelegate(delegate);
    int changes = 0;
    field->addTarget(nullptr, "changed:", [&](UIControl&) { ++changes; }, UIControlEventEditingChanged);
    int notified = 0;
    // Passing the field as the sender limits the count to this field's own notifications.
    auto token = NSNotificationCenter::defaultCenter().addObserverForName(
        UITextFieldTextDidChangeNotification, field.get(), [&](const NSNotification&) { ++notified; });

    TouchSynthesizer().tapView(field);
    ASSERT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(window->isKeyboardVisible());
    // Of the seven inserts, "x" fails the digit test and "6" arrives when the field already holds
    // five, which leaves "12345". The refused two raise neither the control event nor the
    // notification, hence 5 for both counters.
    for (const char* c : {"1", "x", "2", "3", "4", "5", "6"}) field->insertText(c);
    EXPECT_EQ(field->text(), "12345");
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(notified, 5);
    field->deleteBackward();
    EXPECT_EQ(field->text(), "1234");
    EXPECT_EQ(delegate->log.front(), "shouldBegin");
    EXPECT_EQ(delegate->log[1], "didBegin");
    EXPECT_EQ(delegate->log[2], "change 0,0 '1'");
    // A deletion asks the delegate too, with the range of the character about to go: the last of
    // "12345" is at location 4 with length 1.
    EXPECT_EQ(delegate->log.back(), "change 4,1 ''");
}

TEST_F(TextInputTest, RefusedBeginKeepsTheFocusAway) {
    auto field = addField(100);
    auto delegate = std::make_shared<DigitsDelegate>();
    delegate->allowBegin = false;
    field->setDelegate(delegate);
    TouchSynthesizer().tapView(field);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(window->isKeyboardVisible());
    // A field outside any window cannot take the focus.
    auto loose = std::make_shared<UITextField>();
    EXPECT_FALSE(loose->becomeFirstResponder());
}

TEST_F(TextInputTest, ReturnKeyEndsEditingOnlyWhenSomeoneListens) {
    auto first = addField(100);
    auto second = addField(150);
    first->becomeFirstResponder();
    // Nothing listens for UIControlEventEditingDidEndOnExit yet, so the return key leaves the
    // focus where it is.
    first->insertText("\n");
    EXPECT_TRUE(first->isFirstResponder());
    // A chain: the first field's return moves the focus to the second.
    first->addTarget(nullptr, "next:", [&](UIControl&) { second->becomeFirstResponder(); },
                     UIControlEventEditingDidEndOnExit);
    // The handler moves the focus while the first field is still dealing with the return key. The
    // first must end its editing without taking the focus away from the second again.
    first->insertText("\n");
    EXPECT_TRUE(second->isFirstResponder());
    EXPECT_FALSE(first->isEditing());
    // The handler is empty on purpose: having a listener registered is enough to make the return
    // key end editing.
    second->addTarget(nullptr, "done:", [](UIControl&) {}, UIControlEventEditingDidEndOnExit);
    second->insertText("\n");
    EXPECT_FALSE(window->firstResponder());
    EXPECT_FALSE(window->isKeyboardVisible());
}

TEST_F(TextInputTest, KeyboardNotificationsOnlyWhenItComesAndGoes) {
    Log seen;
    std::vector<std::shared_ptr<NotificationObserver>> tokens;
    for (const char* name : {UIKeyboardWillShowNotification, UIKeyboardWillHideNotification}) {
        // A null sender means notifications from any object are recorded. The entry joins the name
        // and the keyboard's end frame.
        tokens.push_back(NSNotificationCenter::defaultCenter().addObserverForName(name, nullptr, [&](const NSNotification& n) {
            seen.push_back(n.name + " " + n.userInfo[UIKeyboardFrameEndUserInfoKey].stringOr());
        }));
    }
    auto a = addField(100);
    auto b = addField(150);
    a->becomeFirstResponder();
    b->becomeFirstResponder();  // the keyboard stays up
    screen->view()->endEditing(true);
    // One show and one hide, although two fields had the focus in turn. The shown keyboard ends at
    // y 451, which with its height of 216 reaches 667, the bottom of the screen; the hidden one
    // ends with its top at 667, just below the visible area.
    EXPECT_EQ(seen, (Log{std::string(UIKeyboardWillShowNotification) + " {{0, 451}, {375, 216}}",
                         std::string(UIKeyboardWillHideNotification) + " {{0, 667}, {375, 216}}"}));
}

TEST_F(TextInputTest, RemovingTheFieldFromTheWindowEndsItsEditing) {
    auto field = addField(100);
    auto delegate = std::make_shared<DigitsDelegate>();
    field->setDelegate(delegate);
    field->becomeFirstResponder();
    // The local pointer keeps the field alive after its superview lets go, so its state can still
    // be read below.
    field->removeFromSuperview();
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(delegate->log.back(), "didEnd");
    EXPECT_FALSE(window->isKeyboardVisible());
}

TEST_F(TextInputTest, TextViewTypesLineBreaksAndTellsItsDelegate) {
    struct Notes : UITextViewDelegate {
        int changes = 0;
        void textViewDidChange(UITextView&) override { ++changes; }
        // Refuses exactly "!", so one insert in the sequence below is dropped while the line break
        // passes.
        bool textViewShouldChangeTextInRangeReplacementText(UITextView&, NSRange, const std::string& t) override {
            return t != "!";
        }
    };
    auto view = std::make_shared<UITextView>(CGRect{{20, 100}, {300, 200}});
    screen->view()->addSubview(view);
    auto notes = std::make_shared<Notes>();
    view->setDelegate(notes);
    TouchSynthesizer().tapView(view);
    ASSERT_TRUE(view->isFirstResponder());
    // Four inserts, of which "!" is refused: the text becomes "a\nb" and the delegate hears of
    // three changes. Unlike in a field, the line break stays in the text.
    for (const char* c : {"a", "\n", "!", "b"}) view->insertText(c);
    EXPECT_EQ(view->text(), "a\nb");
    EXPECT_EQ(notes->changes, 3);
    // Turning editing off must also stop insertText, even though the view had the focus when it
    // was called.
    view->setEditable(false);
    view->insertText("c");
    EXPECT_EQ(view->text(), "a\nb");
}

TEST_F(TextInputTest, SearchBarTellsItsDelegate) {
    struct Search : UISearchBarDelegate {
        Log log;
        void searchBarTextDidChange(UISearchBar&, const std::string& text) override { log.push_back("text " + text); }
        void searchBarSearchButtonClicked(UISearchBar&) override { log.push_back("search"); }
        void searchBarCancelButtonClicked(UISearchBar&) override { log.push_back("cancel"); }
    };
    auto bar = std::make_shared<UISearchBar>();
    screen->view()->addSubview(bar);
    auto search = std::make_shared<Search>();
    bar->setDelegate(search);
    bar->showsCancelButton = true;
    // The focus is requested on the bar, but the typing goes to its inner field; the bar passes
    // the field's events on to its own delegate.
    ASSERT_TRUE(bar->becomeFirstResponder());
    bar->searchField()->insertText("g");
    bar->searchField()->insertText("i");
    bar->searchField()->insertText("\n");
    TouchSynthesizer().tapView(bar->cancelButton());
    // The text entries carry the whole text so far, not the character typed. The line break turns
    // into "search" and adds nothing to the text, and cancelling leaves "gi" in place.
    EXPECT_EQ(search->log, (Log{"text g", "text gi", "search", "cancel"}));
    EXPECT_EQ(bar->text(), "gi");
}

}  // namespace
// Stands outside the unnamed namespace but can still use the fixture, whose name stays visible in
// the enclosing namespace to the end of this source file.
TEST_F(TextInputTest, SearchBarMakesRoomForItsCancelButtonWhileShown) {
    auto bar = std::make_shared<UISearchBar>(CGRect{{0, 20}, {375, 44}});
    screen->view()->addSubview(bar);
    bar->setShowsCancelButton(true, false);
    // Frames are read below, so the pending layout has to be carried out first; the same holds
    // after the button is hidden again.
    window->layoutIfNeeded();
    auto cancel = bar->cancelButton();
    auto field = bar->searchField();
    ASSERT_EQ(cancel->superview(), bar);
    EXPECT_FALSE(cancel->isHidden());
    EXPECT_GT(cancel->frame().size.width, 0);
    EXPECT_LE(CGRectGetMaxX(cancel->frame()), 375);
    EXPECT_LE(CGRectGetMaxX(field->frame()), CGRectGetMinX(cancel->frame())) << "the field and the button do not overlap";
    bar->setShowsCancelButton(false, false);
    window->layoutIfNeeded();
    EXPECT_TRUE(cancel->isHidden());
    // The hidden button's frame still serves as the mark: the field must now reach past the
    // button's left edge.
    EXPECT_GT(CGRectGetMaxX(field->frame()), CGRectGetMinX(cancel->frame())) << "the field takes the room back";
}

}  // namespace kestrin::test
