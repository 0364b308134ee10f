#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/uikit/UINavigationController.h"
#include "store/AuthenticationManagement.h"
#include "store/Vault.h"
#include "tests/items/CategoryViewsFixture.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/ui/browse/BrowseWindowBase.h"
#include "ui/edit/CategoryPickerTableViewController.h"
#include "ui/edit/CategoryPickerTableViewControllerDelegate.h"
#include "ui/edit/CategoryTotalsCache.h"

namespace kestrin::test {

// What the picker reported, in order.
class RecordingPickerDelegate : public CategoryPickerTableViewControllerDelegate {
public:
    void categoryPickerControllerDidSelectCategory(
        CategoryPickerTableViewController&, const std::shared_ptr<CategoryInteractionController>& category) override {
        events.push_back("delegate:" + category->catID().value_or("?"));
    }
    void categoryPickerControllerDidSelectCategories(CategoryPickerTableViewController&,
                                                     const std::vector<std::string>& ids) override {
        std::string joined;
        for (const auto& id : ids) joined += (joined.empty() ? "" : ",") + id;
        events.push_back("ticked:" + joined);
    }
    std::vector<std::string> events;
};

// The category picker over the browsing vault (the local store, a Dropbox
// account's store and the decoy store), shown in a navigation controller of a
// key window and driven through the terminal front end. File sizes come from
// a table of fake sizes by item identifier, so that totals of many gigabytes
// need no real files; the sizer counts its calls and those made on the main
// thread.
class CategoryPickerTest : public BrowseWindowBase<CategoryViewsTest> {
protected:
    static constexpr int64_t kGiB = int64_t(1) << 30;

    void SetUp() override {
        BrowseWindowBase::SetUp();
        Vault::app()->authentication()->setIsLoggued(true);
        // A category of three items whose documents weigh 2,048 bytes together.
        addCategory(*local(), "T-3", 3.0);
        fillItems(*local(), "T-", "T-3", 3, 0);
        save(*local());
        fakeSizes = {{"T-0", 1024}, {"T-1", 512}, {"T-2", 512}};
    }
    void TearDown() override {
        window.reset();
        picker.reset();
        Vault::app()->authentication()->setIsLoggued(false);
        BrowseWindowBase::TearDown();
    }

    // A sizer answering fakeSizes for the files of the named items.
    CategoryTotalsCache::FileSizer fakeSizer() {
        auto sizes = std::make_shared<const std::map<std::string, int64_t>>(fakeSizes);
        return [sizes, calls = sizerCalls, onMain = sizerCallsOnMain](const std::filesystem::path& path) -> int64_t {
            ++*calls;
            if (platform::MainRunLoop::isMainThread()) ++*onMain;
            const std::string text = path.string();
            for (const auto& [item, bytes] : *sizes) {
                if (text.find("/i_" + item + "/") != std::string::npos) return bytes;
            }
            return 0;
        };
    }

    // A picker (not yet shown) with the fake sizes.
    std::shared_ptr<CategoryPickerTableViewController> makePicker(bool multiple) {
        picker = CategoryPickerTableViewController::pickerController();
        picker->setTotalsCache(std::make_shared<CategoryTotalsCache>(fakeSizer()));
        picker->setIsMultipleSelectionAllowed(multiple);
        picker->setDelegate(delegate);
        return picker;
    }
    // Shows the picker as the root of a navigation controller in the window.
    void showPicker() {
        navigation = std::make_shared<platform::UINavigationController>(picker);
        show(navigation);
    }
    // Pumps the main queue until every requested total has arrived.
    void waitForTotals() {
        ASSERT_TRUE(settleUntil([&] { return picker->totalsCache()->isComplete(); }));
        settle();
    }
    long rowOf(const std::string& catID) {
        const auto categories = picker->allCatICs();
        for (size_t row = 0; row < categories.size(); ++row) {
            if (categories[row]->catID() == catID) return long(row);
        }
        ADD_FAILURE() << "no row for " << catID;
        return -1;
    }
    std::vector<std::string> listedIDs() {
        std::vector<std::string> ids;
        for (const auto& category : picker->allCatICs()) ids.push_back(category->catID().value_or("?"));
        return ids;
    }
    // Taps a category's row as a person would, through the terminal front end.
    void tapCategory(const std::string& catID) {
        std::string error;
        EXPECT_TRUE(presenter.runCommand("tap Category " + catID, &error)) << error;
        settle();
    }
    // Writes the key window as "screenshots/ui-edit/<name>.png".
    std::filesystem::path screenshot(const std::string& name) {
        const std::filesystem::path folder = screenshotsFolder() / "ui-edit";
        std::filesystem::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / (name + ".png")).string(), &error)) << error;
        return folder / (name + ".png");
    }

    std::map<std::string, int64_t> fakeSizes;
    std::shared_ptr<std::atomic<int>> sizerCalls = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> sizerCallsOnMain = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<RecordingPickerDelegate> delegate = std::make_shared<RecordingPickerDelegate>();
    std::shared_ptr<CategoryPickerTableViewController> picker;
    std::shared_ptr<platform::UINavigationController> navigation;
};

}  // namespace kestrin::test
