/*
 * Exercises CardView on its own, without items or a vault: creation, layout, styles, title band,
 * blur, rendering and gestures. Tests make a card around a solid picture, lay it out and then read
 * frames, layer settings or rendered pixels. Layout is the pivot, since it applies the border, the
 * style and the size warning; a change made to a card that was already laid out needs
 * setNeedsLayout before layoutIfNeeded. Expected sizes come from the card's own ratio, border and
 * corner functions, so they follow the file type.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/ViewRenderer.h"
#include "store/ZMFileType.h"
#include "tests/support/TestDevice.h"
#include "ui/cards/CardView.h"

namespace kestrin::test {
namespace {

using namespace platform;

// Recognizers driven by the test: their state is set, not recognized.
class DrivenPinch : public UIPinchGestureRecognizer {
public:
    using UIPinchGestureRecognizer::setState;
};
// Lets the test call setState itself. panPiece acts on that state: the gesture test expects a move
// for Began and none for Ended.
class DrivenPan : public UIPanGestureRecognizer {
public:
    using UIPanGestureRecognizer::setState;
};

// Inset frames come from products and subtractions of fractional ratios, so they are compared
// within a tiny tolerance instead of exactly.
void expectRectNear(const CGRect& actual, const CGRect& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
}

// The scale of 1 makes one point one pixel, which lets tests use the same numbers for sizes and
// for pixel positions. The image must be taken before the context ends, and each begin needs its
// end.
std::shared_ptr<UIImage> solidImage(CGSize size, const UIColor& colour) {
    UIGraphicsBeginImageContextWithOptions(size, false, 1);
    auto context = UIGraphicsGetCurrentContext();
    context->setFillColor(colour);
    context->fillRect({{0, 0}, size});
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

class CardViewTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        // Pictures such as the favourite mark are looked up by name, so emptying the cache keeps a
        // test from receiving an image that an earlier one loaded.
        UIImage::clearNamedImageCache();
    }

    // A card of the card size at its expected size, with an image, laid out.
    static std::shared_ptr<CardView> laidOutCard(int docType, int fileType = FileTypePreviewFileDocument) {
        // The last argument asks for the favourite mark, which these cards go without. After the
        // layout below the border and style are in place, so a test that changes them must mark
        // the card for layout again.
        auto card = CardView::cardViewWithRowImage(solidImage({54, 34}, UIColor::redColor()), docType, fileType,
                                                   false);
        card->layoutIfNeeded();
        return card;
    }
};

// Compares the three ways to make a card. The frame initializer gives document type 1, file type
// 20 and a flexible size, the coder one leaves the autoresizing mask empty, and the factory
// without a frame derives the size from the file type.
TEST_F(CardViewTest, CreationDefaults) {
    auto card = CardView::initWithFrame({{0, 0}, {100, 60}});
    EXPECT_EQ(card->docType(), 1);
    EXPECT_EQ(card->fileType(), 20);
    EXPECT_TRUE(card->isExclusiveTouch());
    EXPECT_EQ(card->autoresizingMask(), UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    EXPECT_FALSE(card->imageViewPlaceholder());

    auto coded = CardView::initWithCoder({{0, 0}, {100, 60}});
    EXPECT_EQ(coded->autoresizingMask(), UIViewAutoresizingNone);
    EXPECT_TRUE(coded->isExclusiveTouch());

    auto sized = CardView::cardViewWithRowImage(nullptr, 5, FileTypePreviewFileDocument, true);
    // The expected width is the file type's share of a card 540 points wide: a ratio of 0.5 would
    // give 270.
    const auto expected = CardView::ratioForFileType(FileTypePreviewFileDocument) * 540;
    EXPECT_DOUBLE_EQ(sized->frame().size.width, expected);
    EXPECT_EQ(sized->frame().origin.x, 0);
    EXPECT_EQ(sized->docType(), 5);
    EXPECT_EQ(sized->fileType(), FileTypePreviewFileDocument);
    ASSERT_TRUE(sized->favoriteView());
    EXPECT_FALSE(sized->favoriteView()->isHidden());
    // A card without picture still has its framed area.
    EXPECT_TRUE(sized->imageViewPlaceholder());
}

TEST_F(CardViewTest, ImageSetBeforeLayoutFillsTheCardThenTheLayoutInsetsTheBorder) {
    const CGRect frame{{0, 0}, {400, 252}};
    auto card = CardView::cardViewWithRowImage(solidImage({40, 25}, UIColor::blueColor()), 1,
                                               FileTypeThumbnailCardSpringBoard, frame, true);
    ASSERT_TRUE(card->imageViewPlaceholder() && card->imageView() && card->tooBigForCloudKitImageView());
    EXPECT_EQ(card->imageViewPlaceholder()->frame(), card->bounds());
    EXPECT_EQ(card->imageView()->frame(), card->bounds());
    EXPECT_EQ(card->imageView()->contentMode(), UIViewContentMode::ScaleAspectFit);
    EXPECT_EQ(card->imageView()->superview(), card->imageViewPlaceholder());
    // The overlay is made but not shown until a warning is asked for.
    EXPECT_FALSE(card->tooBigForCloudKitImageView()->superview());
    EXPECT_DOUBLE_EQ(card->tooBigForCloudKitImageView()->alpha(), 0.9);
    EXPECT_EQ(card->tooBigForCloudKitImageView()->image()->name(), "TooBigOrangeMask");

    card->layoutIfNeeded();
    const double r = CardView::ratioForFileType(FileTypeThumbnailCardSpringBoard);
    // The border scales with the card. At a ratio of 0.5 it would be 4 points, and the framed area
    // of this 400 by 252 card would be 392 by 244 at (4, 4).
    const double b = 8.0 * r;
    expectRectNear(card->imageViewPlaceholder()->frame(), {{b, b}, {400 - 2 * b, 252 - 2 * b}});
    // The image view starts at minus the border inside the framed area, which puts it back on the
    // card's own origin at full size. The picture is thus not shrunk: the framed area cuts a
    // border off it.
    expectRectNear(card->imageView()->frame(), {{-b, -b}, {400, 252}});
    // The mark is placed by the ratio too: at 0.5 it would start at x = 208 and measure 17.5 by
    // 33.
    expectRectNear(card->favoriteView()->frame(), {{416 * r, 0}, {35 * r, 66 * r}});
    EXPECT_FALSE(card->clipsToBounds());
    // The favourite mark stays above the framed area.
    EXPECT_EQ(card->subviews().back(), card->favoriteView());
}

// The card keeps the frame it was given, while everything scaled from the file type falls to zero.
// The favourite mark is still created, but without any width.
TEST_F(CardViewTest, ACardSizeWithoutExpectedSizeHasNoBorderNorCorner) {
    auto card = CardView::cardViewWithRowImage(solidImage({10, 10}, UIColor::redColor()), 3, FileTypeFileDocument,
                                               CGRect{{0, 0}, {300, 200}}, true);
    card->layoutIfNeeded();
    EXPECT_EQ(card->imageViewPlaceholder()->frame(), card->bounds());
    EXPECT_EQ(card->imageViewPlaceholder()->layer()->cornerRadius, 0);
    EXPECT_EQ(card->favoriteView()->frame().size.width, 0);
}

TEST_F(CardViewTest, FavouriteAndFlipMarks) {
    auto card = CardView::initWithFrame({{0, 0}, {540, 340}});
    card->setFavorite(false);
    // Turning the mark off on a card that never had one creates no view. Once made, it is only
    // hidden, as the end of this part checks.
    EXPECT_FALSE(card->favoriteView());
    card->setFavorite(true);
    ASSERT_TRUE(card->favoriteView());
    EXPECT_EQ(card->favoriteView()->image()->name(), "FavoriteButton");
    // Views made after the mark do not cover it.
    card->setImage(solidImage({10, 10}, UIColor::redColor()));
    EXPECT_EQ(card->subviews().back(), card->favoriteView());
    card->setFavorite(false);
    EXPECT_TRUE(card->favoriteView()->isHidden());

    card->setFlipImage(true);
    auto flip = card->flipImageView();
    ASSERT_TRUE(flip);
    EXPECT_EQ(flip->superview(), card->imageViewPlaceholder());
    EXPECT_EQ(flip->contentMode(), UIViewContentMode::ScaleToFill);
    EXPECT_EQ(flip->image()->name(), "FlipSide-Button.png");
    card->setFlipImage(true);
    // Asking for the flip mark again replaces its view, so a pointer obtained earlier no longer
    // refers to the one on the card. The test still holds the old view, so the new one cannot
    // reuse its address.
    EXPECT_NE(card->flipImageView(), flip);
    EXPECT_FALSE(flip->superview());
    card->setFlipImage(false);
    EXPECT_FALSE(card->flipImageView());
    // What remains in the framed area is the image view; a leftover flip mark would make the count
    // 2.
    EXPECT_EQ(card->imageViewPlaceholder()->subviews().size(), 1u);
}

// What each document type does to the framed area's layer, with and without
// the too-big warning.
TEST_F(CardViewTest, StylesFollowTheDocumentType) {
    // Corner clips to a rounded frame, Rect clips to a square one, Video clips through a picture
    // mask, and Kept leaves the layer as it was found.
    enum Style { Corner, Rect, Video, Kept };
    struct Case {
        int docType;
        Style style;
    };
    // Type 42 stands for a value with no style of its own: like 8 and 9, it must leave the layer
    // alone.
    const std::vector<Case> cases = {{1, Corner}, {2, Rect},  {3, Corner}, {4, Corner}, {5, Corner}, {6, Video},
                                     {7, Corner}, {8, Kept},  {9, Kept},   {10, Corner}, {42, Kept}};
    const double c = CardView::cornerRadiusForFileType(FileTypePreviewFileDocument);
    // A radius of zero would make Corner and Rect indistinguishable below.
    ASSERT_GT(c, 0);
    for (const auto& test : cases) {
        for (bool warning : {false, true}) {
            SCOPED_TRACE("docType " + std::to_string(test.docType) + (warning ? " with warning" : ""));
            auto card = CardView::cardViewWithRowImage(solidImage({10, 10}, UIColor::redColor()), test.docType,
                                                       FileTypePreviewFileDocument, false);
            // The framed area exists before the layout because the card was given an image. Its
            // layer is held by reference, so the checks below read what the layout did to that
            // same object.
            auto& layer = *card->imageViewPlaceholder()->layer();
            // Settings a kept style must not touch.
            auto previousMask = std::make_shared<CALayer>();
            // These three settings differ from what Corner, Rect and Video leave behind, so a
            // style that fails to set one of them shows up as well as a Kept style that touches
            // one.
            layer.cornerRadius = 3;
            layer.masksToBounds = false;
            layer.mask = previousMask;
            // Set before the first layout, which is what attaches the overlay; this card therefore
            // needs no setNeedsLayout.
            card->setNeedSizeWarning(warning);
            card->layoutIfNeeded();
            switch (test.style) {
                case Corner:
                    EXPECT_TRUE(layer.masksToBounds);
                    EXPECT_DOUBLE_EQ(layer.cornerRadius, c);
                    EXPECT_FALSE(layer.mask);
                    break;
                case Rect:
                    EXPECT_TRUE(layer.masksToBounds);
                    EXPECT_EQ(layer.cornerRadius, 0);
                    EXPECT_FALSE(layer.mask);
                    break;
                case Video:
                    EXPECT_TRUE(layer.masksToBounds);
                    EXPECT_EQ(layer.cornerRadius, 0);
                    // A missing mask must stop the test here, because the next lines dereference
                    // it.
                    ASSERT_TRUE(layer.mask);
                    // The mask has to cover the whole framed area, since content outside a layer's
                    // mask is not drawn.
                    EXPECT_EQ(layer.mask->frame, card->imageViewPlaceholder()->bounds());
                    ASSERT_TRUE(layer.mask->contents);
                    EXPECT_EQ(layer.mask->contents->name(), "VideoMask");
                    break;
                case Kept:
                    EXPECT_FALSE(layer.masksToBounds);
                    EXPECT_EQ(layer.cornerRadius, 3);
                    EXPECT_EQ(layer.mask, previousMask);
                    break;
            }
            auto overlay = card->tooBigForCloudKitImageView();
            if (warning) {
                // The overlay is expected for every document type, Kept ones included: the warning
                // does not depend on the style.
                EXPECT_EQ(overlay->superview(), card->imageViewPlaceholder());
                EXPECT_EQ(overlay->frame(), card->imageViewPlaceholder()->bounds());
            } else {
                EXPECT_FALSE(overlay->superview());
            }
        }
    }
}

// Types 1, 2 and 6 first receive a radius, a clip and a mask from the normal layout, so the checks
// show that ignoring the style takes these away again and does not merely skip setting them.
TEST_F(CardViewTest, IgnoreStyleUsesTheExtendedStyleAndHidesTheWarning) {
    for (int docType : {1, 2, 6, 8}) {
        SCOPED_TRACE(docType);
        auto card = laidOutCard(docType);
        card->setNeedSizeWarning(true);
        // laidOutCard has already done a layout, so without this mark layoutIfNeeded would have
        // nothing to do and the warning would not appear.
        card->setNeedsLayout();
        card->layoutIfNeeded();
        if (docType != 8) {
            EXPECT_TRUE(card->tooBigForCloudKitImageView()->superview());
        }
        card->setIgnoreStyle(true);
        card->setNeedsLayout();
        card->layoutIfNeeded();
        auto& layer = *card->imageViewPlaceholder()->layer();
        EXPECT_FALSE(layer.masksToBounds);
        EXPECT_EQ(layer.cornerRadius, 0);
        EXPECT_FALSE(layer.mask);
        EXPECT_FALSE(card->tooBigForCloudKitImageView()->superview());
    }
}

// In contrast to setIgnoreStyle, forcing the extended style leaves the rounded corner in place
// through a new layout, and setShadowOnLayer leaves the layer without a shadow.
TEST_F(CardViewTest, StyleHooksLeaveTheCardUnchanged) {
    auto card = laidOutCard(1);
    const auto radius = card->imageViewPlaceholder()->layer()->cornerRadius;
    card->setShadowOnLayer(card->layer());
    card->setForceExtendedStyle(true);
    card->setNeedsLayout();
    card->layoutIfNeeded();
    EXPECT_EQ(card->imageViewPlaceholder()->layer()->cornerRadius, radius);
    EXPECT_EQ(card->layer()->shadowOpacity, 0);
}

TEST_F(CardViewTest, TitleBandIsAddedPinnedAndRemoved) {
    auto card = laidOutCard(1);
    const double c = CardView::cornerRadiusForFileType(FileTypePreviewFileDocument);
    const double b = CardView::borderForFileType(FileTypePreviewFileDocument);

    card->setItemTitle(std::string("My bank"));
    auto band = card->titleView();
    auto label = card->titleLabel();
    ASSERT_TRUE(band && label);
    // The band belongs to the image view, not to the framed area, so its position is measured from
    // the full picture's lower edge, which the border partly cuts off.
    EXPECT_EQ(band->superview(), card->imageView());
    EXPECT_EQ(label->superview(), band);
    EXPECT_EQ(label->text(), "My bank");
    EXPECT_EQ(label->textAlignment(), NSTextAlignment::Center);
    EXPECT_EQ(label->lineBreakMode(), NSLineBreakMode::ByTruncatingMiddle);
    EXPECT_EQ(label->textColor(), UIColor::blackColor());
    EXPECT_TRUE(band->clipsToBounds());
    // Both views are placed by constraints alone. Constraints translated from their autoresizing
    // masks would conflict with those.
    EXPECT_FALSE(band->translatesAutoresizingMaskIntoConstraints());
    EXPECT_FALSE(label->translatesAutoresizingMaskIntoConstraints());

    // Pinned along the image view's lower edge, above the corner and border.
    card->layoutIfNeeded();
    // Layout runs from the outside in, because the image view's size comes from the card, the
    // band's from the image view and the label's from the band.
    card->imageView()->layoutIfNeeded();
    band->layoutIfNeeded();
    const auto imageBounds = card->imageView()->bounds();
    const double height = std::floor(CardView::titleHeight() + 2);
    // The distance from the lower edge clears the corner and the border, less 2 points. With a
    // corner of 30 and a border of 8 it is 36, so a band 19 points high in an image 340 high
    // starts at 340 - 36 - 19 = 285.
    const double bottom = std::floor(c + b - 2.0);
    EXPECT_DOUBLE_EQ(band->frame().size.height, height);
    EXPECT_DOUBLE_EQ(band->frame().size.width, imageBounds.size.width);
    EXPECT_DOUBLE_EQ(band->frame().origin.y, imageBounds.size.height - bottom - height);
    EXPECT_DOUBLE_EQ(label->frame().origin.x, 4);
    // Starting at 4 and being 10 points narrower than the band, the label keeps 6 points free on
    // the right.
    EXPECT_DOUBLE_EQ(label->frame().size.width, band->bounds().size.width - 10);

    // A new title keeps the band.
    card->setItemTitle(std::string("Other"));
    // The label obtained earlier stays valid too and shows the new text.
    EXPECT_EQ(card->titleView(), band);
    EXPECT_EQ(label->text(), "Other");

    card->setItemTitle(std::string(""));
    // An empty title and an absent one both mean no band. Clearing a card that has none, as done
    // next with nullopt, changes nothing.
    EXPECT_FALSE(card->titleView());
    EXPECT_FALSE(card->titleLabel());
    EXPECT_FALSE(band->superview());
    card->setItemTitle(std::nullopt);
    EXPECT_FALSE(card->titleView());

    card->setItemTitle(std::string("Again"));
    ASSERT_TRUE(card->titleView());
    // After a removal the band is built anew. The old one is still held by the test, so differing
    // pointers really mean differing views.
    EXPECT_NE(card->titleView(), band);
}

TEST_F(CardViewTest, TitleBandOfACardSizeWithoutBorderSitsOnTheLowerEdge) {
    // Without border nor corner the band overlaps the lower edge by 2 points.
    auto card = CardView::cardViewWithRowImage(solidImage({30, 20}, UIColor::redColor()), 3, FileTypeFileDocument,
                                               CGRect{{0, 0}, {300, 200}}, false);
    card->setItemTitle(std::string("Scan"));
    card->layoutIfNeeded();
    card->imageView()->layoutIfNeeded();
    auto band = card->titleView();
    ASSERT_TRUE(band);
    // With corner and border at zero the distance from the edge is floor(0 + 0 - 2) = -2, which
    // puts the band's end at 202 on a card 200 points high.
    EXPECT_DOUBLE_EQ(band->frame().origin.y + band->frame().size.height, 202);
    EXPECT_DOUBLE_EQ(band->frame().size.width, 300);
}

TEST_F(CardViewTest, TextSizeChangeRefreshesTheFontOnlyWhileTheCardLives) {
    auto card = laidOutCard(1);
    card->setItemTitle(std::string("Title"));
    auto label = card->titleLabel();
    std::vector<double> heights;
    // Keeps the constants in constraint order so that the whole list can be compared after the
    // notification.
    for (const auto& constraint : card->imageView()->constraints()) heights.push_back(constraint->constant());
    // A size the card would not have chosen, so that the refresh can be seen to replace it.
    label->setFont(UIFont::systemFontOfSize(40));
    NSNotificationCenter::defaultCenter().postNotificationName(UIContentSizeCategoryDidChangeNotification);
    EXPECT_EQ(label->font(), CardView::titleFont());
    // The band's constraints are not recomputed.
    std::vector<double> after;
    for (const auto& constraint : card->imageView()->constraints()) after.push_back(constraint->constant());
    EXPECT_EQ(after, heights);

    // A released card no longer observes.
    std::weak_ptr<CardView> weak = card;
    card.reset();
    // Expiry proves that observing the notification does not keep the card alive. The label may
    // outlive it, since the test still holds that one.
    EXPECT_TRUE(weak.expired());
    // Posted once more with the card gone: a registration left behind would be called here for an
    // object that no longer exists.
    NSNotificationCenter::defaultCenter().postNotificationName(UIContentSizeCategoryDidChangeNotification);
}

TEST_F(CardViewTest, BlurTintsAndMixesColours) {
    // No capture gives no image, rather than an empty one.
    EXPECT_FALSE(CardView::blurFromCapture(nullptr));
    EXPECT_EQ(CardView::colorWhenBlurred(), UIColor::colorWithWhite(0.9, 0.5));

    // Black under the white tint at half alpha comes out mid grey.
    auto black = CardView::blurFromCapture(solidImage({60, 20}, UIColor::blackColor()));
    ASSERT_TRUE(black);
    EXPECT_EQ(black->size(), (CGSize{60, 20}));
    const auto grey = black->cgImage()->pixelAt(30, 10);
    // White 0.9 at alpha 0.5 over black gives 0.9 x 0.5 + 0 x 0.5 = 0.45, or about 115 of 255. The
    // tolerance of 2 leaves room for rounding in the blur.
    EXPECT_NEAR(grey.red, 0.45 * 255, 2);
    EXPECT_EQ(grey.alpha, 255);

    // Red beside blue: the middle holds both.
    UIGraphicsBeginImageContextWithOptions({200, 20}, false, 1);
    auto context = UIGraphicsGetCurrentContext();
    context->setFillColor(UIColor::redColor());
    context->fillRect({{0, 0}, {100, 20}});
    context->setFillColor(UIColor::blueColor());
    context->fillRect({{100, 0}, {100, 20}});
    auto halves = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    auto blurred = CardView::blurFromCapture(halves);
    ASSERT_TRUE(blurred);
    const auto middle = blurred->cgImage()->pixelAt(100, 10);
    EXPECT_GT(middle.red, 100);
    EXPECT_GT(middle.blue, 100);
    // Far from the edge each side keeps its own colour.
    EXPECT_GT(blurred->cgImage()->pixelAt(2, 10).red, blurred->cgImage()->pixelAt(2, 10).blue);
}

TEST_F(CardViewTest, BluredTitleImageCapturesUnderTheBandAndSquaresTheCorners) {
    auto card = laidOutCard(1);
    // Without a title there is no band to capture under, and the result is null.
    EXPECT_FALSE(card->bluredTitleImage());
    card->setItemTitle(std::string("Title"));
    auto image = card->bluredTitleImage();
    ASSERT_TRUE(image);
    // The band gets its frame from the image view's layout, so that has to be done before the
    // sizes are compared.
    card->imageView()->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(image->size().width, card->titleView()->frame().size.width);
    EXPECT_DOUBLE_EQ(image->size().height, card->titleView()->frame().size.height);
    // The capture must leave the band visible on the card.
    EXPECT_FALSE(card->titleView()->isHidden());
    // The rect style stays until the next layout.
    EXPECT_EQ(card->imageViewPlaceholder()->layer()->cornerRadius, 0);
    // The call leaves the corners square, so whoever makes the capture must mark the card for
    // layout to have them rounded again.
    card->setNeedsLayout();
    card->layoutIfNeeded();
    EXPECT_GT(card->imageViewPlaceholder()->layer()->cornerRadius, 0);
}

TEST_F(CardViewTest, RenderedCardHasTransparentRoundedCornersAndTheImageInside) {
    // A 540-point card: border 8, corner radius 30 at ratio 1.
    auto card = CardView::cardViewWithRowImage(solidImage({540, 340}, UIColor::redColor()), 1,
                                               FileTypePreviewFileDocument, CGRect{{0, 0}, {540, 340}}, false);
    card->layoutIfNeeded();
    const double r = CardView::ratioForFileType(FileTypePreviewFileDocument);
    const double b = 8 * r, c = 30 * r;
    // Rendered without an opaque backing, so the uncovered parts of the card keep alpha 0 and can
    // be told from painted ones.
    auto picture = ViewRenderer::imageOfView(*card, 1, false);
    ASSERT_TRUE(picture);
    auto pixels = picture->cgImage();
    ASSERT_TRUE(pixels);
    const CGPixel red{255, 0, 0, 255};
    EXPECT_EQ(pixels->pixelAt(270, 170), red);
    // The border and the rounded corner show through.
    EXPECT_EQ(pixels->pixelAt(1, 1).alpha, 0);
    // Inside the border but outside the rounding. At ratio 1 this is pixel (10, 10), and the
    // corner's circle is centred on (38, 38) with radius 30; the distance is about 39.6, so
    // nothing is painted there.
    EXPECT_EQ(pixels->pixelAt(size_t(b + 2), size_t(b + 2)).alpha, 0);
    EXPECT_EQ(pixels->pixelAt(size_t(538), size_t(338)).alpha, 0);
    // Just inside the border along an edge, away from the corners, the image shows.
    EXPECT_EQ(pixels->pixelAt(270, size_t(b + 1)), red);
    // At ratio 1 this is (38, 38), the centre of the corner's circle, which the rounding leaves
    // untouched.
    EXPECT_EQ(pixels->pixelAt(size_t(b + c), size_t(b + c)), red);
}

TEST_F(CardViewTest, ZoomAndPanGestures) {
    auto card = laidOutCard(1);
    card->setZoomable(true);
    // A zoomable card carries two recognizers, and switching zooming off must remove both.
    EXPECT_EQ(card->gestureRecognizers().size(), 2u);
    card->setZoomable(false);
    EXPECT_TRUE(card->gestureRecognizers().empty());

    // The recognizers below are made by the test and handed straight to the card's handlers, so no
    // touches are involved and each call to scale or panPiece is one step of the gesture.
    auto pinchPointer = std::make_shared<DrivenPinch>();
    auto& pinch = *pinchPointer;
    pinch.attachToView(card);
    // Pinching in then releasing below 1 goes back to the card's size.
    pinch.setState(UIGestureRecognizerState::Began);
    pinch.setScale(0.5);
    card->scale(pinch);
    EXPECT_DOUBLE_EQ(CardView::scaleOfTransform(card->transform()), 0.5);
    // The handler sets the recognizer back to 1 after applying its scale, so every step is a
    // factor on the previous one. Without this, a steady pinch would be applied again at each
    // call.
    EXPECT_EQ(pinch.scale(), 1.0);
    pinch.setState(UIGestureRecognizerState::Ended);
    card->scale(pinch);
    EXPECT_EQ(card->transform(), CGAffineTransformIdentity);

    // Pinching out keeps the zoom after release.
    auto outwardPointer = std::make_shared<DrivenPinch>();
    auto& outward = *outwardPointer;
    outward.attachToView(card);
    outward.setState(UIGestureRecognizerState::Began);
    outward.setScale(2);
    card->scale(outward);
    outward.setState(UIGestureRecognizerState::Changed);
    outward.setScale(1.5);
    card->scale(outward);
    // Steps multiply: 2 and then 1.5 give 3.
    EXPECT_DOUBLE_EQ(CardView::scaleOfTransform(card->transform()), 3);
    outward.setState(UIGestureRecognizerState::Cancelled);
    card->scale(outward);
    // A cancelled pinch ends like a finished one: at 3 the zoom is not below 1, so it stays.
    EXPECT_DOUBLE_EQ(CardView::scaleOfTransform(card->transform()), 3);
    EXPECT_EQ(outward.scale(), 1.0);

    // The pan's translation is expressed in the superview's coordinates, so the card needs a
    // parent before it can be dragged.
    auto parent = std::make_shared<UIView>(CGRect{{0, 0}, {1000, 1000}});
    parent->addSubview(card);
    auto panPointer = std::make_shared<DrivenPan>();
    auto& pan = *panPointer;
    pan.attachToView(card);
    pan.setState(UIGestureRecognizerState::Began);
    pan.setTranslation({10, -5}, parent.get());
    const auto center = card->center();
    card->panPiece(pan);
    EXPECT_EQ(card->center(), (CGPoint{center.x + 10, center.y - 5}));
    // The translation is cleared once it has moved the centre, so the next step adds only new
    // movement.
    EXPECT_EQ(pan.translationInView(parent.get()), (CGPoint{0, 0}));
    pan.setState(UIGestureRecognizerState::Ended);
    pan.setTranslation({50, 50}, parent.get());
    card->panPiece(pan);
    // The 50 points set along with Ended are not applied: the release itself does not move the
    // card.
    EXPECT_EQ(card->center(), (CGPoint{center.x + 10, center.y - 5}));
}

TEST_F(CardViewTest, VisibilityAndTransformScale) {
    auto card = laidOutCard(1);
    // The second argument differs between the two calls, yet in both the final alpha can be read
    // at once, without advancing a clock.
    card->setCardViewVisible(false, true);
    EXPECT_EQ(card->alpha(), 0);
    card->setCardViewVisible(true, false);
    EXPECT_EQ(card->alpha(), 1);
    // Only the horizontal factor is reported: 2.5 across and 7 down gives 2.5. The result
    // describes the whole zoom only when both factors are equal, as with a pinch.
    EXPECT_EQ(CardView::scaleOfTransform(CGAffineTransformMakeScale(2.5, 7)), 2.5);
}

}  // namespace
}  // namespace kestrin::test
