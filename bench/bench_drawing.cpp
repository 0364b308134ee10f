// Card thumbnails: 1,000 card-sized views (130 x 90 points, rounded, with a
// photo in aspect fill and a two-line title) rendered at scale 2 into JPEG
// thumbnails of quality 0.7, as the item lists make them. Reports cards per
// second (items_per_second) and the average thumbnail size.
//
// Blurred door backgrounds: a picture of the phone screen's size (the device
// profile's, at its scale) blurred by the blurred-image cache for the first
// time, against the three box passes alone; and read back from the disk
// cache, against decoding that JPEG alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchDeviceFolder.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage+ImageEffects.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/vImage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "ui/common/BlurImageManager.h"
#include "ui/common/UIImage+HUDImageEffects.h"

namespace {

using namespace platform;

constexpr int kCards = 1000;
constexpr double kScale = 2;

// A 640 x 480 photo-like picture (smooth colours with detail), decoded from JPEG as a stored photo is.
std::shared_ptr<UIImage> photo() {
    std::vector<uint8_t> rgba(640 * 480 * 4);
    for (size_t y = 0; y < 480; ++y) {
        for (size_t x = 0; x < 640; ++x) {
            uint8_t* p = &rgba[(y * 640 + x) * 4];
            p[0] = uint8_t(x * 255 / 640);
            p[1] = uint8_t(y * 255 / 480);
            p[2] = uint8_t(((x / 16 + y / 16) % 2) * 120 + 60);
            p[3] = 255;
        }
    }
    auto source = UIImage::imageWithCGImage(CGImage::createWithRGBA(640, 480, rgba.data(), false));
    return UIImage::imageWithData(*UIImageJPEGRepresentation(source, 0.9));
}

std::shared_ptr<UIView> card(const std::shared_ptr<UIImage>& picture, int index) {
    auto view = std::make_shared<UIView>(CGRect{{0, 0}, {130, 90}});
    view->setBackgroundColor(UIColor::whiteColor());
    view->layer()->cornerRadius = 8;
    view->layer()->borderWidth = 1;
    view->layer()->borderColor = UIColor::lightGrayColor();
    view->setClipsToBounds(true);
    auto image = std::make_shared<UIImageView>(CGRect{{0, 0}, {130, 60}});
    image->setImage(picture);
    image->setContentMode(UIViewContentMode::ScaleAspectFill);
    image->setClipsToBounds(true);
    view->addSubview(image);
    auto title = std::make_shared<UILabel>(CGRect{{6, 60}, {118, 30}});
    title->setText("Passport of traveller number " + std::to_string(index));
    title->setFont(UIFont::systemFontOfSize(11));
    title->setNumberOfLines(2);
    view->addSubview(title);
    return view;
}

void BM_CardThumbnails(benchmark::State& state) {
    const auto picture = photo();
    picture->cgImage();  // decoded once, as a cached picture is
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (int i = 0; i < kCards; ++i) {
            auto view = card(picture, i);
            UIGraphicsBeginImageContextWithOptions(view->bounds().size, false, kScale);
            view->layer()->renderInContext(*UIGraphicsGetCurrentContext());
            auto image = UIGraphicsGetImageFromCurrentImageContext();
            UIGraphicsEndImageContext();
            auto jpeg = UIImageJPEGRepresentation(image, 0.7);
            bytes += jpeg ? jpeg->size() : 0;
            benchmark::DoNotOptimize(jpeg);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCards);
    state.counters["thumbnail_bytes"] = double(bytes) / kCards;
}
BENCHMARK(BM_CardThumbnails)->Unit(benchmark::kMillisecond);

// The blurred backgrounds: a 375 x 667 picture reduced to a quarter and blurred
// with three box passes of 39 pixels (radius 20), per background.
void BM_BlurredBackground(benchmark::State& state) {
    const auto picture = photo();
    for (auto _ : state) {
        vImageBuffer full = vImageBuffer::fromImage(*picture->cgImage());
        vImageBuffer small(750 / 4, 1334 / 4), other(750 / 4, 1334 / 4);
        vImageScale_ARGB8888(full, small, kvImageNoFlags);
        vImageBoxConvolve_ARGB8888(small, other, 39, 39, kvImageEdgeExtend);
        vImageBoxConvolve_ARGB8888(other, small, 39, 39, kvImageEdgeExtend);
        vImageBoxConvolve_ARGB8888(small, other, 39, 39, kvImageEdgeExtend);
        benchmark::DoNotOptimize(other.makeImage());
    }
}
BENCHMARK(BM_BlurredBackground)->Unit(benchmark::kMillisecond);

// A device of its own whose bundle holds the door background "DoorBackground"
// (a photo-like JPEG of the screen's size in pixels) and a blur version.
class DoorBackground {
public:
    DoorBackground() : device_("drawing") {
        const auto& profile = DeviceProfile::current();
        width_ = size_t(profile.screenWidth * profile.scale);
        height_ = size_t(profile.screenHeight * profile.scale);
        const auto bundle = device_.root / "bundle";
        std::filesystem::create_directories(bundle);
        std::ofstream(bundle / "Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>ZM_BlurVersion</key><string>1</string></dict></plist>\n";
        std::vector<uint8_t> rgba(width_ * height_ * 4);
        for (size_t y = 0; y < height_; ++y) {
            for (size_t x = 0; x < width_; ++x) {
                uint8_t* p = &rgba[(y * width_ + x) * 4];
                p[0] = uint8_t(x * 255 / width_);
                p[1] = uint8_t(y * 255 / height_);
                p[2] = uint8_t(((x / 24 + y / 24) % 2) * 120 + 60);
                p[3] = 255;
            }
        }
        auto picture = UIImage::imageWithCGImage(CGImage::createWithRGBA(width_, height_, rgba.data(), false));
        const auto jpeg = UIImageJPEGRepresentation(picture, 0.8);
        std::ofstream(bundle / ("DoorBackground@" + std::to_string(int(profile.scale)) + "x.jpg"), std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg->data()), std::streamsize(jpeg->size()));
        previous_ = NSBundle::mainBundle().resourcePath();
        NSBundle::setResourcePath(bundle);
        UIImage::clearNamedImageCache();
        // Decoded once, as the app's named pictures are.
        UIImage::imageNamed("DoorBackground")->cgImage();
        // Nothing kept from another run's device.
        forgetMemoryCopies();
    }
    ~DoorBackground() {
        waitForCacheFile();
        NSBundle::setResourcePath(previous_);
        UIImage::clearNamedImageCache();
    }

    std::filesystem::path cacheFile() const { return *BlurImageManager::cacheFileForKey("DoorBackground-dark"); }
    // The disk copy written in the background, waited for (bounded).
    void waitForCacheFile() const {
        MainRunLoop::runUntil([&] { return std::filesystem::exists(cacheFile()); }, 30);
    }
    void forgetMemoryCopies() const { UIApplication::sharedApplication()->simulateMemoryWarning(); }
    size_t width() const { return width_; }
    size_t height() const { return height_; }

private:
    kestrin::bench::BenchDeviceFolder device_;
    std::filesystem::path previous_;
    size_t width_ = 0;
    size_t height_ = 0;
};

// The three box passes of the dark style (radius 20 at the screen's scale)
// over the door background's pixels.
void BM_DoorBoxBlurAlone(benchmark::State& state) {
    DoorBackground door;
    const auto pixels = UIImage::imageNamed("DoorBackground")->cgImage();
    const uint32_t side = HUDImageEffects::boxSizeForRadius(20 * DeviceProfile::current().scale);
    for (auto _ : state) {
        state.PauseTiming();
        vImageBuffer buffer = vImageBuffer::fromImage(*pixels);
        state.ResumeTiming();
        ImageEffects::boxBlur(buffer, side);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["pixels"] = double(door.width() * door.height());
}
BENCHMARK(BM_DoorBoxBlurAlone)->Unit(benchmark::kMillisecond);

// The cache's first blur of the door background in the dark style: nothing
// in memory or on disk; the background write is waited for outside the timing.
void BM_DoorBlurImageManagerFirstBlur(benchmark::State& state) {
    DoorBackground door;
    for (auto _ : state) {
        state.PauseTiming();
        door.forgetMemoryCopies();
        std::filesystem::remove(door.cacheFile());
        state.ResumeTiming();
        auto blurred = BlurImageManager::imageNamed("DoorBackground", 2);
        benchmark::DoNotOptimize(blurred);
        state.PauseTiming();
        door.waitForCacheFile();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DoorBlurImageManagerFirstBlur)->Unit(benchmark::kMillisecond);

// Decoding the cache's JPEG of the blurred door background alone.
void BM_DoorJPEGDecodeAlone(benchmark::State& state) {
    DoorBackground door;
    BlurImageManager::imageNamed("DoorBackground", 2);
    door.waitForCacheFile();
    std::ifstream in(door.cacheFile(), std::ios::binary);
    const Bytes jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) {
        auto image = UIImage::imageWithData(jpeg, DeviceProfile::current().scale);
        benchmark::DoNotOptimize(image->cgImage());
    }
    state.counters["jpeg_bytes"] = double(jpeg.size());
}
BENCHMARK(BM_DoorJPEGDecodeAlone)->Unit(benchmark::kMillisecond);

// The cache's read back of the blurred door background from disk after a
// memory warning emptied its memory copies.
void BM_DoorBlurImageManagerDiskRead(benchmark::State& state) {
    DoorBackground door;
    BlurImageManager::imageNamed("DoorBackground", 2);
    door.waitForCacheFile();
    for (auto _ : state) {
        state.PauseTiming();
        door.forgetMemoryCopies();
        state.ResumeTiming();
        auto image = BlurImageManager::imageNamed("DoorBackground", 2);
        benchmark::DoNotOptimize(image->cgImage());
    }
}
BENCHMARK(BM_DoorBlurImageManagerDiskRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
