/*
 * Shows a ValuePickerController in a window and checks which row it opens on and what it reports.
 * The show helper makes the picker, gives it its value and delegate, puts it on screen and then
 * preselects; the recording delegate collects the reported values for the tests to compare.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/uikit/UINavigationController.h"
#include "tests/ui/edit/PickerFixture.h"
#include "ui/edit/ValuePickerController.h"
#include "ui/edit/ValuePickerControllerDelegate.h"

namespace kestrin::test {
namespace {

class RecordingValueDelegate : public ValuePickerControllerDelegate {
public:
    void valueChangedTo(ValuePickerController&, const std::string& value) override { values.push_back(value); }
    std::vector<std::string> values;
};

class ValuePickerControllerTest : public PickerTest {
protected:
    // The current value is set before preselectValue, which needs it to find the row, and the
    // picker is on screen by then.
    std::shared_ptr<ValuePickerController> show(const std::vector<std::string>& values, const std::string& current) {
        auto picker = ValuePickerController::initWitValueArray(values);
        picker->currentValue = current;
        picker->setDelegate(delegate);
        picker->setTitle(std::string("Keyboard Type"));
        window = showInWindow(std::make_shared<platform::UINavigationController>(picker));
        settle();
        picker->preselectValue();
        return picker;
    }
    std::shared_ptr<RecordingValueDelegate> delegate = std::make_shared<RecordingValueDelegate>();
    std::shared_ptr<platform::UIWindow> window;
};

TEST_F(ValuePickerControllerTest, OpensOnTheCurrentValueAndReportsEachPick) {
    auto picker = show({"String", "URL", "Password", "Number", "Email Address"}, "Password");
    auto wheel = picker->myPickerView();
    EXPECT_EQ(wheel->numberOfComponents(), 1);
    EXPECT_EQ(wheel->numberOfRowsInComponent(0), 5);
    // Password is the third value offered, so its row is 2.
    EXPECT_EQ(wheel->selectedRowInComponent(0), 2);
    EXPECT_EQ(wheel->frame(), picker->view()->bounds());
    EXPECT_NE(screenText().find("<picker Password>"), std::string::npos) << screenText();
    writePicture("value-picker.png");

    // A person turns the wheel one row down, then one up.
    run("swipe up Password");
    run("swipe down Number");
    // The first swipe goes from row 2 to row 3, Number, and the second back to Password. The
    // opening selection is not in the list.
    EXPECT_EQ(delegate->values, (std::vector<std::string>{"Number", "Password"}));
    EXPECT_EQ(picker->supportedInterfaceOrientations(), platform::UIInterfaceOrientationMaskPortrait);
}

TEST_F(ValuePickerControllerTest, TheCurrentValueDecidesTheFirstRow) {
    struct Case {
        std::vector<std::string> values;
        std::string current;
        // A row of -1 stands for no selection, as in the case without values.
        long row;
    } cases[] = {
        {{"String", "URL"}, "URL", 1},
        {{"String", "URL", "URL"}, "URL", 1},  // the first equal value
        {{"String", "URL"}, "Phone", 0},       // not offered: the selection stays
        {{}, "URL", -1},                       // nothing to select
    };
    // The cases share one delegate, so its empty list shows that no preselection so far was
    // reported as a pick.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        auto picker = show(c.values, c.current);
        EXPECT_EQ(picker->myPickerView()->selectedRowInComponent(0), c.row);
        EXPECT_TRUE(delegate->values.empty());
    }
}

}  // namespace
}  // namespace kestrin::test
