/*
 * Drives the display mode picker on a shown screen: its size and sections, segmented control, rows
 * and title switch. showPicker() puts a new picker with a recording delegate into a navigation
 * controller and a window, and the tests then call the picker's own handlers directly in place of
 * touches. Results are read from the stored mode, the delegate's record and the picker's content.
 * The device profile and the current mode have to be set before showPicker(), as the picker takes
 * its first layout from them.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UISegmentedControl.h"
#include "tests/ui/browse/BrowseScreenFixture.h"
#include "ui/browse/DisplayModeFactory.h"
#include "ui/browse/DisplayModePickerTableViewController.h"

namespace kestrin::test {
namespace {

// Keeps the identifier of each reported mode in call order, repeats included, so a test can check
// both how often the picker called and with what.
class RecordingPickerDelegate : public DisplayModePickerTableViewControllerDelegate {
public:
    void DisplayModePickerControllerDidChangedDisplayMode(DisplayModePickerTableViewController&,
                                                          const std::shared_ptr<DisplayMode>& mode) override {
        modes.push_back(mode->uniqueID());
    }
    std::vector<std::string> modes;
};

class DisplayModePickerTableViewControllerTest : public BrowseScreenTest {
protected:
    // The delegate is attached before the window is shown, so a report made while the picker
    // appears would be recorded too. Each call replaces the delegate, navigation controller and
    // window of the one before, so a loop starts each case with an empty record.
    std::shared_ptr<DisplayModePickerTableViewController> showPicker() {
        auto picker = std::make_shared<DisplayModePickerTableViewController>();
        delegate = std::make_shared<RecordingPickerDelegate>();
        picker->setDelegate(delegate);
        navigation = std::make_shared<platform::UINavigationController>(picker);
        window = std::make_shared<platform::UIWindow>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        settle();
        return picker;
    }
    std::shared_ptr<RecordingPickerDelegate> delegate;
};

TEST_F(DisplayModePickerTableViewControllerTest, SizeAndSectionsFollowTheKindAndTheDevice) {
    struct Case {
        bool tablet;
        bool list;
        size_t sections;
        double height;
    };
    // Of these cases only thumbnails on a phone have the second section, and with it 60 more
    // points of height (369 against 309).
    const Case cases[] = {{false, false, 2, 369}, {false, true, 1, 309}, {true, false, 1, 309}, {true, true, 1, 309}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tablet ? "tablet " : "phone ") + (c.list ? "list" : "thumbnails"));
        // A fresh profile per case stands for a phone unless the idiom is changed, which keeps a
        // tablet case from carrying over into the next.
        platform::DeviceProfile profile;
        if (c.tablet) profile.idiom = platform::DeviceProfile::Idiom::Pad;
        platform::DeviceProfile::setCurrent(profile);
        DisplayModeFactory::setCurrentDisplayMode(*DisplayModeFactory::userOrderList(c.list));
        auto picker = showPicker();
        EXPECT_EQ(picker->contentData().size(), c.sections);
        EXPECT_EQ(picker->preferredContentSize().width, 260);
        EXPECT_EQ(picker->preferredContentSize().height, c.height);
        EXPECT_EQ(picker->availableDisplayMode().size(), 5u);
        EXPECT_EQ(picker->tableViewTitleForHeaderInSection(*picker->tableView(), 0), "Sort by ");
        EXPECT_EQ(picker->segmentedControl()->selectedSegmentIndex(), c.list ? 1 : 0);
    }
}

TEST_F(DisplayModePickerTableViewControllerTest, SegmentFlipsTheStoredKindAndRowsStoreTheirMode) {
    DisplayModeFactory::setCurrentDisplayMode(*DisplayModeFactory::historicalList(false));
    auto picker = showPicker();
    screenshot("display-mode-picker");
    // Whatever segment was touched, the kind flips.
    picker->segmentControlValueChanged();
    EXPECT_EQ(DisplayModeFactory::currentDisplayMode()->uniqueID(), "Historical-List");
    EXPECT_EQ(picker->segmentedControl()->selectedSegmentIndex(), 1);
    // Going from thumbnails to list drops the second section, so the content has to be rebuilt
    // along with the control.
    EXPECT_EQ(picker->contentData().size(), 1u);
    picker->segmentControlValueChanged();
    EXPECT_EQ(DisplayModeFactory::currentDisplayMode()->uniqueID(), "Historical-Thumbnail");

    // Choosing a row stores it; choosing it again still tells the delegate.
    picker->tableViewDidSelectRowAtIndexPath(*picker->tableView(), {0, 1});
    picker->tableViewDidSelectRowAtIndexPath(*picker->tableView(), {0, 1});
    EXPECT_EQ(DisplayModeFactory::currentDisplayMode()->uniqueID(), "Alphabetical-Thumbnail");
    // Four calls give four entries: one per flip, then one per row choice, although the second
    // choice changed nothing. Row 1 is the alphabetical mode, in the kind current at that moment,
    // thumbnails.
    EXPECT_EQ(delegate->modes, (std::vector<std::string>{"Historical-List", "Historical-Thumbnail",
                                                         "Alphabetical-Thumbnail", "Alphabetical-Thumbnail"}));
}

TEST_F(DisplayModePickerTableViewControllerTest, TitleSwitchStoresAndAnnouncesWithoutTheDelegate) {
    DisplayModeFactory::setCurrentDisplayMode(*DisplayModeFactory::userOrderList(false));
    auto picker = showPicker();
    int announced = 0;
    // The observer has to be in place before the switch is worked, since a notification reaches
    // only observers already registered. The null object accepts any sender.
    auto token = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        DisplayModePickerTableViewController::kUpdateDisplayMode, nullptr,
        [&](const platform::NSNotification&) { ++announced; });
    picker->titleSwitchValueChanged(false);
    EXPECT_FALSE(DisplayMode::displayTitle());
    EXPECT_EQ(announced, 1);
    // The title setting is not a display mode, so the change travels by notification and the
    // delegate's record stays empty.
    EXPECT_TRUE(delegate->modes.empty());
}

}  // namespace
}  // namespace kestrin::test
