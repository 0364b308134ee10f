/*
 * Checks the preview pictures drawn from stored documents: PDFs, videos, pictures and scans. The
 * tests commit a file as an item, then either ask DocumentPreview for an image or read back the
 * preview stored with the item. Drawing a PDF or a video goes through a decrypted temporary copy,
 * and the tests also check that this copy does not outlive the call. Broken content, missing keys
 * and types without a preview must all end in a null answer.
 */
#include <gtest/gtest.h>

#include "store/EncFileManagement.h"
#include "tests/media/MediaFixtures.h"
#include "tests/ui/cards/ItemImagesFixture.h"
#include "ui/browse/XibCardLayout.h"
#include "ui/cards/ItemImageRendererUIKit.h"
#include "ui/cards/ItemInterationController+DocumentPreview.h"

namespace fs = std::filesystem;

namespace kestrin::test {

namespace {

// Decrypted copies lie in a folder named after the item's identifier. A missing folder and an
// empty one both count as gone. The item must have an identifier, since the optional is
// dereferenced unchecked.
bool temporaryCopiesGone(ItemInterationController& item) {
    const auto folder = *EncFileManagement::dirTempNotEncryptedFile() / *item.itemID();
    return !fs::exists(folder) || fs::is_empty(folder);
}

}  // namespace

// No renderer while items are committed: the commit then draws nothing, and
// each test draws what it checks.
class DocumentPreviewTest : public ItemImagesTest {
protected:
    // A 12-second video of 64 x 48 pixels: red for the first 9 s, then green.
    std::shared_ptr<ItemInterationController> committedVideo() {
        const auto path = incoming / "clip.mp4";
        // At 4 frames a second, 12 seconds make 48 frames. Frames 0 to 35 are red and 36 to 47
        // green, so a still taken at 10 s shows frame 40, well inside the green part.
        std::vector<platform::CGPixel> frames(12 * 4, media::test::kGreen);
        std::fill(frames.begin(), frames.begin() + 9 * 4, media::test::kRed);
        // A failed write shows up as a null item, which the caller's ASSERT_TRUE turns into a test
        // failure.
        if (!media::test::writeVideo(path, 64, 48, 4, frames)) return nullptr;
        auto bytes = readFile(path);
        return committedFileItem("clip.mp4", std::string(bytes.begin(), bytes.end()));
    }
};

TEST_F(DocumentPreviewTest, PDFItemGetsAPreviewOfTheExpectedSize) {
    auto item = committedFileItem("report.pdf", pdfBytes(2));
    ASSERT_TRUE(item);
    ASSERT_EQ(item->docType(), DocumentType::kPDF);
    const auto expected = EncFileManagement::expectedSizeForDocType(FileTypePreviewFileDocument);
    ASSERT_EQ(expected.width, 351);  // a 375-point phone

    auto preview = DocumentPreview::generateDocumentPreviewiOS(*item);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->size().width, expected.width);
    EXPECT_EQ(preview->size().height, expected.height);
    EXPECT_TRUE(temporaryCopiesGone(*item)) << "the decrypted copy is removed after drawing";

    // Through the item model: the preview is written as FileTypePreviewFileDocument at that size.
    registerItemImages(std::make_shared<XibCardLayout>());
    // The call above returned an image without storing it. Checking this first proves that the
    // file found afterwards comes from generateDocumentPreviews.
    ASSERT_FALSE(item->fileExistForType(FileTypePreviewFileDocument));
    item->generateDocumentPreviews();
    ASSERT_TRUE(item->fileExistForType(FileTypePreviewFileDocument));
    auto stored = item->getImageForDocumentType(FileTypePreviewFileDocument);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size().width, expected.width);
    EXPECT_EQ(stored->size().height, expected.height);
}

TEST_F(DocumentPreviewTest, VideoItemWritesItsStillAsType50AtTheVideosOwnSize) {
    auto item = committedVideo();
    ASSERT_TRUE(item);
    ASSERT_EQ(item->docType(), DocumentType::kVideo);
    // The returned value is not needed here: the still is checked in the form in which it was
    // stored with the item.
    DocumentPreview::generateVideoFilePreview(*item);
    EXPECT_TRUE(temporaryCopiesGone(*item));
    ASSERT_TRUE(item->fileExistForType(FileTypeVideoPreview));
    auto still = item->getImageForDocumentType(FileTypeVideoPreview);
    ASSERT_TRUE(still);
    auto pixels = still->cgImage();
    ASSERT_TRUE(pixels);
    // These are the pixels of the bitmap. The still keeps the 64 x 48 of the video and is not
    // scaled to the 351-point preview size.
    EXPECT_EQ(pixels->width(), 64u);
    EXPECT_EQ(pixels->height(), 48u);
    // Taken at 10 s: a green frame.
    EXPECT_TRUE(media::test::pixelNear(pixels->pixelAt(32, 24), media::test::kGreen, 60));
}

TEST_F(DocumentPreviewTest, PicturePreviewIsAspectFilledToThePreviewSize) {
    // Filling 351 x 221 from 100 x 40 takes the larger scale, 221 / 40 = 5.525, and crops the
    // sides. Fitting would take 3.51 and give a height of about 140, leaving bands of some 40
    // points above and below. The pixels near the top and bottom edges tell the two apart.
    auto item = committedFileItem("photo.png", pngBytes(100, 40, platform::UIColor::blueColor()));
    ASSERT_TRUE(item);
    auto preview = DocumentPreview::generateDocumentPreviewiOS(*item);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->size().width, 351);
    EXPECT_EQ(preview->size().height, 221);
    auto pixels = preview->cgImage();
    ASSERT_TRUE(pixels);
    // Filled: no empty band at the top or the bottom.
    EXPECT_TRUE(media::test::pixelNear(pixels->pixelAt(pixels->width() / 2, 1), media::test::kBlue));
    EXPECT_TRUE(media::test::pixelNear(pixels->pixelAt(pixels->width() / 2, pixels->height() - 2), media::test::kBlue));
}

TEST_F(DocumentPreviewTest, ScannedCardPreviewIsTheScanItself) {
    auto item = committedFileItem("scan.jpg", jpegBytes(80, 50, platform::UIColor::redColor()));
    ASSERT_TRUE(item);
    ASSERT_EQ(item->docType(), DocumentType::kScanImage);
    auto preview = DocumentPreview::generateDocumentPreviewiOS(*item);
    ASSERT_TRUE(preview);
    // The scan keeps its own width of 80 pixels instead of being brought to the preview width, as
    // the picture in the test before is.
    EXPECT_EQ(preview->cgImage()->width(), 80u);
}

TEST_F(DocumentPreviewTest, CorruptDocumentsHaveNoPreview) {
    const std::string jpeg = jpegBytes(80, 50, platform::UIColor::redColor());
    // The cases range from content that is no picture at all to files that begin correctly and
    // then break off: a third of a JPEG, its first 40 bytes, and a PDF header without a body.
    const std::pair<const char*, std::string> cases[] = {
        {"broken.jpg", "this is not a picture"}, {"truncated.jpg", jpeg.substr(0, jpeg.size() / 3)},
        {"scan.jpg", jpeg.substr(0, 40)},        {"broken.pdf", "%PDF-1.4 nothing more"},
        {"broken.mp4", "not a video at all"},
    };
    for (const auto& [name, content] : cases) {
        auto item = committedFileItem(name, content);
        // Committing does not look into the content, so a damaged file still becomes an item and
        // the failure has to be handled when the preview is drawn.
        ASSERT_TRUE(item) << name;
        EXPECT_FALSE(DocumentPreview::generateDocumentPreviewiOS(*item)) << name;
        // The video path stores its still as a side effect, so a null answer alone would not show
        // that nothing was written.
        EXPECT_FALSE(item->fileExistForType(FileTypeVideoPreview)) << name;
    }
}

TEST_F(DocumentPreviewTest, DocumentsThatCannotBeDecryptedHaveNoPreview) {
    auto item = committedFileItem("report.pdf", pdfBytes(1));
    ASSERT_TRUE(item);
    ASSERT_EQ(item->docType(), DocumentType::kPDF);
    // The keys are taken away after the commit, so the item and its type are still known but its
    // file can no longer be decrypted.
    unlockWithKeys({});
    EXPECT_FALSE(DocumentPreview::generatePDFFilePreview(*item));
    EXPECT_FALSE(DocumentPreview::generateVideoFilePreview(*item));
}

TEST_F(DocumentPreviewTest, TypesWithoutPreviewAnswerNull) {
    // Two different reasons for a null answer: a login has no document behind it, and a .docx has
    // one but of a type for which no preview is drawn.
    auto login = committedLogin("Shop", "bob", "", "", "");
    ASSERT_TRUE(login);
    EXPECT_FALSE(DocumentPreview::generateDocumentPreviewiOS(*login));
    auto other = committedFileItem("letter.docx", "zip bytes");
    ASSERT_TRUE(other);
    EXPECT_FALSE(DocumentPreview::generateDocumentPreviewiOS(*other));
}

}  // namespace kestrin::test
