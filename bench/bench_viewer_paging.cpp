// Paging through picture items in the full-screen viewer. A local store holds
// 1,000 picture items made from a handful of 4000 x 3000 JPEG files, stored
// encrypted as the app stores them, each with its stored thumbnail. The
// viewer is opened on them in a key window on the virtual clock (so the
// viewer's 0.1 s load delay costs no wall time) and paged forward one page at
// a time.
//
// BM_PageChangeAgainstFloor times, per page change, the wall time from the
// page change to the current page drawn at screen size (the load timer fired,
// the picture read and decoded, the page rendered into a screen-size
// context), and right after it the floor: the same item's file decrypted,
// decoded and scaled to screen size by the bare library calls. Counters:
// page_change_ms, floor_ms and their ratio.
//
// BM_PagingPeakMemory pages through the first 100 or all 1,000 items on a
// fresh viewer and reports the growth of the peak resident memory over that
// paging (peak_growth_MiB); it must not grow with the number of items.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchVaultDevice.h"
#include "crypto/DataKeyFactory.h"
#include "items/ItemICFactory.h"
#include "store/Vault.h"
#include "ui/viewer/CustomQuickLookController.h"
#include "ui/viewer/CustomQuickLookControllerDelegate.h"
#include "ui/viewer/CustomQuickLookDetailViewController.h"
#include "ui/viewer/ImageScrollView.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/ImageEncoder.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIViewAnimationTiming.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "store/NSURL+file_structure.h"
#include "store/ZMFileType.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrin;

constexpr int kItems = 1000;
constexpr int kDistinctPictures = 5;
constexpr size_t kPictureWidth = 4000;
constexpr size_t kPictureHeight = 3000;

// A photo-like 4000 x 3000 picture: a gradient under many overlapping
// shapes, different for each seed.
platform::Bytes photoJPEG(uint32_t seed) {
    auto context = platform::CGContext::createBitmap(kPictureWidth, kPictureHeight);
    if (!context) throw std::runtime_error("cannot make the picture bitmap");
    uint32_t state = seed * 2654435761u + 1;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    };
    for (size_t band = 0; band < 60; ++band) {
        const double t = double(band) / 60;
        context->setFillColor(platform::UIColor{0.2 + 0.6 * t, 0.3 + 0.2 * next(), 0.8 - 0.5 * t, 1});
        context->fillRect({0, t * kPictureHeight, double(kPictureWidth), kPictureHeight / 60.0 + 1});
    }
    for (int shape = 0; shape < 400; ++shape) {
        context->setFillColor(platform::UIColor{next(), next(), next(), 0.3 + 0.6 * next()});
        const double w = 40 + 600 * next();
        const double h = 40 + 600 * next();
        const platform::CGRect rect{next() * kPictureWidth - w / 2, next() * kPictureHeight - h / 2, w, h};
        if (shape % 2) context->fillEllipseInRect(rect);
        else context->fillRect(rect);
    }
    auto jpeg = platform::ImageEncoder::jpeg(*context->makeImage(), 0.85);
    if (!jpeg) throw std::runtime_error("cannot encode the picture");
    return *jpeg;
}

// The stored thumbnail of a picture: the picture drawn small.
std::shared_ptr<platform::UIImage> thumbnailOf(const platform::Bytes& jpeg) {
    auto pixels = platform::ImageDecoder::decodeWithin(jpeg, 200'000);
    auto context = platform::CGContext::createBitmap(320, 240);
    if (!pixels || !context) return nullptr;
    context->drawImage({0, 0, 320, 240}, *pixels);
    return platform::UIImage::imageWithCGImage(context->makeImage());
}

// The opener of the viewer: the first `count` items of the device, in order.
class PagingOpener : public CustomQuickLookControllerDelegate {
public:
    std::vector<std::shared_ptr<ItemInterationController>> items;
    std::weak_ptr<platform::UIViewController> presenter;

    std::shared_ptr<ItemInterationController> CustomQuickLookControllerItemICAtIndex(CustomQuickLookController&,
                                                                                     size_t index) override {
        return index < items.size() ? items[index] : nullptr;
    }
    size_t CustomQuickLookControllerTotalNumberOfPage(CustomQuickLookController&) override { return items.size(); }
    void CustomQuickLookControllerNeedAuthenticationForItemIC(CustomQuickLookController&,
                                                              const std::shared_ptr<ItemInterationController>&) override {}
    void CustomQuickLookControllerDismissOnItemIC(CustomQuickLookController&,
                                                  const std::shared_ptr<ItemInterationController>&) override {
        if (auto p = presenter.lock()) p->dismissViewControllerAnimated(false);
    }
};

// The device and its picture items, made once; the main run loop on the
// virtual clock, and a key window.
struct PagingDevice : bench::BenchVaultDevice {
    std::vector<std::shared_ptr<ItemInterationController>> items;
    std::shared_ptr<platform::UIWindow> window;

    PagingDevice() : BenchVaultDevice("viewer-paging", bench::numberedCategories(1)) {
        platform::DeviceProfile::setCurrent(platform::DeviceProfile{});
        platform::Clock::useVirtual();
        platform::MainRunLoop::makeCurrentThreadMain();
        platform::UIViewAnimationTiming::setMode(platform::UIViewAnimationTiming::Mode::Immediate);
        CustomQuickLookController::registerStoryboard();
        fs::create_directories(root / "incoming");

        std::vector<platform::Bytes> pictures;
        std::vector<std::shared_ptr<platform::UIImage>> thumbnails;
        for (int p = 0; p < kDistinctPictures; ++p) {
            pictures.push_back(photoJPEG(uint32_t(p)));
            thumbnails.push_back(thumbnailOf(pictures.back()));
        }
        const auto category = categories().front();
        for (int i = 0; i < kItems; ++i) {
            const auto p = static_cast<size_t>(i % kDistinctPictures);
            const std::string name = "photo" + std::to_string(i) + ".jpg";
            const auto incoming = root / "incoming" / name;
            std::ofstream(incoming, std::ios::binary)
                .write(reinterpret_cast<const char*>(pictures[p].data()), std::streamsize(pictures[p].size()));
            auto item = ItemICFactory().createNewItemICWithFileURL(incoming, name, category);
            if (!item || !item->commitChangesWithChangeNotification(false))
                throw std::runtime_error("cannot store picture item " + std::to_string(i));
            const auto thumbnail = item->urlForFileType(FileTypeImageThumbnail);
            if (!thumbnail || !file_structure::saveImage(*thumbnail, thumbnails[p], 1, item->deviceID(),
                                                         *Vault::app()->dataKeys()))
                throw std::runtime_error("cannot store the thumbnail of item " + std::to_string(i));
            items.push_back(item);
        }
        platform::MainRunLoop::advanceVirtualClock(1);
    }

    // A fresh viewer over the first `count` items at the first page.
    struct Shown {
        std::shared_ptr<PagingOpener> opener;
        std::shared_ptr<CustomQuickLookController> viewer;
    };
    Shown open(size_t count) {
        auto rootController = std::make_shared<platform::UIViewController>();
        window = std::make_shared<platform::UIWindow>();
        window->setRootViewController(rootController);
        window->makeKeyAndVisible();
        platform::MainRunLoop::advanceVirtualClock(0);
        Shown shown;
        shown.opener = std::make_shared<PagingOpener>();
        shown.opener->items.assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(count));
        shown.opener->presenter = rootController;
        auto board = platform::UIStoryboard::storyboardWithName(CustomQuickLookController::kStoryboardName);
        auto navigation =
            std::dynamic_pointer_cast<platform::UINavigationController>(board->instantiateInitialViewController());
        shown.viewer = std::dynamic_pointer_cast<CustomQuickLookController>(navigation->topViewController());
        shown.viewer->setDelegate(shown.opener);
        shown.viewer->setCurrentPageIndex(0);
        rootController->presentViewController(navigation, false);
        // The first page gets its screen-size picture too.
        platform::MainRunLoop::advanceVirtualClock(1);
        return shown;
    }

    void close(Shown& shown) {
        shown.viewer->close();
        platform::MainRunLoop::advanceVirtualClock(1);
        shown = {};
        window.reset();
        platform::MainRunLoop::advanceVirtualClock(1);
    }
};

PagingDevice& device() {
    static PagingDevice d;
    return d;
}

// The screen: the page drawn into a context of the screen's size.
std::shared_ptr<platform::CGContext> screenContext() {
    const auto& profile = platform::DeviceProfile::current();
    return platform::CGContext::createImageContext({profile.screenWidth, profile.screenHeight}, true, profile.scale);
}

// Moves to the next page, lets the load timer fire and draws the new current
// page at screen size. False when the page does not show its full picture.
bool pageForward(CustomQuickLookController& viewer) {
    viewer.moveToPage(int64_t(viewer.currentPageIndex()) + 1, false);
    platform::MainRunLoop::advanceVirtualClock(CustomQuickLookController::kLoadDelay + 0.01);
    auto page = viewer.currentDetailController();
    auto screen = screenContext();
    if (!page || !page->imgView() || !screen) return false;
    auto image = page->imgView()->imageView()->image();
    if (!image || image->size().width * image->scale() < double(kPictureWidth)) return false;
    page->view()->layer()->renderInContext(*screen);
    benchmark::DoNotOptimize(screen);
    return true;
}

// The floor: the item's file decrypted, decoded and scaled to fit the screen.
bool decodeAndScale(ItemInterationController& item) {
    const auto url = item.urlForFileType(FileTypeFileDocument);
    if (!url) return false;
    auto bytes = file_structure::unecryptedDataWithDeviceID(*url, item.deviceID(), *Vault::app()->dataKeys());
    if (!bytes) return false;
    auto pixels = platform::ImageDecoder::decode(*bytes);
    auto screen = screenContext();
    if (!pixels || !screen) return false;
    const auto& profile = platform::DeviceProfile::current();
    const double fit = std::min(profile.screenWidth / double(pixels->width()),
                                profile.screenHeight / double(pixels->height()));
    const double w = double(pixels->width()) * fit;
    const double h = double(pixels->height()) * fit;
    screen->drawImage({(profile.screenWidth - w) / 2, (profile.screenHeight - h) / 2, w, h}, *pixels);
    benchmark::DoNotOptimize(screen);
    return true;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PageChangeAgainstFloor(benchmark::State& state) {
    auto& d = device();
    auto shown = d.open(d.items.size());
    double pageSeconds = 0;
    double floorSeconds = 0;
    int64_t pages = 0;
    for (auto _ : state) {
        if (shown.viewer->currentPageIndex() + 1 >= d.items.size()) {
            d.close(shown);
            shown = d.open(d.items.size());
        }
        auto start = std::chrono::steady_clock::now();
        if (!pageForward(*shown.viewer)) {
            state.SkipWithError("the page does not show its full picture");
            break;
        }
        const double page = secondsSince(start);
        state.SetIterationTime(page);
        start = std::chrono::steady_clock::now();
        if (!decodeAndScale(*d.items[shown.viewer->currentPageIndex()])) {
            state.SkipWithError("the floor could not decode the picture");
            break;
        }
        floorSeconds += secondsSince(start);
        pageSeconds += page;
        ++pages;
    }
    d.close(shown);
    if (pages == 0) return;
    state.counters["page_change_ms"] = pageSeconds * 1000 / double(pages);
    state.counters["floor_ms"] = floorSeconds * 1000 / double(pages);
    state.counters["ratio"] = pageSeconds / floorSeconds;
}
BENCHMARK(BM_PageChangeAgainstFloor)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

// The argument is the number of items paged through.
void BM_PagingPeakMemory(benchmark::State& state) {
    auto& d = device();
    const auto count = static_cast<size_t>(state.range(0));
    long growth = 0;
    for (auto _ : state) {
        auto shown = d.open(count);
        bench::resetPeakResident();
        const long before = bench::currentResidentKiB();
        while (shown.viewer->currentPageIndex() + 1 < count) {
            if (!pageForward(*shown.viewer)) {
                state.SkipWithError("the page does not show its full picture");
                break;
            }
        }
        growth = std::max(growth, bench::peakResidentSinceResetKiB() - before);
        d.close(shown);
    }
    state.counters["items"] = double(count);
    state.counters["peak_growth_MiB"] = double(growth) / 1024.0;
}
BENCHMARK(BM_PagingPeakMemory)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
