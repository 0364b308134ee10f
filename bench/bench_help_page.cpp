// A downloaded help page drawn by the support screen's web view: the first
// draw reads the page's text, lays it out and draws it; a later draw of the
// same page at the same size draws the kept layout only (the floor). Pages of
// 256 KiB, 512 KiB, 1 MiB and 2 MiB (the download bound), made of the
// headings, paragraphs, bold text and coloured fonts a help page has. The
// first draw should grow in step with the page's size: its time_per_MiB stays
// about the same from the smallest page to the largest. The redraw should not
// depend on reading or laying out, nor on the page's size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/UIGraphics.h"
#include "shell/PageLayoutCache.h"

namespace {

// A help page of about `bytes` bytes of HTML.
std::string helpPage(std::size_t bytes) {
    std::string html = "<html><head><title>Guide</title><style>p{margin:0}</style></head><body>";
    for (int section = 0; html.size() < bytes; ++section) {
        html += "<h2>Section " + std::to_string(section) + ": keeping your items</h2>";
        html += "<p>Every item is encrypted on the device. Tap <b>Save</b> to keep a change, or "
                "<font color=\"red\" size=\"+1\">Cancel</font> to leave it as it was. Caf\xC3\xA9 "
                "\xE2\x82\xAC \xF0\x9F\x94\x91 items sync between devices that share the account.</p>";
        html += "<ul><li>Backups are written to the backup folder.</li><li>The Wi-Fi site serves the last one."
                "</li></ul><br>";
    }
    html += "</body></html>";
    return html;
}

constexpr double kWidth = 768;
constexpr double kHeight = 1024;

void drawOnce(kestrin::PageLayoutCache& cache, std::uint64_t version, const std::string& html) {
    platform::UIGraphicsBeginImageContextWithOptions({kWidth, kHeight}, false, 1);
    auto context = platform::UIGraphicsGetCurrentContext();
    if (context) {
        cache.layoutFor(version, html, kWidth)
            .drawInRect(*context, {{16, 16}, {kestrin::PageLayoutCache::textWidth(kWidth), kHeight - 32}});
    }
    platform::UIGraphicsEndImageContext();
}

// Fonts are found and loaded at the first text laid out in the process: that
// once is not the page's cost.
void loadFonts() {
    kestrin::PageLayoutCache cache;
    drawOnce(cache, 1, helpPage(1));
}

// Reading, laying out and drawing a page that was never drawn.
void BM_HelpPageFirstDraw(benchmark::State& state) {
    const std::string html = helpPage(static_cast<std::size_t>(state.range(0)));
    loadFonts();
    std::uint64_t version = 0;
    kestrin::PageLayoutCache cache;
    for (auto _ : state) drawOnce(cache, ++version, html);
    const double mebibytes = static_cast<double>(html.size()) / (1 << 20);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
    state.counters["page_KiB"] = mebibytes * 1024;
    // The time per MiB of page: about the same at every size when linear.
    state.counters["time_per_MiB"] =
        benchmark::Counter(mebibytes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Drawing the same page again at the same size.
void BM_HelpPageRedraw(benchmark::State& state) {
    const std::string html = helpPage(static_cast<std::size_t>(state.range(0)));
    kestrin::PageLayoutCache cache;
    drawOnce(cache, 1, html);
    for (auto _ : state) drawOnce(cache, 1, html);
    if (cache.layoutCount() != 1) state.SkipWithError("the page was laid out again");
    state.counters["page_KiB"] = static_cast<double>(html.size()) / 1024;
}

BENCHMARK(BM_HelpPageFirstDraw)
    ->RangeMultiplier(2)
    ->Range(256 << 10, 2 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_HelpPageRedraw)->Arg(256 << 10)->Arg(2 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
