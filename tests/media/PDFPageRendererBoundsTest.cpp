// The page drawer under hostile documents: a few kilobytes of compressed
// drawing operators that would keep the PDF library busy for minutes and
// swell it to gigabytes are stopped at the render bounds, and the caller gets
// no drawing (so no thumbnail) instead. Pages within the bounds are drawn as
// the library draws them, from several threads at once.
#include <zlib.h>

#include <atomic>
#include <mutex>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "MediaFixtures.h"
#include "media/PDFPagePainter.h"
#include "media/PDFPageRenderer.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "tests/support/MinimalPDF.h"
#include "tests/support/TestPaths.h"
#include "ui/common/UIImage+Extras.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using media::test::pixelNear;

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
// then `tail`, stored deflated twice: millions of operators in a few kilobytes.
platform::Bytes hostilePdf(const std::string& operators, size_t count, const std::string& tail) {
    std::string content;
    content.reserve(operators.size() * count + tail.size());
    for (size_t i = 0; i < count; ++i) content += operators;
    content += tail;
    const std::string packed = deflated(deflated(content));

    const std::string pdf = kestrin::test::pdfFromObjects(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
         "<< /Length " + std::to_string(packed.size()) + " /Filter [/FlateDecode /FlateDecode] >>\nstream\n" + packed +
             "\nendstream"});
    return platform::Bytes(pdf.begin(), pdf.end());
}

// Two million path operators making one path that only grows, stroked at the
// end: the library's memory swells with it.
platform::Bytes pathBomb() { return hostilePdf("0 0 m 200 200 l ", 1'000'000, "S\n"); }
// A million fills of the whole page: slow, in little memory.
platform::Bytes fillBomb() { return hostilePdf("0 0 200 200 re f ", 1'000'000, ""); }

// Watches the render helpers this process starts, from outside, while it
// lives: the largest resident memory the kernel saw any of them hold (its
// high-water mark, read every millisecond until the helper ends).
class HelperMemoryWatch {
public:
    HelperMemoryWatch() : thread_([this] { watch(); }) {}
    ~HelperMemoryWatch() {
        stop_ = true;
        thread_.join();
    }
    size_t largestResidentBytes() const { return largest_.load(); }

private:
    void watch() {
        while (!stop_) {
            for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
                std::ifstream children(task.path() / "children");
                for (long pid = 0; children >> pid;) record(pid);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void record(long pid) {
        const std::filesystem::path process = "/proc/" + std::to_string(pid);
        std::error_code ec;
        if (std::filesystem::read_symlink(process / "exe", ec).filename() != PDFPageRenderer::kRenderHelperName) return;
        std::ifstream status(process / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmHWM:", 0) != 0) continue;
            const size_t bytes = std::stoul(line.substr(6)) * 1024;
            size_t seen = largest_.load();
            while (bytes > seen && !largest_.compare_exchange_weak(seen, bytes)) {
            }
        }
    }
    std::atomic<bool> stop_{false};
    std::atomic<size_t> largest_{0};
    std::thread thread_;
};

using media::test::noChildLeft;
using media::test::openDescriptorCount;

class PDFPageRendererBoundsTest : public media::test::MediaTestCase {
protected:
    // The document in `bytes`, its drawings bounded by `limits`.
    std::unique_ptr<PDFPageRenderer> openBounded(const platform::Bytes& bytes, const BoundedHelperProcess::Limits& limits) {
        const auto path = file("bomb.pdf");
        media::test::writeBytes(path, bytes);
        auto document = PDFPageRenderer::open(path);
        if (!document) return nullptr;
        auto bounds = document->renderBounds();
        bounds.limits = limits;
        document->setRenderBounds(bounds);
        return document;
    }
    std::unique_ptr<PDFPageRenderer> openPages(const std::vector<media::test::PdfPage>& pages) {
        const auto path = file("pages.pdf");
        if (!media::test::writePdf(path, pages)) return nullptr;
        return PDFPageRenderer::open(path);
    }
    // An owner-only shell script standing in for the render helper.
    std::filesystem::path fakeHelper(const std::string& name, const std::string& body) {
        media::test::writeScript(file(name), body);
        return file(name);
    }
    struct BrokenHelper {
        const char* name;
        std::filesystem::path helper;
    };
    // Helpers that answer nothing usable, and helpers that cannot be run.
    std::vector<BrokenHelper> brokenHelpers() {
        return {
            {"answers garbage", fakeHelper("garbage", "cat >/dev/null; head -c 80016 /dev/urandom")},
            {"answers nothing", fakeHelper("silent", "cat >/dev/null")},
            {"answers a bitmap of another size",
             fakeHelper("small", "cat >/dev/null; printf 'KPRP\\000\\000\\000\\000\\001\\000\\000\\000\\001\\000\\000\\000abcd'")},
            {"answers a good header then too little", fakeHelper("short", "cat >/dev/null; printf 'KPRP\\000\\000\\000\\000"
                                                                           "\\310\\000\\000\\000\\144\\000\\000\\000abcd'")},
            {"fails", fakeHelper("fails", "cat >/dev/null; exit 1")},
            {"crashes", fakeHelper("crashes", "kill -SEGV $$")},
            {"never answers", fakeHelper("hangs", "exec sleep 30")},
            {"does not exist", file("missing-helper")},
            {"was not found", ""},
        };
    }
};

TEST_F(PDFPageRendererBoundsTest, TheHostileFilesAreSmall) {
    EXPECT_LT(pathBomb().size(), 8u * 1024);
    EXPECT_LT(fillBomb().size(), 8u * 1024);
}

TEST_F(PDFPageRendererBoundsTest, ADrawingBombIsStoppedAtTheMemoryBoundWithNoDrawing) {
    const BoundedHelperProcess::Limits limits{60s, size_t(96) << 20};
    auto document = openBounded(pathBomb(), limits);
    ASSERT_TRUE(document);

    const auto descriptors = openDescriptorCount();
    platform::Error error;
    const auto start = Clock::now();
    auto watch = std::make_unique<HelperMemoryWatch>();
    EXPECT_FALSE(document->imageOfPage(0, {100, 100}, 1, &error));
    EXPECT_LT(Clock::now() - start, limits.time);
    EXPECT_EQ(error.domain, PDFPageRendererErrorDomain);
    EXPECT_EQ(error.code, long(PDFPageRendererError::RenderStopped));
    EXPECT_NE(error.localizedDescription().find("memory limit"), std::string::npos) << error.localizedDescription();
    // The helper never held much more than the bound (one poll's growth over
    // it, and the libraries' code, at most).
    EXPECT_GT(watch->largestResidentBytes(), 0u);
    EXPECT_LT(watch->largestResidentBytes(), limits.memoryBytes + (size_t(48) << 20));
    watch.reset();
    EXPECT_TRUE(noChildLeft());
    EXPECT_EQ(openDescriptorCount(), descriptors);
}

TEST_F(PDFPageRendererBoundsTest, ADrawingBombIsStoppedAtTheTimeBoundWithNoDrawing) {
    const BoundedHelperProcess::Limits limits{2s, size_t(1) << 30};
    auto document = openBounded(fillBomb(), limits);
    ASSERT_TRUE(document);

    platform::Error error;
    const auto start = Clock::now();
    EXPECT_FALSE(document->imageOfPage(0, {100, 100}, 1, &error));
    // Killed at the bound (the error says which one); the wall time only
    // shows that it was not left to run, with room for a loaded machine.
    EXPECT_LT(Clock::now() - start, 3 * limits.time);
    EXPECT_EQ(error.code, long(PDFPageRendererError::RenderStopped));
    EXPECT_NE(error.localizedDescription().find("time limit"), std::string::npos) << error.localizedDescription();
    EXPECT_TRUE(noChildLeft());
}

TEST_F(PDFPageRendererBoundsTest, ABombGivesNoThumbnailWithinTheDefaultBounds) {
    const auto path = file("bomb.pdf");
    media::test::writeBytes(path, pathBomb());
    const auto start = Clock::now();
    HelperMemoryWatch watch;
    EXPECT_FALSE(Extras::generateThumbnailForPDFFile(path, {200, 100}));
    // Opening (measuring) and drawing are one bounded helper run each; the
    // drawing is stopped at its bound (room is left for a loaded machine).
    EXPECT_LT(Clock::now() - start, 4 * PDFPageRenderer::kRenderTimeLimit);
    EXPECT_LT(watch.largestResidentBytes(), PDFPageRenderer::kRenderMemoryLimit + (size_t(48) << 20));
    EXPECT_TRUE(noChildLeft());
}

TEST_F(PDFPageRendererBoundsTest, APageIsDrawnWithTheSamePixelsAsTheLibraryDrawsItInProcess) {
    const auto path = file("page.pdf");
    ASSERT_TRUE(media::test::writePdf(path, {{200, 100, media::test::kRed, media::test::kBlue},
                                             {150, 300, media::test::kGreen, media::test::kBlack}}));
    auto document = PDFPageRenderer::open(path);
    ASSERT_TRUE(document);
    auto painter = PDFPagePainter::open(media::test::readBytes(path), nullptr);
    ASSERT_TRUE(painter);
    for (int index : {0, 1}) {
        const platform::CGSize size{130, 90};
        const double scale = 2;
        auto image = document->imageOfPage(index, size, scale);
        ASSERT_TRUE(image) << index;
        auto expected = platform::CGContext::createImageContext(size, false, scale);
        ASSERT_TRUE(expected);
        expected->paintNative([&](cairo_t* cr) {
            EXPECT_EQ(painter->paint(index, cr, 0, 0, size.width, size.height), PDFPagePainter::Status::Drawn);
        });
        const auto drawn = image->cgImage();
        const auto reference = expected->makeImage();
        ASSERT_EQ(drawn->width(), reference->width());
        ASSERT_EQ(drawn->height(), reference->height());
        size_t different = 0;
        for (size_t y = 0; y < drawn->height(); ++y)
            for (size_t x = 0; x < drawn->width(); ++x)
                if (!media::test::near(drawn->pixelAt(x, y), reference->pixelAt(x, y), 2)) ++different;
        EXPECT_EQ(different, 0u) << "page " << index;
    }
}

TEST_F(PDFPageRendererBoundsTest, APageLandsInAContextWithItsTransform) {
    auto document = openPages({{200, 100, media::test::kRed, media::test::kBlue}});
    ASSERT_TRUE(document);
    // Drawn into an offset rectangle of a scaled context: the page lands
    // there, the rest of the context is untouched.
    auto context = platform::CGContext::createImageContext({300, 200}, false, 2);
    ASSERT_TRUE(context);
    ASSERT_TRUE(document->drawPage(0, *context, {{100, 50}, {200, 100}}));
    auto image = context->makeImage();
    EXPECT_TRUE(pixelNear(image->pixelAt(20, 20), media::test::kClear));
    EXPECT_TRUE(pixelNear(image->pixelAt(300, 200), media::test::kRed));
    EXPECT_TRUE(pixelNear(image->pixelAt(500, 200), media::test::kBlue));
    EXPECT_TRUE(pixelNear(image->pixelAt(590, 390), media::test::kClear));
}

TEST_F(PDFPageRendererBoundsTest, SeveralPagesAreDrawnByOneRun) {
    auto document = openPages({{200, 100, media::test::kRed, media::test::kBlue},
                               {200, 100, media::test::kGreen, media::test::kBlack}});
    ASSERT_TRUE(document);
    const auto images = document->imagesOfPages({1, 0, 1}, {200, 100}, 1);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_TRUE(pixelNear(images[0]->cgImage()->pixelAt(50, 50), media::test::kGreen));
    EXPECT_TRUE(pixelNear(images[1]->cgImage()->pixelAt(50, 50), media::test::kRed));
    EXPECT_TRUE(pixelNear(images[2]->cgImage()->pixelAt(150, 50), media::test::kBlack));
    platform::Error error;
    EXPECT_TRUE(document->imagesOfPages({0, 2}, {200, 100}, 1, &error).empty());
    EXPECT_EQ(error.code, long(PDFPageRendererError::NoSuchPage));
}

TEST_F(PDFPageRendererBoundsTest, SeveralThreadsDrawAtOnce) {
    const auto path = file("two.pdf");
    ASSERT_TRUE(media::test::writePdf(path, {{200, 100, media::test::kRed, media::test::kBlue},
                                             {200, 100, media::test::kGreen, media::test::kBlack}}));
    const auto descriptors = openDescriptorCount();
    for (int round = 0; round < 20; ++round) {
        std::mutex mutex;
        std::vector<std::string> failures;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                // Half draw the open book's two pages, half one page each.
                platform::Error error;
                // This case is about threads, not the bounds: a loaded machine may start
                // a sanitized helper slowly, and four sanitized helpers starting at once
                // may show more resident memory than one, so both bounds (of the opening
                // and of the drawings) are generous here.
                PDFPageRenderer::RenderBounds bounds;
                bounds.limits.time = std::chrono::seconds(60);
                bounds.limits.memoryBytes = std::size_t(2) * 1024 * 1024 * 1024;
                auto document = PDFPageRenderer::open(path, bounds, &error);
                const auto images = !document      ? std::vector<std::shared_ptr<platform::UIImage>>{}
                                    : t % 2 == 0 ? document->imagesOfPages({0, 1}, {65, 90}, 2, &error)
                                                 : document->imagesOfPages({t % 4 == 1 ? 0 : 1}, {100, 50}, 2, &error);
                if (images.empty() || !images.front()) {
                    std::lock_guard lock(mutex);
                    failures.push_back(error.localizedDescription());
                }
            });
        }
        for (auto& thread : threads) thread.join();
        EXPECT_TRUE(failures.empty()) << "round " << round << ": " << failures.front();
    }
    EXPECT_TRUE(noChildLeft());
    EXPECT_EQ(openDescriptorCount(), descriptors);
}

// Pages beyond those measured at opening are measured together: drawing
// several of them costs two runs of the helper, not one more for each page.
TEST_F(PDFPageRendererBoundsTest, LaterPagesDrawnTogetherAreMeasuredByOneRun) {
    std::vector<media::test::PdfPage> pages(PDFPageRenderer::kMeasuredAtOpening + 4,
                                            {100, 100, media::test::kRed, media::test::kBlue});
    pages.back() = {300, 150, media::test::kGreen, media::test::kWhite};
    auto document = openPages(pages);
    ASSERT_TRUE(document);
    const auto runs = file("runs.log");
    auto bounds = document->renderBounds();
    bounds.helper = fakeHelper("counting", "echo run >> '" + runs.string() + "'; exec '" +
                                               PDFPageRenderer::defaultRenderHelper().string() + "' \"$@\"");
    document->setRenderBounds(bounds);
    const int first = PDFPageRenderer::kMeasuredAtOpening;
    platform::Error error;
    const auto images = document->imagesOfPages({first, first + 1, first + 2, first + 3}, {60, 30}, 1, &error);
    ASSERT_EQ(images.size(), 4u) << error.localizedDescription();
    EXPECT_EQ(document->pageSize(first + 3), (platform::CGSize{300, 150}));
    std::ifstream log(runs);
    const auto lines = std::count(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>(), '\n');
    EXPECT_EQ(lines, 2) << "one run measures, one draws";
    EXPECT_TRUE(noChildLeft());
}

TEST_F(PDFPageRendererBoundsTest, AHelperThatFailsOrAnswersNonsenseGivesNoDrawing) {
    auto document = openPages({{200, 100, media::test::kRed, media::test::kBlue}});
    ASSERT_TRUE(document);
    for (const auto& c : brokenHelpers()) {
        auto bounds = document->renderBounds();
        bounds.limits.time = 500ms;
        bounds.helper = c.helper;
        document->setRenderBounds(bounds);
        platform::Error error;
        EXPECT_FALSE(document->imageOfPage(0, {200, 100}, 1, &error)) << c.name;
        EXPECT_EQ(error.code, long(PDFPageRendererError::RenderStopped)) << c.name;
        EXPECT_TRUE(noChildLeft()) << c.name;
    }
}

// The document is opened by the helper too: without a helper that answers,
// nothing is opened, and the library never reads it in this process.
TEST_F(PDFPageRendererBoundsTest, AHelperThatFailsOrAnswersNonsenseOpensNothing) {
    const auto path = file("page.pdf");
    ASSERT_TRUE(media::test::writePdf(path, {{200, 100, media::test::kRed, media::test::kBlue}}));
    auto cases = brokenHelpers();
    cases.push_back({"answers a size short",
                     fakeHelper("short-outline", "cat >/dev/null; printf 'KPRS\\000\\000\\000\\000\\001\\000\\000\\000'")});
    for (const auto& c : cases) {
        PDFPageRenderer::RenderBounds bounds;
        bounds.limits.time = 500ms;
        bounds.helper = c.helper;
        platform::Error error;
        EXPECT_FALSE(PDFPageRenderer::open(path, bounds, &error)) << c.name;
        EXPECT_EQ(error.code, long(PDFPageRendererError::RenderStopped)) << c.name;
        EXPECT_TRUE(noChildLeft()) << c.name;
    }
}

// Documents that make the PDF library swell or stall while it only reads
// their structure (a cross-reference table or stream declaring 33 million
// objects in a few hundred bytes, a page tree nested 200,000 deep) are
// refused at the bounds of the opening, which the app's process never shares.
TEST_F(PDFPageRendererBoundsTest, ADocumentThatSwellsOrStallsItsOpeningIsRefusedAtTheBounds) {
    std::vector<std::string> tree{"<< /Type /Catalog /Pages 2 0 R >>"};
    constexpr int kDepth = 200'000;
    for (int level = 0; level < kDepth; ++level)
        tree.push_back("<< /Type /Pages /Kids [" + std::to_string(level + 3) + " 0 R] /Count 1 >>");
    tree.push_back("<< /Type /Page /MediaBox [0 0 200 200] >>");
    const std::string deep = kestrin::test::pdfFromObjects(tree);
    const auto fixtures = kestrin::test::testFixturesFolder() / "pdf";
    struct Case {
        const char* name;
        platform::Bytes bytes;
    };
    const std::vector<Case> cases{
        {"a table stream of 33 million objects", media::test::readBytes(fixtures / "xref-stream-size-33M.pdf")},
        {"a table of 33 million objects", media::test::readBytes(fixtures / "xref-table-33M.pdf")},
        {"a deep page tree", platform::Bytes(deep.begin(), deep.end())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        const auto path = file("hostile.pdf");
        media::test::writeBytes(path, c.bytes);
        platform::Error error;
        auto watch = std::make_unique<HelperMemoryWatch>();
        EXPECT_FALSE(PDFPageRenderer::open(path, &error));
        EXPECT_EQ(error.code, long(PDFPageRendererError::RenderStopped)) << error.localizedDescription();
        EXPECT_NE(error.localizedDescription().find("limit"), std::string::npos) << error.localizedDescription();
        EXPECT_LT(watch->largestResidentBytes(), PDFPageRenderer::kRenderMemoryLimit + (size_t(48) << 20));
        watch.reset();
        EXPECT_TRUE(noChildLeft());
    }
}

}  // namespace
