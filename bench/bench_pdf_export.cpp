// The printable PDF of the vault: N standard cards (title, a 300 x 190 card
// picture, six fields, one long note) laid out on US Letter pages, written
// through the memory-mapped sink and encrypted with AES-256, against the
// floor: the same pages drawn by the same layout onto Cairo's PDF surface
// into a plain file, nothing else. Both in one run. Counters: items per
// second, and the peak resident memory above the start of each run (KiB),
// which must not grow with N.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchMemory.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIImage.h"
#include "ui/cards/PDFGenerator.h"
#include "ui/cards/PDFItemLayout.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrin;

std::shared_ptr<platform::UIImage> cardPicture() {
    static std::shared_ptr<platform::UIImage> picture = [] {
        auto context = platform::CGContext::createBitmap(300, 190);
        context->setFillColor(platform::UIColor{0.2, 0.5, 0.8, 1});
        context->fillRect({0, 0, 300, 190});
        context->setFillColor(platform::UIColor{0.9, 0.7, 0.1, 1});
        context->fillEllipseInRect({75, 45, 150, 100});
        return platform::UIImage::imageWithCGImage(context->makeImage());
    }();
    return picture;
}

// The i-th card, made when asked, as the export reads one item at a time.
PDFItemContent cardAt(size_t index) {
    PDFItemContent content;
    content.title = "Card " + std::to_string(index);
    content.image = cardPicture();
    const std::string n = std::to_string(index);
    content.fields = {{"username", "username", "user" + n + "@example.org"},
                      {"password", "password", "pa55-word-" + n},
                      {"number", "number", "4970 1000 0000 " + n},
                      {"note", "note", std::string(600, 'x') + " note of card " + n},
                      {"addWebsiteLogin", "login", "login" + n},
                      {"addWebsiteURL", "url", "https://site" + n + ".example.org"}};
    return content;
}

fs::path benchFolder() {
    const fs::path folder = fs::temp_directory_path() / ("kestrin-bench-pdf-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

cairo_status_t toFile(void* closure, const unsigned char* data, unsigned int length) {
    return std::fwrite(data, 1, length, static_cast<FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                               : CAIRO_STATUS_WRITE_ERROR;
}

void BM_CairoFloor(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    const fs::path folder = benchFolder();
    long peak = 0;
    for (auto _ : state) {
        bench::resetPeakResident();
        const long before = bench::currentResidentKiB();
        FILE* file = std::fopen((folder / "floor.pdf").c_str(), "wb");
        cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(toFile, file, PDFItemLayout::kLetterWidth,
                                                                       PDFItemLayout::kLetterHeight);
        cairo_t* cr = cairo_create(surface);
        for (size_t i = 0; i < count; ++i)
            PDFItemLayout::drawItem(cr, cardAt(i), PDFItemLayout::kLetterWidth, PDFItemLayout::kLetterHeight);
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
        std::fclose(file);
        peak = std::max(peak, bench::peakResidentSinceResetKiB() - before);
    }
    state.counters["items/s"] = benchmark::Counter(static_cast<double>(count * state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.counters["peak_KiB"] = static_cast<double>(peak);
    std::error_code ec;
    fs::remove_all(folder, ec);
}

void BM_PDFExport(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    const fs::path folder = benchFolder();
    long peak = 0;
    for (auto _ : state) {
        bench::resetPeakResident();
        const long before = bench::currentResidentKiB();
        platform::Error error;
        auto file = PDFGenerator::writePDF(
            count,
            [](size_t index, std::optional<PDFItemContent>& content) {
                content = cardAt(index);
                return true;
            },
            "user key", "owner password", folder, "export.pdf", {}, &error);
        if (!file) state.SkipWithError(error.localizedDescription().c_str());
        peak = std::max(peak, bench::peakResidentSinceResetKiB() - before);
    }
    state.counters["items/s"] = benchmark::Counter(static_cast<double>(count * state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.counters["peak_KiB"] = static_cast<double>(peak);
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace

// Floor and export side by side, at three sizes for the memory comparison.
BENCHMARK(BM_CairoFloor)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PDFExport)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
