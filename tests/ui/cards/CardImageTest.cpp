/*
 * Checks the images drawn for cards: composites of scanned documents, the note icon with its
 * badge, and full card captures. Tests build an item through the shared fixture, hand it to the
 * drawing code, then inspect the result's size in points and sample pixels or compare encoded
 * bytes. Pointers are asserted before use, so a failed draw ends that test instead of
 * dereferencing null. Renderer registration is a separate step, and its place before or after the
 * commit decides which images exist when the checks run.
 */
#include <gtest/gtest.h>

#include "media/iOSMacImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "store/EncFileManagement.h"
#include "tests/media/MediaFixtures.h"
#include "tests/ui/cards/ItemImagesFixture.h"
#include "ui/browse/XibCardLayout.h"
#include "ui/cards/ItemImageRendererUIKit.h"
#include "ui/cards/ItemInterationController+CardImage.h"

namespace kestrin::test {

using CardImageTest = ItemImagesTest;

TEST_F(CardImageTest, TwoSidedCompositeIsFrontOverBackAtTwiceTheHeight) {
    // The back has half the front's pixel dimensions on purpose, so the test can tell scaling to
    // the front's size from drawing at its own size.
    auto item = committedTwoSidedScan(solidImage(120, 80, platform::UIColor::redColor()),
                                      solidImage(60, 40, platform::UIColor::blueColor()));
    ASSERT_TRUE(item);
    // Documents are read at the screen's scale: 120 x 80 pixels are 60 x 40 points.
    auto composite = CardImage::compositeImageFor2SideCard(*item);
    ASSERT_TRUE(composite);
    EXPECT_EQ(composite->size().width, 60);
    EXPECT_EQ(composite->size().height, 80);
    auto pixels = composite->cgImage();
    ASSERT_TRUE(pixels);
    const double scale = composite->scale();
    // Takes points and converts them to pixels, because the composite's size is in points while
    // pixelAt indexes the bitmap. At scale 2, the point (30, 60) reads pixel (60, 120).
    const auto at = [&](double x, double y) {
        return pixels->pixelAt(static_cast<size_t>(x * scale), static_cast<size_t>(y * scale));
    };
    EXPECT_TRUE(media::test::pixelNear(at(30, 20), media::test::kRed));
    // The lower card covers y 40 to 80, so this is its centre. Unscaled, the back would be only 30
    // x 20 points and could not fill that area.
    EXPECT_TRUE(media::test::pixelNear(at(30, 60), media::test::kBlue)) << "the back drawn at the front's size";
}

TEST_F(CardImageTest, TwoSidedCompositeWithoutBackHasAnEmptyLowerCard) {
    auto item = committedTwoSidedScan(solidImage(120, 80, platform::UIColor::redColor()), nullptr);
    ASSERT_TRUE(item);
    auto composite = CardImage::compositeImageFor2SideCard(*item);
    ASSERT_TRUE(composite);
    // The height stays at two cards of 40 points even though there is no back to draw.
    EXPECT_EQ(composite->size().height, 80);
    auto pixel = composite->cgImage()->pixelAt(static_cast<size_t>(30 * composite->scale()),
                                               static_cast<size_t>(60 * composite->scale()));
    // Only the absence of both scan colours is required, so the empty half's background can change
    // without breaking this test.
    EXPECT_FALSE(media::test::near(pixel, media::test::kRed));
    EXPECT_FALSE(media::test::near(pixel, media::test::kBlue));
}

TEST_F(CardImageTest, OneSidedCompositeShowsTheScanAtItsOwnSize) {
    auto item = committedFileItem("scan.png", pngBytes(91, 60, platform::UIColor::greenColor()));
    ASSERT_TRUE(item);
    ASSERT_EQ(item->docType(), DocumentType::kScanImage);
    auto composite = CardImage::compositeImageFor1SideCard(*item);
    ASSERT_TRUE(composite);
    // 91 pixels at scale 2 are 45.5 points; the expected width is the whole number 45, so the half
    // point is dropped.
    EXPECT_EQ(composite->size().width, 45);
    EXPECT_EQ(composite->size().height, 30);
    auto pixel = composite->cgImage()->pixelAt(static_cast<size_t>(22 * composite->scale()),
                                               static_cast<size_t>(15 * composite->scale()));
    EXPECT_TRUE(media::test::pixelNear(pixel, media::test::kGreen)) << "the card is not left empty";
}

TEST_F(CardImageTest, CompositesNeedAReadableFront) {
    // A login has no scanned front, so both composites must return null rather than an empty card.
    auto login = committedLogin("Shop", "bob", "", "", "");
    ASSERT_TRUE(login);
    EXPECT_FALSE(CardImage::compositeImageFor1SideCard(*login));
    EXPECT_FALSE(CardImage::compositeImageFor2SideCard(*login));
}

TEST_F(CardImageTest, NoteIconShowsTheCountOfFilledNoteFieldsOnABadge) {
    auto item = newItem(kCreditCardTemplate);
    ASSERT_TRUE(item);
    auto base = iOSMacImage::imageNamed(CardImage::kNoteButtonImage);
    auto badge = iOSMacImage::imageNamed(CardImage::kBadgeImage);
    ASSERT_TRUE(base && badge);
    // Compares pointers, so with no notes the very same image object is expected, not an equal
    // copy.
    EXPECT_EQ(CardImage::noteIcon(*item), base) << "no note: the plain button";
    EXPECT_FALSE(CardImage::noteIconView(*item));

    ASSERT_TRUE(item->setValueForFieldName("call after 6", "addNote"));
    ASSERT_TRUE(item->setValueForFieldName("Ann", "addContactName"));
    ASSERT_TRUE(item->setValueForFieldName("https://bank.example", "addWebsiteUrl"));
    ASSERT_TRUE(item->setValueForFieldName("Ann Smith", "Card Holder"));  // not a note field
    auto view = CardImage::noteIconView(*item);
    ASSERT_TRUE(view);
    // The view grows by half a badge in each direction, leaving room for the badge to overhang the
    // base image.
    EXPECT_EQ(view->frame().size.width, base->size().width + badge->size().width / 2);
    EXPECT_EQ(view->frame().size.height, base->size().height + badge->size().height / 2);
    EXPECT_EQ(view->contentMode(), platform::UIViewContentMode::Center);
    ASSERT_EQ(view->subviews().size(), 1u);
    auto button = std::dynamic_pointer_cast<platform::UIButton>(view->subviews()[0]);
    ASSERT_TRUE(button);
    // Four fields were set but only three count as notes; "Card Holder" must not raise the number.
    EXPECT_EQ(button->titleForState(platform::UIControlStateNormal), "3");
    EXPECT_TRUE(button->isExclusiveTouch());
    EXPECT_EQ(button->frame().origin.x, 15);
    EXPECT_EQ(button->frame().size.width, badge->size().width);
    EXPECT_EQ(button->backgroundImageForState(platform::UIControlStateNormal), badge);
    EXPECT_EQ(button->titleFont().pointSize, 9.0);

    auto icon = CardImage::noteIcon(*item);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size().width, view->frame().size.width);
}

TEST_F(CardImageTest, CardOfALoginIsCapturedAtThePreviewSizeAndMaskedWhenProtected) {
    auto item = committedLogin("Shop", "bob", "hunter2hunter2", "https://shop.example", "");
    ASSERT_TRUE(item);
    // Both captures use the same item and differ only in the flag, so any difference in the PNG
    // bytes below comes from masking.
    auto card = XibCardLayout().captureFullSizeCard(*item, false);
    ASSERT_TRUE(card);
    const auto expected = EncFileManagement::expectedSizeForDocType(26);
    EXPECT_EQ(card->size().width, expected.width);
    auto masked = XibCardLayout().captureFullSizeCard(*item, true);
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->size().width, card->size().width);
    auto open = platform::UIImagePNGRepresentation(card);
    auto hidden = platform::UIImagePNGRepresentation(masked);
    ASSERT_TRUE(open && hidden);
    EXPECT_NE(*open, *hidden) << "the protected card hides the values";
}

TEST_F(CardImageTest, DocumentCardWithoutPreviewGivesNoImageUntilThePreviewExists) {
    // Committed before a renderer is registered, which leaves the preview file absent for the
    // first half of the test.
    auto item = committedFileItem("report.pdf", pdfBytes(1));
    ASSERT_TRUE(item);
    ASSERT_FALSE(item->fileExistForType(FileTypePreviewFileDocument));
    EXPECT_FALSE(XibCardLayout().captureFullSizeCard(*item, false));
    EXPECT_TRUE(item->errorDocumentPreviewIsMissing());

    registerItemImages(std::make_shared<XibCardLayout>());
    item->generateDocumentPreviews();
    ASSERT_TRUE(item->fileExistForType(FileTypePreviewFileDocument));
    // The same item is captured again, so the missing-preview error it reported earlier must not
    // block a later capture.
    EXPECT_TRUE(XibCardLayout().captureFullSizeCard(*item, false)) << "the earlier failure is not sticky";
}

TEST_F(CardImageTest, RegisteredRendererDrawsTheCardsOfACommit) {
    // Must precede the commit, since the thumbnails checked below are expected from the commit
    // itself with no explicit generation call.
    registerItemImages(std::make_shared<XibCardLayout>());
    auto item = committedLogin("Shop", "bob", "pw", "", "");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->fileExistForType(FileTypeThumbnailCardSpringBoard));
    EXPECT_TRUE(item->fileExistForType(FileTypeThumbnailCardListMode));
    EXPECT_TRUE(item->fileExistForType(FileTypeThumbnailCardTitleSpringBoard)) << "phones get the title card";
    auto title = item->getImageForDocumentType(FileTypeThumbnailCardTitleSpringBoard);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->size().width, EncFileManagement::expectedSizeForDocType(22).width);
}

}  // namespace kestrin::test
