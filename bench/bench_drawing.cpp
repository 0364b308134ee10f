// Card thumbnails: 1,000 card-sized views (130 x 90 points, rounded, with a
// photo in aspect fill and a two-line title) rendered at scale 2 into JPEG
// thumbnails of quality 0.7, as the item lists make them. Reports cards per
// second (items_per_second) and the average thumbnail size.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/vImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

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

}  // namespace

BENCHMARK_MAIN();
