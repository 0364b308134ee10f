/*
 * Renders the pictures of one key from a number, a shape and a colour, by stacking views off
 * screen and capturing the stack. The factory stores the names and then makes one small key
 * picture and three enlarged parts for setup: shape half, digit half and colour strip. Both
 * renderers read the shape and colour names from the members, so these must be set first. Colours
 * and listed shapes have a fallback when the bundle lacks their picture.
 */
#include "ui/auth/legacy/TriPinButton.h"

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "ui/auth/legacy/TriPinController.h"
#include "ui/auth/tripin/TriPinParts.h"
#include "ui/auth/tripin/TriPinShapeImages.h"
#include "ui/common/UIImage+Extras.h"

namespace kestrin {
namespace {

using platform::CGRectMake;

// A colour picture of the table, or a plain fill of its colour when the
// bundle has no such picture.
std::shared_ptr<platform::UIView> colorLayer(const std::string& colorImageName, const std::string& colorName,
                                             const platform::CGRect& frame) {
    auto view = std::make_shared<platform::UIImageView>(frame);
    // A colour name without a known colour gives grey, so the layer is never left unfilled for
    // lack of a picture.
    if (auto image = platform::UIImage::imageNamed(colorImageName)) view->setImage(image);
    else view->setBackgroundColor(TriPinParts::colorForName(colorName).value_or(platform::UIColor::grayColor()));
    return view;
}

// Unlike the colour layer, this has no fallback: a name without a bundle picture passes null to
// the view.
std::shared_ptr<platform::UIImageView> pictureLayer(const std::string& name, const platform::CGRect& frame) {
    auto view = std::make_shared<platform::UIImageView>(frame);
    view->setImage(platform::UIImage::imageNamed(name));
    return view;
}

// The white shadow one point below gives the black digits an edge against dark colours.
std::shared_ptr<platform::UILabel> numberLabel(long number, double size, const platform::CGRect& frame) {
    auto label = std::make_shared<platform::UILabel>(frame);
    label->setText(std::to_string(number));
    label->setFont(platform::UIFont::boldSystemFontOfSize(size));
    label->setTextColor(platform::UIColor::blackColor());
    label->setTextAlignment(platform::NSTextAlignment::Center);
    label->shadowColor = platform::UIColor::whiteColor();
    label->shadowOffset = {0, 1};
    return label;
}

}  // namespace

// The number and the colour picture's name are just passed on to the renderers; the three other
// names are kept for later queries.
std::shared_ptr<TriPinButton> TriPinButton::TriPinButtonWithKeyNumber(long keyNumber, const std::string& keyName,
                                                                      const std::string& logoName,
                                                                      const std::string& colorName,
                                                                      const std::string& colorImageName) {
    auto key = std::make_shared<TriPinButton>();
    key->keyName_ = keyName;
    key->logoName_ = logoName;
    key->colorName_ = colorName;
    key->generateImageWithNumber(keyNumber, colorImageName);
    key->generateSetupImages(keyNumber, colorImageName);
    return key;
}

// Index 0 is the colour, 1 the logo and 2 the key name. Any other index gives nullopt, which
// differs from a name that is merely empty.
std::optional<std::string> TriPinButton::valueForProperty(long property) const {
    switch (property) {
        case 0: return colorName_;
        case 1: return logoName_;
        case 2: return keyName_;
        default: return std::nullopt;
    }
}

// The position of the name in logoArray selects the entry of kLogoImageNames, so the two lists
// must keep the same order and the second must be at least as long. A listed logo without a bundle
// picture is drawn in black; an unlisted name is tried as a picture name itself and may give null.
std::shared_ptr<platform::UIImage> TriPinButton::charImageForLogoName(const std::string& logoName) {
    const auto logos = TriPinController::logoArray();
    for (std::size_t i = 0; i < logos.size(); ++i) {
        if (logos[i] != logoName) continue;
        if (auto image = platform::UIImage::imageNamed(TriPinController::kLogoImageNames[i])) return image;
        return TriPinShapeImages::imageForShapeName(logoName, platform::UIColor::blackColor());
    }
    return platform::UIImage::imageNamed(logoName);
}

void TriPinButton::generateImageWithNumber(long number, const std::string& colorImageName) {
    auto key = std::make_shared<platform::UIView>(CGRectMake(0, 0, 80, 55));
    key->addSubview(colorLayer(colorImageName, colorName_, CGRectMake(0, 0, 80, 55)));
    for (const char* name : {"TriPin-EmptyShapeSide.png", "TriPin-EmptyDigitSide.png", "TriPin-OverlayImage.png"})
        key->addSubview(pictureLayer(name, CGRectMake(0, 0, 80, 55)));
    auto shape = std::make_shared<platform::UIImageView>(CGRectMake(9, 23, 24, 24));
    shape->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    shape->setImage(charImageForLogoName(logoName_));
    key->addSubview(shape);
    key->addSubview(numberLabel(number, 20, CGRectMake(40, 5, 40, 55)));
    keyImage_ = Extras::captureView(key);
}

// The setup pictures work on a key three times as large, 240 × 165 for 80 × 55. Each part is a
// smaller clipping view that cuts its region out of full-size layers; without clipping the layers
// would reach past the part's bounds.
void TriPinButton::generateSetupImages(long number, const std::string& colorImageName) {
    auto shapeZone = std::make_shared<platform::UIView>(CGRectMake(0, 0, 120, 165));
    shapeZone->setClipsToBounds(true);
    shapeZone->addSubview(pictureLayer("TriPin-EmptyShapeSide-3X.png", CGRectMake(0, 0, 240, 165)));
    auto shape = std::make_shared<platform::UIImageView>(CGRectMake(25, 67, 80, 80));
    shape->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    shape->setImage(charImageForLogoName(logoName_));
    shapeZone->addSubview(shape);
    setupLogoImage_ = Extras::captureView(shapeZone);

    auto digitZone = std::make_shared<platform::UIView>(CGRectMake(0, 0, 120, 165));
    digitZone->setClipsToBounds(true);
    // Shifting the full-size key left by 120 brings its right half into the 120-point zone. The
    // label at x 120 thus lands at 0, and its vertical centre of 97.5 is three times the small
    // key's 32.5.
    auto background = std::make_shared<platform::UIView>(CGRectMake(-120, 0, 240, 165));
    background->addSubview(pictureLayer("TriPin-EmptyDigitSide-3X.png", CGRectMake(0, 0, 240, 165)));
    background->addSubview(numberLabel(number, 60, CGRectMake(120, 15, 120, 165)));
    digitZone->addSubview(background);
    setupKeyNumberImage_ = Extras::captureView(digitZone);

    // Shows the top 95 points of the colour layer, which keeps its full height of 165 so that a
    // picture isn't squeezed into the strip.
    auto colorZone = std::make_shared<platform::UIView>(CGRectMake(0, 0, 240, 95));
    colorZone->setClipsToBounds(true);
    colorZone->addSubview(colorLayer(colorImageName, colorName_, CGRectMake(0, 0, 240, 165)));
    setupColorImage_ = Extras::captureView(colorZone);
}

}  // namespace kestrin
