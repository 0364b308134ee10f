/*
 * Drives the keyboard toolbar's Previous, Next and Done buttons over a screen of three text fields
 * and checks the focus, the enabled buttons and what reaches the delegate. Previous and Next do
 * not end in the toolbar: it asks the delegate for a move, and the delegate focuses the field and
 * then reports it back as the current responder. Done reaches the delegate as a save or as a
 * dismissal, depending on the creation mode. Bad or missing responders must leave the position as
 * it was.
 */
#include <gtest/gtest.h>

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextField.h"
#include "store/ErrorManagement.h"
#include "tests/ui/common/ComponentScreens.h"
#include "ui/common/KeyobardToolBar.h"
#include "ui/common/UIResponder+FirstResponder.h"

namespace kestrin::test {
namespace {

using platform::UIResponder;
using platform::UITextField;

// A form of three fields whose owner moves the focus as the toolbar asks and
// then tells the toolbar, as the input-field screen does.
class FormOwner : public KeyobardToolBarDelegate {
public:
    void keyboardToolBarMoveToResponder(const std::shared_ptr<UIResponder>& responder) override {
        // Recorded before the focus moves, so the list keeps the requests in order, repeated ones
        // included.
        asked.push_back(responder);
        responder->becomeFirstResponder();
        // The lock fails once the toolbar is gone; the focus has moved by then and just the report
        // is skipped.
        if (auto bar = toolbar.lock()) bar->setCurrentResponder(responder);
    }
    void keyboardToolBarSavePressed() override { events.push_back("save"); }
    void keyboardToolBarKeyboardDismissPressed() override { events.push_back("dismiss"); }

    // Weak, so the delegate does not keep the toolbar alive and the two cannot own each other in a
    // cycle.
    std::weak_ptr<KeyobardToolBar> toolbar;
    std::vector<std::shared_ptr<UIResponder>> asked;
    std::vector<std::string> events;
};

class KeyobardToolBarTest : public ComponentScreenTest {
protected:
    void SetUp() override {
        ComponentScreenTest::SetUp();
        // The recorded reports outlive a single test, and one test below expects exactly two, so
        // SetUp starts from none.
        ErrorManagement::clearRecordedReports();
        screen = std::make_shared<platform::UIViewController>();
        auto root = screen->view();
        root->setBackgroundColor(platform::UIColor::colorWithWhite(0.94, 1));
        const char* names[] = {"Login", "Password", "Website"};
        for (int i = 0; i < 3; ++i) {
            // Labels sit at y 80, 140 and 200 with the fields 20 points lower. The last field ends
            // at 254, clear of the bar at 300.
            auto label = std::make_shared<platform::UILabel>(platform::CGRect{{16, 80.0 + 60 * i}, {100, 20}});
            label->setText(names[i]);
            root->addSubview(label);
            auto field = std::make_shared<UITextField>(platform::CGRect{{16, 100.0 + 60 * i}, {343, 34}});
            // The placeholder differs from the label's text, so a command such as "tap Password
            // here" names the field and not its label.
            field->setPlaceholder(std::string(names[i]) + " here");
            field->setBorderStyle(platform::UITextBorderStyle::RoundedRect);
            root->addSubview(field);
            fields.push_back(field);
        }
        toolbar = std::make_shared<KeyobardToolBar>();
        owner->toolbar = toolbar;
        toolbar->setDelegate(owner);
        // The bar sits on the keyboard, under the fields.
        auto bar = toolbar->view();
        bar->setFrame({{0, 300}, {root->bounds().size.width, KeyobardToolBar::kHeight}});
        root->addSubview(bar);
        window = showInWindow(screen);
        // The order of adding is the order Previous and Next walk: Login, Password, Website.
        for (const auto& field : fields) toolbar->addResponder(field);
    }

    std::shared_ptr<platform::UIViewController> screen;
    std::vector<std::shared_ptr<UITextField>> fields;
    std::shared_ptr<KeyobardToolBar> toolbar;
    std::shared_ptr<FormOwner> owner = std::make_shared<FormOwner>();
    std::shared_ptr<platform::UIWindow> window;
};

// Starts on the middle field, which has a neighbour on both sides, then goes 1, 0, 1, 2 so that
// both ends are reached and their button turns off.
TEST_F(KeyobardToolBarTest, PreviousAndNextWalkTheThreeFields) {
    EXPECT_EQ(FirstResponder::currentFirstResponder(), nullptr) << "no field has the focus yet";
    command("tap Password here");
    EXPECT_EQ(FirstResponder::currentFirstResponder(), fields[1]);
    // The owner reports just the moves the toolbar asked for, so after a tap on a field the test
    // has to tell the toolbar its position.
    toolbar->setCurrentResponder(fields[1]);
    EXPECT_TRUE(toolbar->previousButton()->isEnabled());
    EXPECT_TRUE(toolbar->nextButton()->isEnabled());
    screenshot("keyboard-toolbar");

    command("tap Previous");
    ASSERT_EQ(owner->asked.size(), 1u);
    EXPECT_EQ(owner->asked.back(), fields[0]);
    EXPECT_EQ(FirstResponder::currentFirstResponder(), fields[0]);
    EXPECT_FALSE(toolbar->previousButton()->isEnabled()) << "nothing before the first field";

    command("tap Next");
    command("tap Next");
    EXPECT_EQ(owner->asked.back(), fields[2]);
    EXPECT_EQ(toolbar->currentResponder(), fields[2]);
    EXPECT_FALSE(toolbar->nextButton()->isEnabled()) << "nothing after the last field";
    // The handler is called directly because a disabled button takes no tap. The count before the
    // call shows whether it asked for anything.
    const size_t asked = owner->asked.size();
    toolbar->keyboardToolBarNextButtonPressed();
    EXPECT_EQ(owner->asked.size(), asked) << "Next at the end asks for nothing";
}

TEST_F(KeyobardToolBarTest, DoneSavesInCreationModeAndDismissesOtherwise) {
    EXPECT_EQ(toolbar->OKButton()->title(), "Done");
    toolbar->setIsCreationMode(true);
    // Gives the focus to a field, so that the check after saving can tell whether it was taken
    // away.
    fields[0]->becomeFirstResponder();
    command("tap Done");
    EXPECT_EQ(owner->events, (std::vector<std::string>{"save"}));
    EXPECT_EQ(FirstResponder::currentFirstResponder(), fields[0]) << "saving never dismisses the keyboard itself";
    toolbar->setIsCreationMode(false);
    command("tap Done");
    EXPECT_EQ(owner->events, (std::vector<std::string>{"save", "dismiss"}));
}

TEST_F(KeyobardToolBarTest, AnUnknownResponderIsReportedAndChangesNothing) {
    // The middle field is made current first: both buttons are then enabled, and a wrong change of
    // position would show in at least one of them.
    toolbar->setCurrentResponder(fields[1]);
    auto stranger = std::make_shared<UITextField>();
    toolbar->setCurrentResponder(stranger);
    toolbar->setCurrentResponder(nullptr);
    const auto reports = ErrorManagement::recordedReports();
    ASSERT_EQ(reports.size(), 2u);
    // Searching backwards from position 0 can match just at the start, which makes this a prefix
    // test. The address after 0x differs from run to run and is left out.
    EXPECT_EQ(reports[0].message.rfind("Invalid current Responder <UITextField: 0x", 0), 0u) << reports[0].message;
    EXPECT_EQ(toolbar->currentResponder(), fields[1]);
    EXPECT_TRUE(toolbar->previousButton()->isEnabled());
    EXPECT_TRUE(toolbar->nextButton()->isEnabled());
}

// With nothing listed there is no current responder and no neighbour, so resigning, Previous and
// Next must all return without asking the delegate.
TEST_F(KeyobardToolBarTest, AnEmptyListIsLeftAlone) {
    auto empty = std::make_shared<KeyobardToolBar>();
    auto other = std::make_shared<FormOwner>();
    empty->setDelegate(other);
    empty->addResponder(nullptr);
    EXPECT_TRUE(empty->orderedListOfResponder().empty()) << "null is never listed";
    EXPECT_EQ(empty->currentResponder(), nullptr);
    empty->resignCurrentResponder();
    empty->keyboardToolBarPrevButtonPressed();
    empty->keyboardToolBarNextButtonPressed();
    EXPECT_TRUE(other->asked.empty());
}

}  // namespace
}  // namespace kestrin::test
