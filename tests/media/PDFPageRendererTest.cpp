/*
 * Checks how PDF files are opened, measured and drawn into bitmaps, and how bad files and requests
 * are refused. The tests write a file into the fixture's directory, open it, and then ask the
 * returned document for its page count, page sizes and images. Failure shows as an empty result,
 * with the reason in an optional error object. Two-coloured pages let a few sampled pixels prove
 * where a page landed and at what scale. The last tests feed in cut, altered and oversized files.
 */
#include "media/PDFPageRenderer.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MediaFixtures.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"

namespace {

using media::test::kBlue;
using media::test::kGreen;
using media::test::kRed;
using media::test::kWhite;
using media::test::pixelNear;
using platform::CGPixel;

class PDFPageRendererTest : public media::test::MediaTestCase {};

// Coordinates are bitmap pixels, not points, so at scale 2 the middle of a 100-point image is x =
// 100. The image is dereferenced unchecked: assert that it exists first.
CGPixel pixelAt(const std::shared_ptr<platform::UIImage>& image, size_t x, size_t y) {
    return image->cgImage()->pixelAt(x, y);
}

TEST_F(PDFPageRendererTest, OpensPagesAndTellsTheirSizes) {
    const auto path = file("two.pdf");
    ASSERT_TRUE(media::test::writePdf(path, {{200, 100, kRed, kBlue}, {300, 150, kGreen, kWhite}}));
    auto document = PDFPageRenderer::open(path);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 2);
    EXPECT_EQ(document->pageSize(0), (platform::CGSize{200, 100}));
    EXPECT_EQ(document->pageSize(1), (platform::CGSize{300, 150}));
    // An index outside 0 to pageCount() - 1 gives an empty size instead of failing, on either side
    // of the range.
    EXPECT_EQ(document->pageSize(2), (platform::CGSize{}));
    EXPECT_EQ(document->pageSize(-1), (platform::CGSize{}));
}

TEST_F(PDFPageRendererTest, APageBeyondThoseMeasuredAtOpeningIsMeasuredWhenAsked) {
    // Two pages more than are measured at opening, so the last two both need the later path. They
    // differ in size, which would reveal a size taken from the wrong page.
    std::vector<media::test::PdfPage> pages(PDFPageRenderer::kMeasuredAtOpening + 2, {100, 100, kRed, kBlue});
    pages.back() = {300, 150, kGreen, kWhite};
    const auto path = file("long.pdf");
    ASSERT_TRUE(media::test::writePdf(path, pages));
    auto document = PDFPageRenderer::open(path);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), int(pages.size()));
    EXPECT_EQ(document->pageSize(int(pages.size()) - 1), (platform::CGSize{300, 150}));
    EXPECT_EQ(document->pageSize(int(pages.size()) - 2), (platform::CGSize{100, 100}));
    auto last = document->imageOfPage(int(pages.size()) - 1, {300, 150}, 1);
    ASSERT_TRUE(last);
    // The page is 300 wide with its left half green, so x = 50 lies well inside the first colour.
    EXPECT_TRUE(pixelNear(pixelAt(last, 50, 75), kGreen));
}

TEST_F(PDFPageRendererTest, DrawsAPageAtTheAskedSizeShrunkToFitAndCentred) {
    const auto path = file("page.pdf");
    ASSERT_TRUE(media::test::writePdf(path, {{200, 100, kRed, kBlue}}));
    auto document = PDFPageRenderer::open(path);
    ASSERT_TRUE(document);

    // The exact size at scale 1: left half red, right half blue.
    auto exact = document->imageOfPage(0, {200, 100}, 1);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->size(), (platform::CGSize{200, 100}));
    EXPECT_EQ(exact->cgImage()->width(), 200u);
    EXPECT_TRUE(pixelNear(pixelAt(exact, 50, 50), kRed));
    EXPECT_TRUE(pixelNear(pixelAt(exact, 150, 50), kBlue));

    // Into a square of 100 points at scale 2: halved, centred, white above and below.
    auto square = document->imageOfPage(0, {100, 100}, 2);
    ASSERT_TRUE(square);
    EXPECT_EQ(square->scale(), 2);
    // Bitmap side is points times scale: 100 * 2 = 200 pixels.
    EXPECT_EQ(square->cgImage()->width(), 200u);
    EXPECT_EQ(square->cgImage()->height(), 200u);
    // The 200x100 page shrinks by 0.5 to 100x50 points, which is 200x100 pixels. Centred in 200
    // rows it covers rows 50 to 149, so rows 20 and 180 are margin and row 100 is page.
    EXPECT_TRUE(pixelNear(pixelAt(square, 100, 20), kWhite));
    EXPECT_TRUE(pixelNear(pixelAt(square, 50, 100), kRed));
    EXPECT_TRUE(pixelNear(pixelAt(square, 150, 100), kBlue));
    EXPECT_TRUE(pixelNear(pixelAt(square, 100, 180), kWhite));

    // Never enlarged: a bigger frame keeps the page at its size in the middle.
    auto large = document->imageOfPage(0, {400, 200}, 1);
    ASSERT_TRUE(large);
    // The page stays 200x100 and is centred in 400x200, covering columns 100 to 299. Its colours
    // meet at column 200, so 150 is red, 250 is blue, and 50 and 350 are margin.
    EXPECT_TRUE(pixelNear(pixelAt(large, 50, 100), kWhite));
    EXPECT_TRUE(pixelNear(pixelAt(large, 150, 100), kRed));
    EXPECT_TRUE(pixelNear(pixelAt(large, 250, 100), kBlue));
    EXPECT_TRUE(pixelNear(pixelAt(large, 350, 100), kWhite));
}

TEST_F(PDFPageRendererTest, RefusesBadPageRequests) {
    const auto path = file("page.pdf");
    ASSERT_TRUE(media::test::writePdf(path, {{}}));
    auto document = PDFPageRenderer::open(path);
    ASSERT_TRUE(document);
    platform::Error error;
    // The document has one page, so index 1 is the first one past the end.
    EXPECT_FALSE(document->imageOfPage(1, {100, 100}, 1, &error));
    EXPECT_EQ(error.code, long(PDFPageRendererError::NoSuchPage));
    EXPECT_FALSE(document->imageOfPage(0, {0, 100}, 1));
    // A drawing over the pixel limit is refused before anything is allocated.
    EXPECT_FALSE(document->imageOfPage(0, {20000, 20000}, 1, &error));
    // The same error object held NoSuchPage from the first request, so this also shows that a
    // later failure overwrites it. 20000 * 20000 is 400 million pixels.
    EXPECT_EQ(error.code, long(PDFPageRendererError::TooLarge));
}

TEST_F(PDFPageRendererTest, RefusesAGiantPage) {
    const auto path = file("giant.pdf");
    // The page itself is huge while the drawing asked for is only 100x100, so the refusal must
    // come from the page's own size. Opening still succeeds; the error appears when the page is
    // drawn.
    ASSERT_TRUE(media::test::writePdf(path, {{1e6, 1e6, kRed, kBlue}}));
    auto document = PDFPageRenderer::open(path);
    ASSERT_TRUE(document);
    platform::Error error;
    EXPECT_FALSE(document->imageOfPage(0, {100, 100}, 1, &error));
    EXPECT_EQ(error.domain, PDFPageRendererErrorDomain);
    EXPECT_EQ(error.code, long(PDFPageRendererError::TooLarge));
}

TEST_F(PDFPageRendererTest, RefusesFilesThatAreNoReadablePDF) {
    const auto good = file("good.pdf");
    ASSERT_TRUE(media::test::writePdf(good, {{}}));
    const auto bytes = media::test::readBytes(good);
    // Keeps the 64-byte prefix taken below inside the buffer.
    ASSERT_GT(bytes.size(), 100u);

    struct Case {
        std::string name;
        platform::Bytes bytes;
    };
    // The cases get steadily closer to a real PDF: no bytes, no signature, a signature alone, a
    // signature with junk, and a true beginning that lacks the cross-reference data a PDF keeps
    // near its end.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"garbage", platform::Bytes(4096, 0xA5)},
        {"header only", platform::toBytes("%PDF-1.5\n")},
        {"header then garbage", [] {
             auto b = platform::toBytes("%PDF-1.5\n");
             b.insert(b.end(), 2048, 'x');
             return b;
         }()},
        {"first 64 bytes", platform::Bytes(bytes.begin(), bytes.begin() + 64)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = file("bad.pdf");
        media::test::writeBytes(path, c.bytes);
        platform::Error error;
        EXPECT_FALSE(PDFPageRenderer::open(path, &error));
        // Just the domain is checked here, so the cases may differ in their error code.
        EXPECT_EQ(error.domain, PDFPageRendererErrorDomain);
    }
    platform::Error error;
    EXPECT_FALSE(PDFPageRenderer::open(file("missing.pdf"), &error));
    EXPECT_EQ(error.code, long(PDFPageRendererError::Unreadable));
}

// Opens the file and draws each page it has: every drawing made has the asked size.
void drawEveryPage(const std::filesystem::path& path) {
    auto document = PDFPageRenderer::open(path);
    // A refused file is a valid outcome here, and so is a page without an image below. What must
    // hold is that nothing crashes and that a bitmap which does come back is 50 pixels wide.
    if (!document) return;
    for (int page = 0; page < document->pageCount(); ++page) {
        auto image = document->imageOfPage(page, {50, 50}, 1);
        if (!image) continue;
        EXPECT_EQ(image->cgImage()->width(), 50u);
    }
}

TEST_F(PDFPageRendererTest, TruncatedFilesNeverCrashAndDrawOnlyWhatTheyHold) {
    const auto good = file("good.pdf");
    ASSERT_TRUE(media::test::writePdf(good, {{}, {}}));
    const auto bytes = media::test::readBytes(good);
    // Cut at every tenth, and flip bytes through the middle: each either is
    // refused or draws a page of the asked size.
    for (int tenth = 1; tenth < 10; ++tenth) {
        SCOPED_TRACE(tenth);
        const auto path = file("cut.pdf");
        // Multiplying before dividing keeps the cut exact to the byte: 1000 bytes at tenth 3
        // leaves 300.
        media::test::writeBytes(path, platform::Bytes(bytes.begin(), bytes.begin() + bytes.size() * tenth / 10));
        drawEveryPage(path);
        // A fresh copy each round, so damage from earlier rounds does not add up.
        auto flipped = bytes;
        // Alters up to 16 bytes from the same offset as the cut, stopping at the end of the
        // buffer. The file keeps its length.
        for (size_t i = flipped.size() * tenth / 10; i < flipped.size() * tenth / 10 + 16 && i < flipped.size(); ++i)
            flipped[i] ^= 0x5A;
        media::test::writeBytes(path, flipped);
        drawEveryPage(path);
    }
}

TEST_F(PDFPageRendererTest, RefusesAFileOverTheSizeLimitWithoutReadingIt) {
    const auto path = file("huge.pdf");
    {
        // The inner scope closes the stream, and so flushes the header, before the file is
        // resized. With that header in place the refusal cannot be blamed on a missing signature.
        std::ofstream out(path, std::ios::binary);
        out << "%PDF-1.5\n";
    }
    // A sparse file: its size is over the limit, its disk use nothing.
    std::filesystem::resize_file(path, PDFPageRenderer::kMaxFileSize + 1);
    platform::Error error;
    EXPECT_FALSE(PDFPageRenderer::open(path, &error));
    EXPECT_EQ(error.code, long(PDFPageRendererError::TooLarge));
}

}  // namespace
