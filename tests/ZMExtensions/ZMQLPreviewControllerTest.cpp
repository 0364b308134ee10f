/*
 * Checks a preview controller that lays a white view below its document view and otherwise shows
 * what its data source hands out. The tests set the data source first, then load the view or
 * choose an index, and compare the result with paths under the fixture's root folder. The data
 * source reads its list anew at each call, so a test can change the list and call reloadData() to
 * see how the controller adapts.
 */
#include "ZMExtensions/ZMQLPreviewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZMUITestCase.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/graphics/UIColor.h"

namespace {

using zm::ZMQLPreviewController;

class File : public platform::QLPreviewItem {
public:
    explicit File(std::filesystem::path path) : path_(std::move(path)) {}
    std::optional<std::filesystem::path> previewItemURL() const override { return path_; }
    std::optional<std::string> previewItemTitle() const override { return std::nullopt; }

private:
    std::filesystem::path path_;
};

class Documents : public platform::QLPreviewControllerDataSource {
public:
    std::vector<std::filesystem::path> files;
    long numberOfPreviewItemsInPreviewController(platform::QLPreviewController&) override {
        return static_cast<long>(files.size());
    }
    std::shared_ptr<platform::QLPreviewItem> previewControllerPreviewItemAtIndex(platform::QLPreviewController&,
                                                                                 long index) override {
        // at() throws for an index outside the list, so a controller that passed on a bad index
        // would fail the test instead of showing some other file.
        return std::make_shared<File>(files.at(static_cast<size_t>(index)));
    }
};

class ZMQLPreviewControllerTest : public zm::test::ZMUITestCase {};

TEST_F(ZMQLPreviewControllerTest, AWhiteBackdropLiesBelowEverythingAtTheLoadedSize) {
    auto documents = std::make_shared<Documents>();
    documents->files = {root() / "scan.pdf", root() / "photo.jpg"};
    auto preview = std::make_shared<ZMQLPreviewController>();
    preview->setDataSource(documents);
    const auto loaded = preview->view();  // loads the view
    const auto loadedBounds = loaded->bounds();

    // The backdrop and the document view must both exist before front() and at(1) are used, hence
    // an ASSERT.
    ASSERT_GE(loaded->subviews().size(), 2u);
    const auto& backdrop = loaded->subviews().front();
    ASSERT_TRUE(backdrop->backgroundColor().has_value());
    EXPECT_EQ(*backdrop->backgroundColor(), platform::UIColor::whiteColor());
    EXPECT_EQ(backdrop->frame(), loadedBounds);
    EXPECT_EQ(loaded->subviews().at(1), preview->documentView());

    // A later change of size (a rotation) leaves the backdrop as it was.
    loaded->setFrame(platform::CGRectMake(0, 0, loadedBounds.size.height, loadedBounds.size.width));
    EXPECT_EQ(backdrop->frame(), loadedBounds);
}

TEST_F(ZMQLPreviewControllerTest, TheDataSourceDecidesTheItemShown) {
    auto documents = std::make_shared<Documents>();
    documents->files = {root() / "a.pdf", root() / "b.pdf"};
    auto preview = std::make_shared<ZMQLPreviewController>();
    preview->setDataSource(documents);
    // Two files make 0 and 1 the valid indexes, so 1 is the last one and the 5 below is out of
    // range.
    preview->setCurrentPreviewItemIndex(1);
    EXPECT_EQ(preview->currentPreviewItemURL(), root() / "b.pdf");
    preview->setCurrentPreviewItemIndex(5);  // ignored
    EXPECT_EQ(preview->currentPreviewItemIndex(), 1);
    // With one file left, the current index 1 points past the end, and after the reload the
    // controller shows a.pdf at index 0.
    documents->files.pop_back();
    preview->reloadData();
    EXPECT_EQ(preview->currentPreviewItemURL(), root() / "a.pdf");

    EXPECT_FALSE(platform::QLPreviewController::canPreviewItem(root() / "missing.pdf"));
    // Until this write neither file exists; the checks above compare paths only, while
    // canPreviewItem() also needs the file on disk.
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(root() / "a.pdf", platform::toBytes("%PDF")));
    EXPECT_TRUE(platform::QLPreviewController::canPreviewItem(root() / "a.pdf"));
}

}  // namespace
