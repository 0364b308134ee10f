// The pages of the viewer: which page an item gets, the scan that turns,
// the document that loads only its own file, and how each page looks.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "items/DocumentType.h"
#include "ui/viewer/FileDocumentQLViewController.h"
#include "ui/viewer/ImageFileDetailViewController.h"
#include "ui/viewer/ImageScrollView.h"
#include "ui/viewer/ItemInterationController+ItemDetailController.h"
#include "ui/viewer/NoDataAvailableDetailViewController.h"
#include "ui/viewer/ScanCardDetailController.h"
#include "ui/viewer/StandardCardDetailController.h"
#include "ui/viewer/VideoViewController.h"
#include "platform/uikit/UIWebView.h"
#include "store/ErrorManagement.h"
#include "tests/media/MediaFixtures.h"
#include "tests/ui/viewer/ViewerFixture.h"
#include "tests/support/MinimalPDF.h"

namespace kestrin::test {
namespace {

// Turns a page's class into a word the tables can compare. The casts run in order and the first
// match wins, so a class derived from another in this list has to be tested before its base. A
// page without data also carries its availability number, which tells a missing key (1) from a
// closed category (2).
std::string kindOf(const std::shared_ptr<CustomQuickLookDetailViewController>& page) {
    if (!page) return "none";
    if (auto noData = std::dynamic_pointer_cast<NoDataAvailableDetailViewController>(page)) {
        return "no data " + std::to_string(noData->dataAvailability());
    }
    if (std::dynamic_pointer_cast<StandardCardDetailController>(page)) return "card";
    if (std::dynamic_pointer_cast<ImageFileDetailViewController>(page)) return "picture";
    if (std::dynamic_pointer_cast<ScanCardDetailController>(page)) return "scan";
    if (std::dynamic_pointer_cast<FileDocumentQLViewController>(page)) return "document";
    if (std::dynamic_pointer_cast<VideoViewController>(page)) return "video";
    return "base";
}

std::string onePagePDF() {
    // The references 2 0 R and 3 0 R mean the second and third objects, so the order of this list
    // matters. The page has no content stream and is therefore blank.
    return pdfFromObjects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>"});
}

class ViewerPagesTest : public ViewerTest {
protected:
    // A page of a red and a blue half, written by Cairo.
    std::string colouredPDF() {
        // The writer needs a path while addFile takes the content as a string, so the file is made
        // under the test's root and read back in binary.
        const auto path = root() / "coloured.pdf";
        EXPECT_TRUE(media::test::writePdf(path, {{}}));
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Two seconds of red then a blue frame, written by FFmpeg's libraries.
    std::string clip() {
        const auto path = root() / "made.mp4";
        // Twenty frames at 10 a second make the two seconds, and the blue frame is the last of
        // those twenty, not an extra one.
        std::vector<platform::CGPixel> frames(20, media::test::kRed);
        frames.back() = media::test::kBlue;
        EXPECT_TRUE(media::test::writeVideo(path, 64, 48, 10, frames));
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::shared_ptr<ItemInterationController> fileItem(const std::string& name, const std::string& content) {
        auto item = addFile(name, content);
        // A null item is handed back as it is, so that the ASSERT_TRUE in the test reports it
        // instead of a crash here.
        if (item) item->regenerateCacheInformation();
        return item;
    }
};

TEST_F(ViewerPagesTest, EachDocumentTypeAndAvailabilityGetsItsPage) {
    struct Case {
        std::string name;
        std::shared_ptr<ItemInterationController> item;
        int32_t type;
        std::string open, closed;
    };
    // The photo and both scans hold the same bytes and differ only in name, so it is the name that
    // makes one a picture and another a scan. The clip is no video at all and still gets the video
    // page: choosing a page does not require playable content.
    const std::vector<Case> cases = {
        {"standard card", addLogin({"Card"}), DocumentType::kStandardCard, "card", "no data 2"},
        {"picture", fileItem("photo.png", pictureBytes()), DocumentType::kImage, "picture", "no data 2"},
        {"one-sided scan", fileItem("scan.png", pictureBytes()), DocumentType::kScanImage, "scan", "no data 2"},
        {"two-sided scan", fileItem("scanDoubleFace.jpg", pictureBytes()), DocumentType::kScanDoubleImage, "scan",
         "no data 2"},
        {"PDF", fileItem("book.pdf", onePagePDF()), DocumentType::kPDF, "document", "no data 2"},
        {"video", fileItem("clip.mp4", "not really a video"), DocumentType::kVideo, "video", "no data 2"},
        {"other document", fileItem("notes.txt", "Some notes"), DocumentType::kOther, "document", "no data 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.item);
        EXPECT_EQ(c.item->docType(), c.type);
        // A null check in place of the visibility function closes nothing, so the item gets its
        // real page. The second call below refuses each item and must give the no-data page for
        // the same one.
        auto page = ItemDetailController::itemDetailViewControllerAtIndex(c.item, 3, nullptr);
        EXPECT_EQ(kindOf(page), c.open);
        EXPECT_EQ(page->localIndex(), 3);
        EXPECT_EQ(page->itemIC(), c.item);
        EXPECT_EQ(page->nibName(), CustomQuickLookDetailViewController::kNibPhone);
        auto closed = ItemDetailController::itemDetailViewControllerAtIndex(
            c.item, 3, [](const ItemInterationController&) { return false; });
        EXPECT_EQ(kindOf(closed), c.closed);
    }
    // The missing key comes before the closed category; a tablet takes the tablet nib.
    auto foreign = addLogin({"Foreign"});
    // This item fails on both counts, a foreign device and a closed category, so the expected 1
    // instead of 2 shows which reason wins.
    foreign->setDeviceID(std::string("ANOTHER-DEVICE"));
    // The switch has to come before the page is made, because the nib name is chosen for the
    // device in use. The rows above ran with the phone nib.
    useTablet();
    auto page = ItemDetailController::itemDetailViewControllerAtIndex(
        foreign, 0, [](const ItemInterationController&) { return false; });
    EXPECT_EQ(kindOf(page), "no data 1");
    EXPECT_EQ(page->nibName(), CustomQuickLookDetailViewController::kNibTablet);
}

TEST_F(ViewerPagesTest, TurningATwoSidedScanCommitsTheSide) {
    auto scan = fileItem("scanDoubleFace.jpg", pictureBytes());
    ASSERT_TRUE(scan);
    auto page = std::dynamic_pointer_cast<ScanCardDetailController>(
        ItemDetailController::itemDetailViewControllerAtIndex(scan, 0, nullptr));
    ASSERT_TRUE(page);
    show(page);
    // The image view is asked for only after this load, and the turn below goes through its
    // button.
    page->loadFileScreenSize();
    ASSERT_TRUE(page->imgView());
    ASSERT_TRUE(page->isCardDoubleSide());
    // The starting side is remembered instead of assumed, so the test holds whichever side the
    // item shows first.
    const bool wasFront = scan->isFrontCardSide();
    // Making the item may already have recorded changes. From here on the count is of turns alone,
    // one change for each.
    changes.clear();
    page->imgView()->buttonPressed();
    // Lets the virtual clock run past the turn, so the side and the change count are read when the
    // animation has ended.
    settle(1);
    EXPECT_FALSE(page->isAnimating());
    EXPECT_EQ(scan->isFrontCardSide(), !wasFront);
    EXPECT_EQ(changes.size(), 1u);
    page->imgView()->buttonPressed();
    settle(1);
    EXPECT_EQ(scan->isFrontCardSide(), wasFront);
    EXPECT_EQ(changes.size(), 2u);
}

// A document page whose decrypted copy is what the test says.
class TestDocumentPage : public FileDocumentQLViewController {
public:
    std::optional<std::filesystem::path> copy;
    int asked = 0;

protected:
    std::optional<std::filesystem::path> decryptedDocument() override {
        // Each attempt to load asks for the copy once, so this counter stands for the number of
        // tries.
        ++asked;
        return copy;
    }
};

TEST_F(ViewerPagesTest, ADocumentThatCannotLoadGivesOneErrorAfterSixTries) {
    struct Case {
        std::string name;
        std::optional<std::filesystem::path> copy;
        int loads;
    };
    // Without a copy there is nothing to try again, so one request is enough. The other row names
    // a file this test never writes: the path exists, the load fails, and the page asks again
    // until the sixth try.
    const std::vector<Case> cases = {
        {"no decrypted copy fails at once", std::nullopt, 1},
        {"a copy that does not load is tried six times", root() / "gone.pdf", 6},
    };
    // A plain card will do for both rows, since the test page supplies the document path itself.
    auto item = addLogin({"Document"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reports are shared by the whole program, so without this the second row would also
        // count the report of the first.
        ErrorManagement::clearRecordedReports();
        auto page = std::make_shared<TestDocumentPage>();
        page->copy = c.copy;
        page->initWithItemInteractionControllerAtIndex(item, 0);
        show(page);
        page->loadFileScreenSize();
        settle(1);
        EXPECT_EQ(page->asked, c.loads);
        // Six failed tries must still give a single report, not one for each try.
        ASSERT_EQ(ErrorManagement::recordedReports().size(), 1u);
        // The count is back at 0 once the page has given up, so 0 alone does not mean that nothing
        // was tried. The second load below shows that the page still remembers its failure:
        // neither the requests nor the reports grow.
        EXPECT_EQ(page->triesCount(), 0);
        // The page stays blank: later loads do nothing.
        page->loadFileScreenSize();
        settle(1);
        EXPECT_EQ(page->asked, c.loads);
        EXPECT_EQ(ErrorManagement::recordedReports().size(), 1u);
    }
}

TEST_F(ViewerPagesTest, ADocumentLoadsItsOwnFileAndNothingElse) {
    auto item = addLogin({"Document"});
    auto page = std::make_shared<TestDocumentPage>();
    page->copy = root() / "notes.txt";
    // The stream is a temporary and closes at the end of this statement, so the words are on disk
    // before the page loads them.
    std::ofstream(*page->copy) << "Plain words";
    page->initWithItemInteractionControllerAtIndex(item, 0);
    show(page);
    page->loadFileScreenSize();
    settle(1);
    auto web = page->webView();
    ASSERT_TRUE(web);
    ASSERT_TRUE(page->documentView());
    EXPECT_EQ(web->alpha(), 1);
    // One link to the web, one to another local file and one script: being local is not enough to
    // be followed.
    for (const std::string link : {"https://example.org/", "file:///etc/passwd", "javascript:alert(1)"}) {
        SCOPED_TRACE(link);
        web->simulateLinkClick(link);
        // This must be an ASSERT, because calling back() on an empty list is undefined.
        ASSERT_FALSE(web->navigationDecisions().empty());
        EXPECT_FALSE(web->navigationDecisions().back().allowed);
    }
    // The list is compared as a whole, so it proves both that the document was loaded once and
    // that none of the refused links was loaded after it.
    EXPECT_EQ(web->loadedURLs(), (std::vector<std::string>{"file://" + page->copy->string()}));
    EXPECT_TRUE(ErrorManagement::recordedReports().empty());
}

TEST_F(ViewerPagesTest, ScreenshotsOfEachPage) {
    auto protectedItem = addLogin({"Protected card"});
    const std::vector<std::pair<std::string, std::shared_ptr<ItemInterationController>>> pages = {
        {"page-picture.png", fileItem("photo.png", pictureBytes())},
        {"page-scan.png", fileItem("scan.png", pictureBytes())},
        {"page-card.png", addLogin({"A bank card"})},
        {"page-video.png", fileItem("clip.mp4", clip())},
        {"page-document.png", fileItem("book.pdf", colouredPDF())},
    };
    for (const auto& [file, item] : pages) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(item);
        auto shown = open({item});
        // Opening already settles once. The extra second gives the page time to load its content
        // before the picture is taken.
        settle(1);
        ASSERT_TRUE(shown->currentDetailController());
        screenshot(file);
    }
    QuickLookProtection closed;
    closed.isVisible = [](ItemInterationController&) { return false; };
    auto shown = open({protectedItem});
    // Without a protection manager the card is open, which shows that the no-data page after the
    // reload comes from the manager and not from the item.
    EXPECT_EQ(kindOf(shown->currentDetailController()), "card");
    shown->setProtectionManager(closed);
    shown->reloadData();
    settle(1);
    EXPECT_EQ(kindOf(shown->currentDetailController()), "no data 2");
    screenshot("page-no-data.png");
}

}  // namespace
}  // namespace kestrin::test
