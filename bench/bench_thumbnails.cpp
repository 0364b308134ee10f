// Thumbnail generation over a real local store: 1,000 committed items of
// mixed kinds (web-login cards, pictures, one-page PDF documents) have their
// cards, card titles and document previews drawn by the app's renderer and
// written encrypted by the item's image writers, one item after another as
// the thumbnail queue does. Reports items per second.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchVaultDevice.h"
#include "items/ItemICFactory.h"
#include "items/ItemImageRenderer.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/ImageEncoder.h"
#include "store/ZMFileType.h"
#include "ui/browse/XibCardLayout.h"
#include "ui/cards/ItemImageRendererUIKit.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrin;

using bench::peakResidentKiB;

// Each round builds a new device, commits its items while no renderer is shared, registers the
// renderer and then times regenerateCacheInformation on one item after another. The order matters:
// a renderer present during populate could draw the images before the clock starts. Counting the
// cards, clearing the renderer and releasing the items happen with the clock paused. The picture
// and the PDF are drawn in memory once per populate call and written out under a new name for each
// item that uses them.
constexpr const char* kWebLoginTemplate = "607829D8-6B70-45E2-9E25-6C4CFEC31114";

std::string pictureBytes() {
    auto context = platform::CGContext::createBitmap(640, 480);
    context->setFillColor(platform::UIColor{0.2, 0.5, 0.8, 1});
    context->fillRect({0, 0, 640, 480});
    context->setFillColor(platform::UIColor{0.9, 0.7, 0.1, 1});
    // The ellipse is centred: (640 - 320) / 2 is 160 and (480 - 240) / 2 is 120.
    context->fillEllipseInRect({160, 120, 320, 240});
    auto png = platform::ImageEncoder::png(*context->makeImage());
    return std::string(png->begin(), png->end());
}

std::string pdfBytes() {
    std::string out;
    // Cairo takes a plain function pointer, so the lambda captures nothing and gets the output
    // string through `closure`.
    auto write = [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    // The page size is in points, close to A4. Cairo keeps the address of `out`, which must
    // therefore stay alive until the surface is finished.
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(write, &out, 595, 842);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.95, 0.95, 0.9);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.1, 0.2, 0.5);
    cairo_rectangle(cr, 60, 60, 475, 120);
    cairo_fill(cr);
    cairo_show_page(cr);
    cairo_destroy(cr);
    // Finishing writes the rest of the document through the callback; returning `out` before this
    // would give a truncated PDF.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return out;
}

// A device whose items are committed with no renderer registered, so that
// none of them has a thumbnail yet.
struct ThumbnailDevice : bench::BenchVaultDevice {
    ThumbnailDevice() : BenchVaultDevice("thumbnails", bench::numberedCategories(4)) {
        // The folder has to exist before incoming() runs, because opening an ofstream does not
        // create directories.
        fs::create_directories(root / "incoming");
    }

    // Returns just the items that were created and committed, so the result can be shorter than
    // `count`; the caller compares the two. It also leaves the shared renderer unset, so a
    // renderer must be registered after this call, not before.
    std::vector<std::shared_ptr<ItemInterationController>> populate(int count) const {
        ItemImageRenderer::setShared(nullptr);
        const auto cats = categories();
        auto templateIC =
            ItemInterationController::initWithItem(ContextManagement::sharedInstance()->itemInContextWithItemID(
                *ContextManagement::sharedInstance()->availableConfigContext(), kWebLoginTemplate));
        const std::string picture = pictureBytes();
        const std::string pdf = pdfBytes();
        std::vector<std::shared_ptr<ItemInterationController>> items;
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            const auto& category = cats[static_cast<size_t>(i) % cats.size()];
            std::shared_ptr<ItemInterationController> item;
            // The kinds alternate by index: 1,000 items give 334 logins, 333 pictures and 333
            // PDFs. As the category also moves on with the index, and 3 and 4 share no factor,
            // each kind reaches all four categories.
            switch (i % 3) {
                case 0:
                    item = ItemInterationController::createNewItemInterationControllerIntoCatIC(category, templateIC);
                    // Leaves the switch with a null item, which the test before the commit then
                    // skips.
                    if (!item) break;
                    item->setTitle("Account " + n);
                    item->setValueForFieldName("user" + n + "@example.org", "Username");
                    item->setValueForFieldName("pw-" + n + "-Tr0ub4dor&3", "Password");
                    item->setValueForFieldName("https://site" + n + ".example.org/login", "Url");
                    break;
                case 1:
                    item = ItemICFactory().createNewItemICWithFileURL(incoming("photo" + n + ".png", picture),
                                                                     "photo" + n + ".png", category);
                    break;
                default:
                    item = ItemICFactory().createNewItemICWithFileURL(incoming("report" + n + ".pdf", pdf),
                                                                     "report" + n + ".pdf", category);
                    break;
            }
            if (item && item->commitChangesWithChangeNotification(false)) items.push_back(item);
        }
        return items;
    }

    fs::path incoming(const std::string& name, const std::string& content) const {
        auto path = root / "incoming" / name;
        // The temporary stream is destroyed at the end of this statement, so the content is
        // flushed and the file closed before the path is handed to the importer.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
};

void BM_GenerateThumbnailsOfMixedItems(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    int drawn = 0;
    size_t generated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ThumbnailDevice device;
        auto items = device.populate(count);
        generated = items.size();
        // This has to follow populate, which clears the shared renderer.
        registerItemImages(std::make_shared<XibCardLayout>());
        state.ResumeTiming();
        for (const auto& item : items) item->regenerateCacheInformation();
        state.PauseTiming();
        drawn = 0;
        // Each item adds 1 if its card file exists and 0 if not, so the sum shows how many cards
        // were really written.
        for (const auto& item : items) drawn += item->fileExistForType(FileTypeThumbnailCardSpringBoard);
        ItemImageRenderer::setShared(nullptr);
        // The items are released while the device they were made on still exists.
        items.clear();
        state.ResumeTiming();
    }
    if (generated != static_cast<size_t>(count)) state.SkipWithError("not every item could be committed");
    state.counters["items"] = static_cast<double>(generated);
    state.counters["cards_written"] = drawn;
    // The count is for one round, so the flag multiplies it by the rounds before dividing by the
    // time: 1,000 items in 20 seconds show as 50.
    state.counters["items_per_s"] =
        benchmark::Counter(static_cast<double>(generated), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_RSS_MiB"] = static_cast<double>(peakResidentKiB()) / 1024.0;
}
// Wall time: the writes wait on the disk (atomic writes are synced).
BENCHMARK(BM_GenerateThumbnailsOfMixedItems)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
