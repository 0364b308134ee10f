/*
 * Produces thumbnails, masked cards and scaled copies of pictures, mostly by arranging image views
 * off screen and capturing them. Other paths draw into a bitmap context directly, where clipping
 * has to be set before the picture is drawn. Card pictures pass through maskImage, which flattens
 * the mask on white first. Large pictures are decoded again within a pixel limit before the
 * picture and card thumbnails are made. Failure is reported as a null picture, which the helpers
 * pass along, so a caller has to test the final result.
 */
#include "ui/common/UIImage+Extras.h"

#include <algorithm>
#include <cmath>

#include "media/PDFPageRenderer.h"
#include "media/VideoStillDecoder.h"
#include "media/iOSMacImage.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/ViewRenderer.h"

using platform::CGImage;
using platform::CGRect;
using platform::CGSize;
using platform::UIImage;
using platform::UIImageView;
using platform::UIView;
using platform::UIViewContentMode;

namespace Extras {
namespace {

double screenScale() { return platform::DeviceProfile::current().scale; }

// Turns away NaN, infinite, zero and negative sizes before they are divided by or used to make a
// bitmap.
bool drawable(CGSize size) {
    return std::isfinite(size.width) && std::isfinite(size.height) && size.width > 0 && size.height > 0;
}

std::shared_ptr<UIImageView> imageViewOf(const std::shared_ptr<UIImage>& image, const CGRect& frame,
                                         UIViewContentMode mode) {
    // Clipping is left to the caller; prepareImageForCard switches it on for its own view.
    auto view = std::make_shared<UIImageView>(frame);
    view->setContentMode(mode);
    view->setImage(image);
    return view;
}

// Mask artwork drawn with transparency hides where it is transparent, as it
// looks on a light ground; opaque artwork is used as it is.
std::shared_ptr<CGImage> flattenedOnWhite(const std::shared_ptr<CGImage>& mask) {
    // On white, a transparent pixel becomes white, which blocks painting in an image mask, and a
    // half-transparent black one becomes mid grey, which lets about half through. A picture that
    // already is an image mask must keep its samples, so it is passed on as it is.
    if (!mask->hasAlpha() || mask->isMask()) return mask;
    auto ground = platform::CGContext::createBitmap(mask->width(), mask->height(), platform::CGColorSpaceModel::RGB,
                                                    platform::CGImageAlphaInfo::NoneSkipFirst);
    if (!ground) return mask;
    const CGRect all{{0, 0}, {double(mask->width()), double(mask->height())}};
    ground->setFillColor(platform::UIColor::whiteColor());
    ground->fillRect(all);
    ground->drawImage(all, *mask);
    return ground->makeImage();
}

// The still's orientation for the rotation code of its video track.
platform::UIImageOrientation orientationForVideoCode(int code) {
    switch (code) {
    case 0: return platform::UIImageOrientation::Right;
    case 1: return platform::UIImageOrientation::Left;
    case 2: return platform::UIImageOrientation::Down;
    // An unknown code is treated as upright, so the still is shown unrotated.
    default: return platform::UIImageOrientation::Up;
    }
}

}  // namespace

std::shared_ptr<UIImage> captureViewWithScale(const std::shared_ptr<UIView>& view, double scale) {
    if (!view) return nullptr;
    return platform::ViewRenderer::imageOfView(*view, scale, false);
}

std::shared_ptr<UIImage> captureView(const std::shared_ptr<UIView>& view) { return captureViewWithScale(view, 0); }

// At scale 1 a point is one pixel, so a 100 by 50 view gives 100 by 50 pixels whatever the screen.
std::shared_ptr<UIImage> captureViewWithoutRetinaDisplay(const std::shared_ptr<UIView>& view) {
    return captureViewWithScale(view, 1);
}

std::shared_ptr<UIImage> captureRectInViewWithScale(const CGRect& rect, const std::shared_ptr<UIView>& view,
                                                    double scale) {
    if (!view) return nullptr;
    // Written as a negation so that NaN falls back to the screen's scale along with zero and
    // negative values. The real factor must be known here, because the rectangle is converted with
    // it below.
    if (!(scale > 0)) scale = screenScale();
    auto rendered = platform::ViewRenderer::imageOfView(*view, scale, true);
    if (!rendered) return nullptr;
    // The cut is made in pixels: at scale 2 a rectangle at (10, 5) of 20 by 20 points becomes (20,
    // 10) of 40 by 40. Tagging the result with the same scale brings it back to 20 by 20 points.
    const CGRect pixels{{rect.origin.x * scale, rect.origin.y * scale},
                        {rect.size.width * scale, rect.size.height * scale}};
    auto cut = CGImage::createWithImageInRect(rendered->cgImage(), pixels);
    if (!cut) return nullptr;
    return UIImage::imageWithCGImage(cut, scale, platform::UIImageOrientation::Up);
}

std::shared_ptr<UIImage> captureRect(const CGRect& rect, const std::shared_ptr<UIView>& view) {
    return captureRectInViewWithScale(rect, view, 0);
}

std::shared_ptr<UIImage> imageWithTemplate(const std::shared_ptr<UIImage>& image, const platform::UIColor& color) {
    if (!image) return nullptr;
    // Template mode ignores the picture's own colours and uses its alpha as a stencil for the tint
    // set below.
    auto view = std::make_shared<UIImageView>(image->imageWithRenderingMode(platform::UIImageRenderingMode::AlwaysTemplate));
    view->setFrame({{0, 0}, image->size()});
    view->setTintColor(color);
    return captureView(view);
}

std::shared_ptr<UIImage> imageWithTemplateName(const std::string& name, const platform::UIColor& color) {
    return imageWithTemplate(iOSMacImage::imageNamed(name), color);
}

std::shared_ptr<UIImage> maskImage(const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& mask) {
    if (!image || !mask) return nullptr;
    auto pixels = image->cgImage();
    auto maskPixels = mask->cgImage();
    if (!pixels || !maskPixels) return nullptr;
    auto masked = CGImage::createWithMask(pixels, CGImage::createImageMask(flattenedOnWhite(maskPixels)));
    if (!masked) return nullptr;
    // Masking works on the bare pixels, which carry neither scale nor orientation, so both are put
    // back from the picture.
    return UIImage::imageWithCGImage(masked, image->scale(), image->imageOrientation());
}

std::shared_ptr<UIImage> combineImage(const std::shared_ptr<UIImage>& first, const std::shared_ptr<UIImage>& second) {
    return iOSMacImage::combineImage(first, second);
}

std::shared_ptr<UIImage> generateCardImageFrom(const std::shared_ptr<UIImage>& image, const platform::UIColor&,
                                               const std::string& mask,
                                               const std::optional<std::string>& topLayerFile) {
    auto maskPicture = iOSMacImage::imageNamed(mask);
    if (!maskPicture) {
        DDLogError("no mask picture named {}", mask);
        return nullptr;
    }
    auto card = maskImage(image, maskPicture);
    // The top layer goes on after masking, so the mask does not cut it. A null card, from a null
    // picture for example, skips this step and is returned.
    if (card && topLayerFile) card = combineImage(card, iOSMacImage::imageNamed(*topLayerFile));
    return card;
}

// Pictures that still hold their encoded data are decoded again within the pixel limit, keeping
// their scale; the others, and null, come back unchanged. A null result for a non-null picture
// therefore means the decoding failed, which callers check for.
std::shared_ptr<UIImage> thumbnailSourceImage(const std::shared_ptr<UIImage>& image) {
    if (!image || !image->data()) return image;
    return UIImage::imageWithDataDecodedWithin(*image->data(), image->scale(), kThumbnailSourceMaxPixelCount);
}

std::shared_ptr<UIImage> generateThumbnailForPicture(const std::shared_ptr<UIImage>& image, CGSize size) {
    if (!drawable(size)) return nullptr;
    auto source = thumbnailSourceImage(image);
    // A null picture is not an error here: it goes on and gives an empty capture of the asked
    // size. A failed decoding stops.
    if (image && !source) return nullptr;
    return captureView(imageViewOf(source, {{0, 0}, size}, UIViewContentMode::ScaleAspectFill));
}

std::shared_ptr<UIImage> generateStillImageForVideoFile(const std::filesystem::path& file, double seconds) {
    // Times are asked in 65ths of a second.
    if (std::isfinite(seconds)) seconds = std::round(seconds * 65) / 65;
    auto still = VideoStillDecoder::copyFrameAtTime(file, seconds);
    if (!still.image) return nullptr;
    // The frame's pixels are not turned; the track's rotation is recorded as the picture's
    // orientation.
    return UIImage::imageWithCGImage(still.image, screenScale(), orientationForVideoCode(still.orientation));
}

std::shared_ptr<UIImage> generateThumbnailWithStillImage(const std::shared_ptr<UIImage>& still) {
    auto mask = iOSMacImage::imageNamed("VideoMask");
    if (!mask) {
        DDLogError("no mask picture named {}", "VideoMask");
        return nullptr;
    }
    // The still is first filled into a frame of the mask's size in whole points, so that picture
    // and mask have matching proportions when they are combined.
    const CGSize size{std::trunc(mask->size().width), std::trunc(mask->size().height)};
    if (!drawable(size)) return nullptr;
    auto framed = captureView(imageViewOf(still, {{0, 0}, size}, UIViewContentMode::ScaleAspectFill));
    return generateCardImageFrom(framed, platform::UIColor::blackColor(), "VideoMask", std::nullopt);
}

std::shared_ptr<UIImage> generateThumbnailForPDFFile(const std::filesystem::path& file, CGSize size) {
    if (!drawable(size)) return nullptr;
    auto document = PDFPageRenderer::open(file);
    if (!document) return nullptr;
    // Each page gets half the width: for 200 by 150 the pages are 100 by 150, the right one
    // starting at x = 100. Pages after the second are not drawn, and a document without pages
    // still gives a blank white book.
    const double half = size.width / 2;
    const int pages = std::min(document->pageCount(), 2);
    std::shared_ptr<UIImage> left;
    std::shared_ptr<UIImage> right;
    if (pages > 0) {
        // Both pages in one drawing run.
        auto images = document->imagesOfPages(pages == 2 ? std::vector<int>{0, 1} : std::vector<int>{0},
                                              {half, size.height}, 0);
        if (images.empty()) return nullptr;
        // A single page lies on the right, as the first page of an open book.
        if (pages == 2) left = images[0];
        right = images.back();
    }
    // The pages are pictures by now, so this reference to the document is dropped before the book
    // is composed and captured.
    document.reset();

    auto book = std::make_shared<UIView>(CGRect{{0, 0}, size});
    book->setBackgroundColor(platform::UIColor::whiteColor());
    if (left) book->addSubview(imageViewOf(left, {{0, 0}, {half, size.height}}, UIViewContentMode::ScaleToFill));
    if (right) book->addSubview(imageViewOf(right, {{half, 0}, {half, size.height}}, UIViewContentMode::ScaleToFill));
    return generateCardImageFrom(captureView(book), platform::UIColor::whiteColor(), "WhiteBookMask", std::nullopt);
}

std::shared_ptr<UIImage> imageRetinaDisplayWithData(const platform::Bytes& data) {
    return iOSMacImage::imageRetinaDisplayWithData(data);
}

std::shared_ptr<UIImage> prepareImageForCard(const std::shared_ptr<UIImage>& image) {
    const double s = screenScale();
    const bool pad = platform::DeviceProfile::current().idiom == platform::DeviceProfile::Idiom::Pad;
    // At scale 2 the card view is 382.2 by 264.6 on a pad and 260 by 180 elsewhere. The picture is
    // fitted whole, so one of another shape leaves empty bands.
    const CGSize size = pad ? CGSize{191.1 * s, 132.3 * s} : CGSize{130 * s, 90 * s};
    auto source = thumbnailSourceImage(image);
    if (image && !source) return nullptr;
    auto view = imageViewOf(source, {{0, 0}, size}, UIViewContentMode::ScaleAspectFit);
    view->setClipsToBounds(true);
    return captureView(view);
}

// At scale 2 the picture fills a 64 by 64 square with corners of 10, which is then centred at (42,
// 42) in an 84 by 84 square. That leaves an empty margin of 10 around it.
std::shared_ptr<UIImage> prepareImageForCategory(const std::shared_ptr<UIImage>& image) {
    const double s = screenScale();
    auto square = imageViewOf(image, {{0, 0}, {32 * s, 32 * s}}, UIViewContentMode::ScaleAspectFill);
    square->setBackgroundColor(platform::UIColor::clearColor());
    const long corner = static_cast<long>(std::trunc(5 * s));
    auto rounded = makeRoundCornerImage(captureView(square), corner, corner);
    auto inner = std::make_shared<UIImageView>(rounded);
    // If rounding failed, the inner view gets a zero frame and the result is the empty outer
    // square.
    inner->setFrame({{0, 0}, rounded ? rounded->size() : CGSize{}});
    auto outer = std::make_shared<UIImageView>(CGRect{{0, 0}, {42 * s, 42 * s}});
    outer->addSubview(inner);
    inner->setCenter({21 * s, 21 * s});
    return captureView(outer);
}

// Clips a bitmap to a rounded path, draws the picture into it and captures the outcome through a
// view. The bitmap has one pixel per point, so a picture of higher scale loses detail here. Sizes
// are cut to whole points, and anything under one point gives null.
std::shared_ptr<UIImage> makeRoundCornerImage(const std::shared_ptr<UIImage>& image, long cornerWidth,
                                              long cornerHeight) {
    if (!image) return nullptr;
    auto pixels = image->cgImage();
    if (!pixels) return nullptr;
    const CGSize size = image->size();
    const double w = std::trunc(size.width);
    const double h = std::trunc(size.height);
    if (!(w >= 1 && h >= 1)) return nullptr;
    auto context = platform::CGContext::createBitmap(static_cast<size_t>(w), static_cast<size_t>(h));
    if (!context) return nullptr;
    context->beginPath();
    // A zero corner would be divided by below, so it takes a plain rectangle instead.
    if (cornerWidth == 0 || cornerHeight == 0) {
        context->addRect({{0, 0}, size});
    } else {
        // Corners as quarter ellipses: arcs of radius 1 in a space scaled by the corner size.
        context->saveGState();
        context->scaleCTM(double(cornerWidth), double(cornerHeight));
        // A 64 by 64 picture with corners of 10 measures 6.4 by 6.4 in the scaled space, where a
        // radius of 1 stands for 10 points. Unequal corner sizes stretch the arcs into ellipses.
        const double fw = size.width / double(cornerWidth);
        const double fh = size.height / double(cornerHeight);
        // Starting in the middle of the right edge leaves a straight run before the first corner;
        // the four arcs then go round and end on the same edge.
        context->moveToPoint(fw, fh / 2);
        context->addArcToPoint(fw, fh, fw / 2, fh, 1);
        context->addArcToPoint(0, fh, 0, fh / 2, 1);
        context->addArcToPoint(0, 0, fw / 2, 0, 1);
        context->addArcToPoint(fw, 0, fw, fh / 2, 1);
        context->closePath();
        // The path's points were already transformed when they were added, so restoring leaves the
        // outline alone and removes the scaling. Otherwise the picture would be drawn enlarged by
        // the corner size.
        context->restoreGState();
    }
    context->closePath();
    context->clip();
    context->drawImage({{0, 0}, {w, h}}, *pixels);
    auto rounded = UIImage::imageWithCGImage(context->makeImage(), 1.0);
    if (!rounded) return nullptr;
    auto view = std::make_shared<UIImageView>(rounded);
    view->setFrame({{0, 0}, rounded->size()});
    return captureView(view);
}

std::shared_ptr<UIImage> createThumbnailSquaredRoundedForImage(const std::shared_ptr<UIImage>& image) {
    auto square = std::make_shared<UIView>(CGRect{{0, 0}, {42, 42}});
    square->setBackgroundColor(platform::UIColor::clearColor());
    // The picture lies in a band 34 high, leaving 4 points free above and below it in the 42 point
    // square. The shadow is added afterwards so that it covers the picture, and the mask then cuts
    // both.
    auto picture = imageViewOf(image, {{0, 4}, {42, 34}}, UIViewContentMode::ScaleAspectFill);
    picture->setBackgroundColor(platform::UIColor::clearColor());
    square->addSubview(picture);
    square->addSubview(imageViewOf(iOSMacImage::imageNamed("IconCat_Shadow.png"), {{0, 0}, {42, 42}},
                                   UIViewContentMode::ScaleToFill));
    return maskImage(captureView(square), iOSMacImage::imageNamed("IconCat_Mask.png"));
}

// Unlike maskImage, this clips a new context to the mask, so the result takes the mask's size and
// the picture is scaled to cover it.
std::shared_ptr<UIImage> maskPNGImage(const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& mask) {
    if (!image || !mask) return nullptr;
    auto maskPixels = mask->cgImage();
    if (!maskPixels || !drawable(image->size())) return nullptr;
    const double w = std::trunc(mask->size().width);
    const double h = std::trunc(mask->size().height);
    if (!(w >= 1 && h >= 1)) return nullptr;
    auto context = platform::CGContext::createBitmap(size_t(w), size_t(h), platform::CGColorSpaceModel::RGB,
                                                     platform::CGImageAlphaInfo::PremultipliedLast);
    if (!context) return nullptr;
    const CGRect bounds{{0, 0}, {w, h}};
    // Clipping affects later drawing, so it has to come before drawImage.
    context->clipToMask(bounds, *maskPixels);
    const CGSize size = image->size();
    // The larger ratio covers the mask: a 200 by 50 picture on a 100 by 100 mask is scaled by 2 to
    // 400 by 100 and drawn from x = -150, losing both ends.
    const double ratio = std::max(w / size.width, h / size.height);
    const CGSize drawn{size.width * ratio, size.height * ratio};
    // Drawing bare pixels ignores orientation, so an upright copy is used; otherwise a rotated
    // photo would be drawn on its side.
    auto upright = image->uprightCGImage();
    if (!upright) return nullptr;
    context->drawImage({{(w - drawn.width) / 2, (h - drawn.height) / 2}, drawn}, *upright);
    return UIImage::imageWithCGImage(context->makeImage(), screenScale());
}

std::shared_ptr<UIImage> combinefile(const std::string& first, const std::string& second) {
    return combineImage(iOSMacImage::imageNamed(first), iOSMacImage::imageNamed(second));
}

platform::CGInterpolationQuality getBestInterpolationQualityForCurrentDevice() {
    return platform::CGInterpolationQuality::High;
}

namespace {

// The picture scaled by the larger (cover) or smaller (fit) ratio, centred
// in a new picture of `size` at `scale`.
std::shared_ptr<UIImage> drawScaledCentred(const std::shared_ptr<UIImage>& image, CGSize size, bool cover,
                                           double scale) {
    // Both sizes are checked, as the picture's own is divided by below.
    if (!image || !drawable(size) || !drawable(image->size())) return nullptr;
    auto context = platform::CGContext::createImageContext(size, false, scale);
    if (!context) return nullptr;
    const double wr = size.width / image->size().width;
    const double hr = size.height / image->size().height;
    // For a 200 by 100 picture in a 100 by 100 area the ratios are 0.5 and 1. Cover takes 1 and
    // draws from x = -50, cropping the sides; fit takes 0.5 and draws 100 by 50 from y = 25,
    // leaving bands.
    const double ratio = cover ? std::max(wr, hr) : std::min(wr, hr);
    const CGSize drawn{image->size().width * ratio, image->size().height * ratio};
    context->setInterpolationQuality(getBestInterpolationQualityForCurrentDevice());
    image->drawInContext(*context, {{(size.width - drawn.width) / 2, (size.height - drawn.height) / 2}, drawn},
                         platform::CGBlendMode::Normal, 1);
    return UIImage::imageWithCGImage(context->makeImage(), scale);
}

}  // namespace

std::shared_ptr<UIImage> imageByScalingAndCroppingForSize(const std::shared_ptr<UIImage>& image, CGSize size) {
    // Keeps the picture's own scale. The fallback of 1 avoids reading a null picture, which the
    // helper then rejects.
    auto scaled = drawScaledCentred(image, size, true, image ? image->scale() : 1);
    if (!scaled) DDLogError("could not scale image");
    return scaled;
}

std::shared_ptr<UIImage> imageByScalingProportionallyToSize(const std::shared_ptr<UIImage>& image, CGSize size) {
    // The fitted copy is made at the screen's scale, not the picture's, and is not cropped.
    auto scaled = drawScaledCentred(image, size, false, screenScale());
    if (!scaled) DDLogError("could not scale image");
    return scaled;
}

}  // namespace Extras
