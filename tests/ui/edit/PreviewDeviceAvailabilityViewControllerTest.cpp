/*
 * Checks a table of five device kinds whose checkmarks show the bits of an availability mask and
 * whose taps flip them. Tests set the mask through show(), which puts the picker in a window, then
 * tap rows and read the marks back with checked(). A recorder set as delegate keeps the reported
 * masks in order, so the picker's own value and what it tells its owner can be checked apart. The
 * clock, run loop and UIKit singletons are shared by the whole process, so they are reset around
 * each test.
 */
#include "ui/edit/PreviewDeviceAvailabilityViewController.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/Clock.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKitSingletons.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TestDevice.h"

namespace {

using kestrin::PreviewDeviceAvailabilityViewController;
using platform::NSIndexPath;
using platform::UITableViewCellAccessoryType;

struct Recorder : kestrin::PreviewDeviceAvailabilityProtocol {
    // Appends every report without filtering, so a repeated or extra call changes the list that
    // the tests compare.
    void tableViewDidSelectNewDeviceAvailability(platform::UITableView&, int64_t availability) override {
        reported.push_back(availability);
    }
    std::vector<int64_t> reported;
};

class PreviewDeviceAvailabilityViewControllerTest : public kestrin::test::TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        platform::Clock::useVirtual();
        platform::MainRunLoop::makeCurrentThreadMain();
        platform::MainRunLoop::reset();
        // Done before the picker is made, so that it starts from fresh singletons.
        platform::UIKitSingletons::resetForTesting();
        picker_ = std::make_shared<PreviewDeviceAvailabilityViewController>();
        delegate_ = std::make_shared<Recorder>();
        picker_->delegate = delegate_;
    }
    void TearDown() override {
        // The window goes first, while the singletons and the run loop it was shown with are still
        // in place.
        window_.reset();
        platform::UIKitSingletons::resetForTesting();
        platform::MainRunLoop::reset();
        platform::Clock::useReal();
        TestDevice::TearDown();
    }

    void show(int64_t availability) {
        // Set before the window lays out the table, so the rows are built from this mask the first
        // time.
        picker_->availability = availability;
        window_ = std::make_shared<platform::UIWindow>();
        window_->setRootViewController(picker_);
        window_->makeKeyAndVisible();
        window_->layoutIfNeeded();
        // Advancing by zero gives work that is already due a chance to run without moving the
        // time.
        platform::MainRunLoop::advanceVirtualClock(0);
    }

    std::vector<std::string> checked() {
        std::vector<std::string> out;
        auto table = picker_->tableView();
        for (long row = 0; row < 5; ++row) {
            auto cell = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0));
            if (!cell) {
                // A missing row leaves a mark in the list; skipping it silently would make it look
                // like an unchecked one.
                out.push_back("<no cell>");
                continue;
            }
            if (cell->accessoryType() == UITableViewCellAccessoryType::Checkmark)
                out.push_back(cell->textLabel()->text().value_or(""));
        }
        return out;
    }

    std::shared_ptr<PreviewDeviceAvailabilityViewController> picker_;
    std::shared_ptr<Recorder> delegate_;
    std::shared_ptr<platform::UIWindow> window_;
};

TEST_F(PreviewDeviceAvailabilityViewControllerTest, FiveFixedRowsInAPopoverSizedTable) {
    // As loaded, before a container sizes it.
    auto table = picker_->tableView();
    // Must be read before show(), as the window then gives the table its own size.
    EXPECT_EQ(table->frame().size, (platform::CGSize{375, 220}));
    EXPECT_EQ(picker_->preferredContentSize(), (platform::CGSize{320, 219}));
    show(0);
    EXPECT_EQ(picker_->devices, (std::vector<std::string>{"iOS", "MAC", "Android", "Windows", "Web"}));
    EXPECT_EQ(picker_->availabilityValues.at("Windows"), 8);
    table = picker_->tableView();
    EXPECT_FALSE(table->isScrollEnabled());
    EXPECT_EQ(table->numberOfRowsInSection(0), 5);
    auto cell = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "Cell");
    EXPECT_EQ(cell->style(), platform::UITableViewCellStyle::Subtitle);
    EXPECT_EQ(cell->textLabel()->text(), "Android");
}

TEST_F(PreviewDeviceAvailabilityViewControllerTest, MaskSeventeenChecksIOSAndWeb) {
    // 17 is 16 + 1, the bits of Web and iOS.
    show(17);
    EXPECT_EQ(checked(), (std::vector<std::string>{"iOS", "Web"}));
}

TEST_F(PreviewDeviceAvailabilityViewControllerTest, TappingTogglesTheBitAndReportsEveryTime) {
    show(17);
    auto table = picker_->tableView();
    // MAC is bit 2: 17 becomes 19, and the second tap brings it back to 17. The tap on iOS, bit 1,
    // then leaves 16, which is Web alone.
    table->simulateUserTapOnRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0));
    EXPECT_EQ(picker_->availability, 19);
    EXPECT_EQ(checked(), (std::vector<std::string>{"iOS", "MAC", "Web"}));
    table->simulateUserTapOnRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0));
    EXPECT_EQ(picker_->availability, 17);
    table->simulateUserTapOnRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
    EXPECT_EQ(delegate_->reported, (std::vector<int64_t>{19, 17, 16}));
    EXPECT_EQ(checked(), std::vector<std::string>{"Web"});
    // The checkmark alone carries the state; a tapped row must not stay selected.
    EXPECT_TRUE(table->indexPathsForSelectedRows().empty());
}

TEST_F(PreviewDeviceAvailabilityViewControllerTest, BitsOutsideTheFiveStayUntouched) {
    // 4 is Android and 64 belongs to none of the five rows. Tapping Android clears the 4, and 64
    // must remain both in the picker and in the report.
    show(64 | 4);
    picker_->tableView()->simulateUserTapOnRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0));
    EXPECT_EQ(picker_->availability, 64);
    EXPECT_EQ(delegate_->reported, std::vector<int64_t>{64});
}

TEST_F(PreviewDeviceAvailabilityViewControllerTest, AGoneDelegateIsNotCalled) {
    show(0);
    // The recorder is given up before the tap. The mask must still go from 0 to 16, with nobody
    // left to report to.
    delegate_.reset();
    picker_->tableView()->simulateUserTapOnRowAtIndexPath(NSIndexPath::indexPathForRow(4, 0));
    EXPECT_EQ(picker_->availability, 16);
}

}  // namespace
