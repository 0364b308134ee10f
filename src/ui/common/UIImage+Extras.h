#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Bytes.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGeometry.h"

namespace platform {
class UIImage;
class UIView;
}  // namespace platform

// Picture operations the whole app uses to make what it shows and stores:
// view captures, tinted and masked pictures, card and category pictures, and
// thumbnails of pictures, videos and PDF documents. They keep no state and
// run on their caller's thread; the views they draw are their own temporary
// ones or the caller's (a view on screen: main thread only). A scale of 0
// stands for the main screen's scale.
namespace Extras {

// The view drawn into a new picture of its bounds size at `scale`, keeping
// its transparency; nullptr for no view or an empty one.
std::shared_ptr<platform::UIImage> captureViewWithScale(const std::shared_ptr<platform::UIView>& view, double scale);
// captureViewWithScale at the screen's scale.
std::shared_ptr<platform::UIImage> captureView(const std::shared_ptr<platform::UIView>& view);
// captureViewWithScale at scale 1.
std::shared_ptr<platform::UIImage> captureViewWithoutRetinaDisplay(const std::shared_ptr<platform::UIView>& view);
// The view drawn opaque (no transparency) at `scale`, then `rect` (points of
// the view's bounds) cut out of it: an upright picture of that scale;
// nullptr for no view, an empty one or a rectangle outside it.
std::shared_ptr<platform::UIImage> captureRectInViewWithScale(const platform::CGRect& rect,
                                                              const std::shared_ptr<platform::UIView>& view,
                                                              double scale);
// captureRectInViewWithScale at the screen's scale.
std::shared_ptr<platform::UIImage> captureRect(const platform::CGRect& rect,
                                               const std::shared_ptr<platform::UIView>& view);

// The picture's shape painted in the colour (the picture as a template), at
// its size and the screen's scale; nullptr for no picture.
std::shared_ptr<platform::UIImage> imageWithTemplate(const std::shared_ptr<platform::UIImage>& image,
                                                     const platform::UIColor& color);
// The same for the app picture of that name; nullptr when there is none.
std::shared_ptr<platform::UIImage> imageWithTemplateName(const std::string& name, const platform::UIColor& color);

// The picture shown where the mask (stretched over it) is dark and
// transparent where it is light (or transparent: a mask with alpha is read
// on a white ground), with the picture's scale and orientation;
// nullptr when either is missing or has no pixels.
std::shared_ptr<platform::UIImage> maskImage(const std::shared_ptr<platform::UIImage>& image,
                                             const std::shared_ptr<platform::UIImage>& mask);
// The second picture stretched over the first, at the first's size: nullptr
// without a first picture, the first itself without a second.
std::shared_ptr<platform::UIImage> combineImage(const std::shared_ptr<platform::UIImage>& first,
                                                const std::shared_ptr<platform::UIImage>& second);
// maskImage of the picture with the app picture named `mask`, then, when
// `topLayerFile` is given, combineImage with that app picture on top. The
// colour takes no part. nullptr (logged) when the mask picture is missing.
std::shared_ptr<platform::UIImage> generateCardImageFrom(const std::shared_ptr<platform::UIImage>& image,
                                                         const platform::UIColor& colorBackground,
                                                         const std::string& mask,
                                                         const std::optional<std::string>& topLayerFile);

// The most pixels a picture is decoded to for a thumbnail, a card picture or
// a preview. The largest of these is a preview of 540 x 340 points at scale 3
// (1.7 million pixels); an aspect-filled picture may need a few times more of
// its own. Larger JPEGs are decoded at a reduced size; other larger pictures
// give no thumbnail, so a small file declaring a huge picture cannot make the
// app decode hundreds of MiB for one.
inline constexpr std::size_t kThumbnailSourceMaxPixelCount = std::size_t(4096) * 4096;
// The picture as a source for thumbnails, cards and previews: one made from
// encoded bytes decodes within kThumbnailSourceMaxPixelCount (nullptr, logged,
// when it cannot); any other is answered as it is; nullptr for no picture.
std::shared_ptr<platform::UIImage> thumbnailSourceImage(const std::shared_ptr<platform::UIImage>& image);

// The picture aspect-filled into `size` points at the screen's scale; a
// blank, transparent picture of the size for no picture; nullptr for an empty
// size or a picture refused by thumbnailSourceImage.
std::shared_ptr<platform::UIImage> generateThumbnailForPicture(const std::shared_ptr<platform::UIImage>& image,
                                                               platform::CGSize size);
// The frame of the video file on screen at `seconds` (counted in 1/65 s,
// clamped to the video's length), with the screen's scale and the
// orientation of the video's rotation (see VideoStillDecoder); nullptr with
// a logged reason for a file that is no readable video (see the decoder's limits).
std::shared_ptr<platform::UIImage> generateStillImageForVideoFile(const std::filesystem::path& file, double seconds);
// A video thumbnail: the still aspect-filled into the size of the app
// picture "VideoMask" and cut by that mask; nullptr without the mask picture.
std::shared_ptr<platform::UIImage> generateThumbnailWithStillImage(const std::shared_ptr<platform::UIImage>& still);
// A PDF thumbnail of `size` points like an open book: with one page it shows
// on the right half, the left half white; with more, pages 1 and 2 on the
// left and right halves; each page shrunk to fit its half, on white; all cut
// by the app picture "WhiteBookMask". A document without pages gives the
// white book. nullptr with a logged reason for a file that is no readable PDF
// or breaks the renderer's limits (see PDFPageRenderer), or without the mask.
std::shared_ptr<platform::UIImage> generateThumbnailForPDFFile(const std::filesystem::path& file,
                                                               platform::CGSize size);
// A picture of PNG, JPEG or GIF bytes with the screen's scale; nullptr for
// bytes that are no picture.
std::shared_ptr<platform::UIImage> imageRetinaDisplayWithData(const platform::Bytes& data);

// The card picture: the picture aspect-fitted into 130 s x 90 s points on a
// phone, 191.1 s x 132.3 s on a tablet (s the screen's scale), at scale s;
// nullptr for a picture refused by thumbnailSourceImage.
std::shared_ptr<platform::UIImage> prepareImageForCard(const std::shared_ptr<platform::UIImage>& image);
// The category picture: the picture aspect-filled into a 32 s square with
// corners rounded by 5 s, centred in a transparent 42 s square, at scale s.
std::shared_ptr<platform::UIImage> prepareImageForCategory(const std::shared_ptr<platform::UIImage>& image);
// The picture (its stored pixels, at its size in whole points) cut to a
// rectangle whose corners are quarter ellipses cornerWidth wide and
// cornerHeight high (square corners when either is 0), at the screen's
// scale; nullptr for no picture or one without pixels.
std::shared_ptr<platform::UIImage> makeRoundCornerImage(const std::shared_ptr<platform::UIImage>& image,
                                                        long cornerWidth, long cornerHeight);

// Operations kept for the app's other pictures.

// A 42 x 42 point category thumbnail: the picture aspect-filled into
// (0, 4, 42, 34) under the app picture "IconCat_Shadow.png", cut by
// "IconCat_Mask.png"; nullptr without the mask picture.
std::shared_ptr<platform::UIImage> createThumbnailSquaredRoundedForImage(const std::shared_ptr<platform::UIImage>& image);
// The picture scaled to cover the mask's size (centred) and clipped to the
// mask, at the screen's scale; nullptr when either is missing.
std::shared_ptr<platform::UIImage> maskPNGImage(const std::shared_ptr<platform::UIImage>& image,
                                                const std::shared_ptr<platform::UIImage>& mask);
// combineImage of the two app pictures of those names.
std::shared_ptr<platform::UIImage> combinefile(const std::string& first, const std::string& second);
// Always the high interpolation quality.
platform::CGInterpolationQuality getBestInterpolationQualityForCurrentDevice();
// The picture scaled to cover `size` (the larger ratio), centred, in a
// picture of that size at the picture's scale; nullptr (logged) when nothing
// can be drawn.
std::shared_ptr<platform::UIImage> imageByScalingAndCroppingForSize(const std::shared_ptr<platform::UIImage>& image,
                                                                    platform::CGSize size);
// The picture scaled to fit `size` (the smaller ratio), centred, in a
// transparent picture of that size at the screen's scale; nullptr (logged)
// when nothing can be drawn.
std::shared_ptr<platform::UIImage> imageByScalingProportionallyToSize(const std::shared_ptr<platform::UIImage>& image,
                                                                      platform::CGSize size);

}  // namespace Extras
