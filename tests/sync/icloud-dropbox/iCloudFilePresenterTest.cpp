/*
 * Checks how a file presenter turns raw file changes below the document root into calls about
 * categories and items. Each test hands it URLs, either straight to analyseChangeAtURL or through
 * the presentedSubitem calls, and compares what a recording delegate was told. Changes reported
 * through presentedSubitemDidChangeAtURL are analysed on an operation queue, so the queue must be
 * drained before the record is read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dispatch/NSOperationQueue.h"
#include "platform/foundation/NSFileManager.h"
#include "sync/icloud-dropbox/iCloudFilePresenter.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// The delegate's calls, as "<operation> <path relative to the root>".
class RecordingDelegate : public iCloudFilePresenterDelegate {
public:
    explicit RecordingDelegate(fs::path root) : root_(std::move(root)) {}
    void iCloudDidUpdateAtURL(const fs::path& url) override { record("update", url); }
    void iCloudDidInsertAtURL(const fs::path& url) override { record("insert", url); }
    void iCloudDidDeleteAtURL(const fs::path& url) override { record("delete", url); }
    void iCloudItemDidUpdateAtURL(const fs::path& url) override { record("item update", url); }
    void iCloudItemDidDeleteAtURL(const fs::path& url) override { record("item delete", url); }

    // Moving the list into the result leaves calls_ empty, so each check sees only the calls made
    // since the one before.
    std::vector<std::string> take() {
        std::lock_guard lock(mutex_);
        return std::move(calls_);
    }

private:
    void record(const std::string& what, const fs::path& url) {
        // Calls can arrive from the queue's thread while the test's thread uses the list, so both
        // sides take the lock.
        std::lock_guard lock(mutex_);
        calls_.push_back(what + " " + url.lexically_relative(root_).string());
    }
    fs::path root_;
    std::mutex mutex_;
    std::vector<std::string> calls_;
};

class iCloudFilePresenterTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        documents = root() / "container" / "RootUserDocument";
        // The tree has one category with one item. The names c_GONE and i_GONE used below are
        // never created, which is how a test stands for something deleted.
        for (const char* file : {"c_CAT1/category-info.plist", "c_CAT1/categoryIcon", "c_CAT1/i_ITEM1/file",
                                 "c_CAT1/i_ITEM1/item-info.plist"}) {
            fs::create_directories((documents / file).parent_path());
            ASSERT_TRUE(platform::NSFileManager::writeAtomically(documents / file, platform::toBytes("x")));
        }
        queue = std::make_shared<platform::NSOperationQueue>();
        presenter = std::make_unique<iCloudFilePresenter>(documents, queue);
        delegate = std::make_shared<RecordingDelegate>(documents);
        presenter->setDelegate(delegate);
    }

    fs::path documents;
    std::shared_ptr<platform::NSOperationQueue> queue;
    std::unique_ptr<iCloudFilePresenter> presenter;
    std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(iCloudFilePresenterTest, AChangedFileIsToldAsTheCategoryOrItemItBelongsTo) {
    // What counts is whether the category or item still exists, not the changed file.
    // "c_CAT1/i_ITEM1/icon" is not on disk, yet its item is, so an item update is expected. A
    // changed category icon is reported through the category's form, and only while the category
    // exists.
    const struct {
        const char* changed;
        std::vector<std::string> calls;
    } cases[] = {
        {"c_CAT1/category-info.plist", {"update c_CAT1/category-info.plist"}},
        {"c_GONE/category-info.plist", {"delete c_GONE/category-info.plist"}},
        {"c_CAT1/categoryIcon", {"update c_CAT1/category-info.plist"}},
        {"c_GONE/categoryIcon", {}},
        {"c_CAT1", {}},
        {"c_GONE", {"delete c_GONE/category-info.plist"}},
        {"c_CAT1/i_ITEM1/file", {"item update c_CAT1/i_ITEM1"}},
        {"c_CAT1/i_ITEM1/icon", {"item update c_CAT1/i_ITEM1"}},
        {"c_CAT1/i_ITEM1", {"item update c_CAT1/i_ITEM1"}},
        {"c_CAT1/i_GONE/item-info.plist", {"item delete c_CAT1/i_GONE"}},
        {"c_CAT1/i_ITEM1/file2", {}},
        // Names too short, or with only the prefix, are no folders of the tree.
        {"c_C", {}},
        {"c_CAT1/i_I/file", {}},
        {"c_/category-info.plist", {}},
        {"other.txt", {}},
    };
    for (const auto& c : cases) {
        // Called directly and not through the queue, so the record can be read as soon as it
        // returns.
        presenter->analyseChangeAtURL(documents / c.changed);
        EXPECT_EQ(delegate->take(), c.calls) << c.changed;
    }
    EXPECT_EQ(presenter->categoryIDForURL(documents / "c_CAT1" / "categoryIcon"), "CAT1");
    EXPECT_EQ(presenter->categoryIDForURL(documents / "c_CAT1" / "i_ITEM1"), std::nullopt);
}

TEST_F(iCloudFilePresenterTest, OnlyChangesInScopeAreAnalysedOnTheQueue) {
    // Has the same folder and file names as the next change but lies under "Backups", so it must
    // add nothing to the record.
    presenter->presentedSubitemDidChangeAtURL(root() / "container" / "Backups" / "c_CAT1" / "category-info.plist");
    presenter->presentedSubitemDidChangeAtURL(documents / "c_CAT1" / "category-info.plist");
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(delegate->take(), std::vector<std::string>{"update c_CAT1/category-info.plist"});

    // Nothing called c_NEW1 is on disk, so the insert follows from the report alone. It is told
    // before the call returns, and the icon that appears beside the form adds no second insert.
    presenter->presentedSubitemDidAppearAtURL(documents / "c_NEW1" / "category-info.plist");
    presenter->presentedSubitemDidAppearAtURL(documents / "c_NEW1" / "categoryIcon");
    EXPECT_EQ(delegate->take(), std::vector<std::string>{"insert c_NEW1/category-info.plist"});
    EXPECT_TRUE(presenter->inScopeURL(documents / "c_CAT1"));
    EXPECT_FALSE(presenter->inScopeURL(root() / "container" / "iCloudKeys"));

    // A delegate that is gone is not told.
    delegate.reset();
    // The recorder went with the reference, so there is nothing left to compare; the call only has
    // to return normally.
    presenter->analyseChangeAtURL(documents / "c_CAT1" / "category-info.plist");
}

}  // namespace
}  // namespace kestrin::test
