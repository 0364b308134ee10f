/*
 * Checks the pictures that stand in for a document's real preview, from the choice of an icon by
 * file name to the finished canvas. The first two tests cover the choice and the icon resources it
 * relies on; the later ones build file items through the shared fixture, draw their placeholders
 * and sample single pixels. The expected colours and positions depend on the icon artwork and the
 * canvas size, so a change to either means new numbers here.
 */
#include <gtest/gtest.h>

#include "media/iOSMacImage.h"
#include "tests/media/MediaFixtures.h"
#include "tests/ui/cards/ItemImagesFixture.h"
#include "ui/cards/ItemInterationController+ProtectedPreview.h"

namespace kestrin::test {

using ProtectedPreviewTest = ItemImagesTest;

// The ending must match in lower case and with its dot: "Talk.key" gets the Keynote icon, but
// plain "key" gets the fallback. Only the end of the name counts, so "report.pdf.zip" is not taken
// for a PDF. An empty name and a missing one both fall back to the other icon.
TEST_F(ProtectedPreviewTest, GenericIconBySuffixIsCaseSensitiveFirstMatch) {
    const std::pair<std::optional<std::string>, const char*> cases[] = {
        {"Budget.pages", "doctypeIcon_Pages.png"},       {"Sheet.numbers", "doctypeIcon_Numbers.png"},
        {"Talk.key", "doctypeIcon_Keynote.png"},         {"letter.doc", "doctypeIcon_MSWord.png"},
        {"letter.docx", "doctypeIcon_MSWord.png"},       {"table.xls", "doctypeIcon_MSExcel.png"},
        {"table.xlsx", "doctypeIcon_MSExcel.png"},       {"slides.ppt", "doctypeIcon_MSPowerpoint.png"},
        {"slides.pptx", "doctypeIcon_MSPowerpoint.png"}, {"show.pps", "doctypeIcon_MSPowerpoint.png"},
        {"show.ppsx", "doctypeIcon_MSPowerpoint.png"},   {"report.pdf", "doctypeIcon_txt.png"},
        {"REPORT.PDF", "doctypeIcon_other.png"},         {"letter.DOCX", "doctypeIcon_other.png"},
        {"report.pdf.zip", "doctypeIcon_other.png"},     {"key", "doctypeIcon_other.png"},
        {"notes.txt", "doctypeIcon_other.png"},          {"", "doctypeIcon_other.png"},
        {std::nullopt, "doctypeIcon_other.png"},
    };
    for (const auto& [name, icon] : cases)
        EXPECT_EQ(ProtectedPreview::genericThumbnailNameForFileName(name), icon) << name.value_or("(none)");
}

// The name table above compares strings only, so this test loads the images themselves; a misspelt
// or unpackaged file shows up here.
TEST_F(ProtectedPreviewTest, EveryGenericIconIsAResource) {
    for (const char* name : {"doctypeIcon_Pages.png", "doctypeIcon_Numbers.png", "doctypeIcon_Keynote.png",
                             "doctypeIcon_MSWord.png", "doctypeIcon_MSExcel.png", "doctypeIcon_MSPowerpoint.png",
                             "doctypeIcon_txt.png", "doctypeIcon_other.png", "VideoMaskIpad.png"})
        EXPECT_TRUE(iOSMacImage::imageNamed(name)) << name;
    auto item = committedFileItem("letter.docx", "zip bytes");
    ASSERT_TRUE(item);
    auto icon = ProtectedPreview::getMatchingDocumentGenericThumbnail(*item);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->name(), "doctypeIcon_MSWord.png");
}

// Images, a PDF, a video, a Word file and an unknown suffix must all come out at the same 392 x
// 247 size, even where the content is not a real file of its kind, as with "zip bytes".
TEST_F(ProtectedPreviewTest, PlaceholderOfEachDocumentTypeIsDrawnOnTheCanvas) {
    const std::pair<const char*, std::string> documents[] = {
        {"photo.png", pngBytes(20, 20, platform::UIColor::redColor())},
        {"scan.jpg", jpegBytes(20, 20, platform::UIColor::redColor())},
        {"report.pdf", pdfBytes(1)},
        {"clip.mov", "video bytes"},
        {"letter.docx", "zip bytes"},
        {"archive.unknownext", "bytes"},
    };
    for (const auto& [name, content] : documents) {
        auto item = committedFileItem(name, content);
        ASSERT_TRUE(item) << name;
        auto placeholder = ProtectedPreview::generateProtectedDocumentPreview(*item);
        ASSERT_TRUE(placeholder) << name;
        EXPECT_EQ(placeholder->size().width, 392) << name;
        EXPECT_EQ(placeholder->size().height, 247) << name;
    }
    auto login = committedLogin("Shop", "bob", "", "", "");
    ASSERT_TRUE(login);
    EXPECT_FALSE(ProtectedPreview::generateProtectedDocumentPreview(*login)) << "a card has no placeholder";
}

TEST_F(ProtectedPreviewTest, IconStyleShowsTheItemsOwnIconAndVideoStyleItsFrame) {
    // The icons' coloured bands differ: Word blue, PDF grey.
    auto word = committedFileItem("letter.docx", "zip bytes");
    auto pdf = committedFileItem("report.pdf", pdfBytes(1));
    ASSERT_TRUE(word && pdf);
    auto wordPixels = ProtectedPreview::generateProtectedDocumentPreview(*word)->cgImage();
    auto pdfPixels = ProtectedPreview::generateProtectedDocumentPreview(*pdf)->cgImage();
    ASSERT_TRUE(wordPixels && pdfPixels);
    // The band of a 96 x 120 icon centred on the 392 x 247 canvas, at scale 2.
    const size_t x = static_cast<size_t>((148 + 18) * 2), y = static_cast<size_t>((63.5 + 98) * 2);
    // Centring puts the icon's corner at (392 - 96) / 2 = 148 and (247 - 120) / 2 = 63.5. Going 18
    // right and 98 down inside the icon and doubling for the scale gives pixel (332, 323). The
    // tolerance of 20 leaves room for blending when the icon is drawn.
    EXPECT_TRUE(media::test::pixelNear(wordPixels->pixelAt(x, y), {43, 87, 154, 255}, 20));
    EXPECT_TRUE(media::test::pixelNear(pdfPixels->pixelAt(x, y), {120, 124, 132, 255}, 20));

    auto video = ProtectedPreview::generateProtectedPreviewVideoBorderStyle();
    ASSERT_TRUE(video);
    EXPECT_TRUE(media::test::pixelNear(video->cgImage()->pixelAt(10, 100), {28, 30, 36, 255}, 20))
        << "the film frame's border";
    auto plain = ProtectedPreview::generateProtectedPreviewNoStyle();
    ASSERT_TRUE(plain);
    // The same pixel as in the framed picture, point (5, 50) near the left edge, must be fully
    // transparent here.
    EXPECT_EQ(plain->cgImage()->pixelAt(10, 100).alpha, 0) << "no frame without style";
}

}  // namespace kestrin::test
