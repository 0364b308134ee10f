// A downloaded help page drawn by the support screen's web view: the first
// draw reads the page's text, lays it out and draws it; a later draw of the
// same page at the same size draws the kept layout only (the floor). Pages of
// 256 KiB, 512 KiB, 1 MiB and 2 MiB (the download bound), made of the
// headings, paragraphs, bold text and coloured fonts a help page has. The
// first draw should grow in step with the page's size: its time_per_MiB stays
// about the same from the smallest page to the largest. The redraw should not
// depend on reading or laying out, nor on the page's size.
//
// Pages of 2 MiB in other shapes, each all in one paragraph: inline styled
// runs, one word without spaces, a long run of a single style and many
// nested inline elements. Each is drawn in turn with the same content cut
// into paragraphs (its floor): the shape's floor_ms is that paragraphed
// form's time, and x_floor the median of the per-round ratios, about 1 when
// a long paragraph costs what its paragraphs would.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchAlternated.h"
#include "bench/BenchFloors.h"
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

// A page of `bytes` bytes of HTML made of the pieces `piece` gives (its
// argument counts from 0), all in one paragraph or, `paragraphed`, with a
// paragraph break after every few hundred bytes of them.
std::string shapedPage(std::size_t bytes, const std::function<std::string(int)>& piece, bool paragraphed) {
    std::string html = "<html><head><title>Guide</title></head><body>";
    std::size_t sinceBreak = 0;
    for (int i = 0; html.size() < bytes; ++i) {
        const std::string next = piece(i);
        html += next;
        sinceBreak += next.size();
        if (paragraphed && sinceBreak >= 600) {
            html += "<br>";
            sinceBreak = 0;
        }
    }
    return html + "</body></html>";
}

struct Shape {
    const char* name;
    std::function<std::string(int)> piece;
};

const std::vector<Shape>& shapes() {
    static const std::vector<Shape> all{
        {"styled_runs",
         [](int i) {
             switch (i % 4) {
                 case 0: return std::string("<b>Save</b> ");
                 case 1: return std::string("<font color=\"red\">cancel</font> ");
                 case 2: return std::string("<font size=\"+1\">items</font> ");
                 default: return std::string("sync ");
             }
         }},
        {"one_word", [](int) { return std::string("abcdefghijklmnopqrstuvwxyz"); }},
        {"single_style", [](int i) { return std::string(i % 2 ? "encrypted " : "items "); }},
        {"nested_inline",
         [](int i) {
             std::string nested;
             for (int depth = 0; depth < 8; ++depth) nested += depth % 2 ? "<b>" : "<font color=\"blue\">";
             nested += "word" + std::to_string(i % 10);
             for (int depth = 7; depth >= 0; --depth) nested += depth % 2 ? "</b>" : "</font>";
             return nested + " ";
         }},
    };
    return all;
}

constexpr std::size_t kShapeBytes = 2 << 20;

// One first draw of the page, timed.
double timedFirstDraw(kestrin::PageLayoutCache& cache, std::uint64_t version, const std::string& html) {
    const auto start = std::chrono::steady_clock::now();
    drawOnce(cache, version, html);
    return kestrin::bench::BenchFloors::since(start);
}

// The shape in one paragraph and its content cut into paragraphs (its
// floor), drawn for the first time in turn.
void BM_HelpPageOneParagraphBesideFloor(benchmark::State& state, const Shape& shape) {
    const std::string paragraphed = shapedPage(kShapeBytes, shape.piece, true);
    const std::string html = shapedPage(kShapeBytes, shape.piece, false);
    loadFonts();
    std::uint64_t version = 0;
    kestrin::PageLayoutCache cache;
    for (auto _ : state) {
        const auto figures = kestrin::bench::BenchAlternated::run(
            static_cast<int>(state.range(0)), [&] { return timedFirstDraw(cache, ++version, paragraphed); },
            [&] { return timedFirstDraw(cache, ++version, html); });
        kestrin::bench::BenchAlternated::report(state, figures);
    }
    state.counters["page_KiB"] = static_cast<double>(html.size()) / 1024;
}

[[maybe_unused]] const bool shapesRegistered = [] {
    for (const Shape& shape : shapes())
        benchmark::RegisterBenchmark((std::string("BM_HelpPageOneParagraphBesideFloor/") + shape.name).c_str(),
                                     &BM_HelpPageOneParagraphBesideFloor, shape)
            ->Arg(3)
            ->ArgName("rounds")
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    return true;
}();

BENCHMARK(BM_HelpPageFirstDraw)
    ->RangeMultiplier(2)
    ->Range(256 << 10, 2 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_HelpPageRedraw)->Arg(256 << 10)->Arg(2 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
