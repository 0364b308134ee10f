// The page drawer under hostile documents: a few kilobytes of compressed
// drawing operators that would keep the PDF library busy for minutes and
// swell it to gigabytes are stopped at the render bounds, and the caller gets
// no drawing (so no thumbnail) instead.
#include <sys/resource.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "MediaFixtures.h"
#include "media/PDFPageRenderer.h"
#include "media/UIImage+Extras.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"

namespace {

using Clock = std::chrono::steady_clock;

class PDFPageRendererBoundsTest : public media::test::MediaTestCase {};

std::string deflated(const std::string& bytes) {
    uLongf packedSize = compressBound(static_cast<uLong>(bytes.size()));
    std::string packed(packedSize, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                        reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()), 9),
              Z_OK);
    packed.resize(packedSize);
    return packed;
}

// A one-page PDF whose content stream is `operators` repeated `count` times,
// then `tail`, stored deflated: millions of operators in a few kilobytes.
platform::Bytes hostilePdf(const std::string& operators, size_t count, const std::string& tail) {
    std::string content;
    content.reserve(operators.size() * count + tail.size());
    for (size_t i = 0; i < count; ++i) content += operators;
    content += tail;
    // Deflated twice: the second pass packs the first one's repetitions too.
    const std::string packed = deflated(deflated(content));

    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    auto object = [&](const std::string& body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>");
    object("<< /Length " + std::to_string(packed.size()) + " /Filter [/FlateDecode /FlateDecode] >>\nstream\n" + packed +
           "\nendstream");
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return platform::Bytes(pdf.begin(), pdf.end());
}

// Two million path operators making one path that only grows, stroked at the end.
platform::Bytes pathBomb() { return hostilePdf("0 0 m 200 200 l ", 1'000'000, "S\n"); }

size_t residentBytesOfSelf() {
    std::ifstream statm("/proc/self/statm");
    size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

size_t largestChildResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<size_t>(usage.ru_maxrss) * 1024;
}

TEST_F(PDFPageRendererBoundsTest, TheHostileFileIsSmall) {
    EXPECT_LT(pathBomb().size(), 8u * 1024);
}

TEST_F(PDFPageRendererBoundsTest, ADrawingBombIsStoppedAtTheMemoryBoundWithNoDrawing) {
    const auto path = file("bomb.pdf");
    media::test::writeBytes(path, pathBomb());
    auto document = PDFPageRenderer::open(path);
    ASSERT_TRUE(document);
    const BoundedChildProcess::Limits limits{std::chrono::seconds(60), size_t(64) * 1024 * 1024};
    document->setRenderLimits(limits);

    const size_t before = residentBytesOfSelf();
    platform::Error error;
    const auto start = Clock::now();
    EXPECT_FALSE(document->imageOfPage(0, {100, 100}, 1, &error));
    EXPECT_LT(Clock::now() - start, limits.time);
    EXPECT_EQ(error.domain, PDFPageRendererErrorDomain);
    EXPECT_EQ(error.code, long(PDFPageRendererError::RenderStopped));
    EXPECT_NE(error.localizedDescription().find("memory limit"), std::string::npos) << error.localizedDescription();
    // The child that drew never held much more than this process plus the
    // bound (one poll's worth of growth over it at most).
    EXPECT_LT(largestChildResidentBytes(), before + limits.memoryBytes + size_t(64) * 1024 * 1024);
}

TEST_F(PDFPageRendererBoundsTest, ADrawingBombIsStoppedAtTheTimeBoundWithNoDrawing) {
    const auto path = file("bomb.pdf");
    media::test::writeBytes(path, pathBomb());
    auto document = PDFPageRenderer::open(path);
    ASSERT_TRUE(document);
    const BoundedChildProcess::Limits limits{std::chrono::milliseconds(500), size_t(16) * 1024 * 1024 * 1024};
    document->setRenderLimits(limits);

    platform::Error error;
    const auto start = Clock::now();
    EXPECT_FALSE(document->imageOfPage(0, {100, 100}, 1, &error));
    // Killed at the bound: the wait ends a poll or two after it.
    EXPECT_LT(Clock::now() - start, limits.time + std::chrono::seconds(2));
    EXPECT_EQ(error.code, long(PDFPageRendererError::RenderStopped));
    EXPECT_NE(error.localizedDescription().find("time limit"), std::string::npos) << error.localizedDescription();
}

TEST_F(PDFPageRendererBoundsTest, ABombGivesNoThumbnailWithinTheDefaultBounds) {
    const auto path = file("bomb.pdf");
    media::test::writeBytes(path, pathBomb());
    const auto start = Clock::now();
    EXPECT_FALSE(Extras::generateThumbnailForPDFFile(path, {200, 100}));
    EXPECT_LT(Clock::now() - start, PDFPageRenderer::kRenderTimeLimit + std::chrono::seconds(2));
    EXPECT_LT(largestChildResidentBytes(),
              residentBytesOfSelf() + PDFPageRenderer::kRenderMemoryLimit + size_t(64) * 1024 * 1024);
}

TEST_F(PDFPageRendererBoundsTest, ANormalPageStillDrawsIntoAContextWithItsTransform) {
    const auto path = file("page.pdf");
    ASSERT_TRUE(media::test::writePdf(path, {{200, 100, media::test::kRed, media::test::kBlue}}));
    auto document = PDFPageRenderer::open(path);
    ASSERT_TRUE(document);
    // Drawn into an offset rectangle of a scaled context: the page lands
    // there, the rest of the context is untouched.
    auto context = platform::CGContext::createImageContext({300, 200}, false, 2);
    ASSERT_TRUE(context);
    ASSERT_TRUE(document->drawPage(0, *context, {{100, 50}, {200, 100}}));
    auto image = context->makeImage();
    EXPECT_TRUE(media::test::pixelNear(image->pixelAt(20, 20), media::test::kClear));
    EXPECT_TRUE(media::test::pixelNear(image->pixelAt(300, 200), media::test::kRed));
    EXPECT_TRUE(media::test::pixelNear(image->pixelAt(500, 200), media::test::kBlue));
    EXPECT_TRUE(media::test::pixelNear(image->pixelAt(590, 390), media::test::kClear));
}

}  // namespace
