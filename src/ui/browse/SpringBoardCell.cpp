/*
 * Builds one picture of a springboard row in layers: a mask view at the back and a caption, both
 * made when first needed and then kept, and a selection overlay rebuilt for each selection.
 * Touches go through the same activateSelectionWithStyle and clearSelection that callers use, so
 * they share the one highlightView_ and a new touch replaces whatever mark was showing. A finished
 * touch is then passed to the weakly held delegate, if it still exists.
 */
#include "ui/browse/SpringBoardCell.h"

#include "ZMExtensions/UIImage+Extensions.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "settings/UIColor+util.h"
#include "ui/common/AppearanceManager.h"
#include "ui/common/SelectableImageView.h"

namespace kestrin {

namespace {

constexpr platform::UIViewAutoresizing kFlexibleSize =
    platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight;
// The selected mark is tinted with this colour theme in style 4.
constexpr int32_t kSecondColorTheme = 2;

}  // namespace

std::shared_ptr<platform::UILabel> SpringBoardCell::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<platform::UILabel>();
        titleLabel_->setBackgroundColor(platform::UIColor::clearColor());
        titleLabel_->setTextColor(platform::UIColor::blackColor());
        titleLabel_->setFont(platform::UIFont::systemFontOfSize(13));
        titleLabel_->setFrame(bounds());
        titleLabel_->setTextAlignment(platform::NSTextAlignment::Center);
        addSubview(titleLabel_);
    }
    return titleLabel_;
}

void SpringBoardCell::setTitle(const std::string& title) { titleLabel()->setText(title); }

void SpringBoardCell::setTitleInRect(const std::string& title, const platform::CGRect&) {
    // setTitle comes first because it makes the caption when there is none yet; titleLabel_ is
    // used directly after it.
    setTitle(title);
    // The caption sits under a 220-point card whatever rectangle is given.
    titleLabel_->setFrame({{0, 110}, {220, 16}});
}

void SpringBoardCell::setMaskImage(const std::shared_ptr<platform::UIImage>& image) {
    if (!maskView_) {
        maskView_ = std::make_shared<platform::UIImageView>(bounds());
        maskView_->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
        maskView_->setAutoresizingMask(kFlexibleSize);
        // Index 0 puts the mask behind subviews added earlier, such as the caption.
        insertSubviewAtIndex(maskView_, 0);
    }
    maskView_->setImage(image);
}

std::shared_ptr<platform::UIImage> SpringBoardCell::imageForStyle(int style) const {
    switch (style) {
        case Unselected:
            return platform::UIImage::imageNamed(kUnselectedImage);
        case Selected:
        case SelectedTheme: {
            auto mark = platform::UIImage::imageNamed(kSelectedImage);
            if (!mark) return nullptr;
            return zm::coloredImage(mark, style == Selected ? AppearanceManager::sharedInstance()->mainTintColor()
                                                            : util::colorForColorTheme(kSecondColorTheme));
        }
        case InProgress:
            return platform::UIImage::imageNamed(kInProgressImage);
        default:
            return nullptr;
    }
}

void SpringBoardCell::activateSelectionWithStyle(int style) {
    // Removing the old overlay first keeps two from stacking, and makes an out-of-range style act
    // as a plain clear.
    clearSelection();
    if (style <= None || style > InProgress) return;
    // Pressed has a null mark, so it is the veil, white at 0.7 alpha, that shows the touch unless
    // the veil is switched off.
    const bool veil = style != InProgress && !noWhiteBackgroundInSelection;
    highlightView_ = SelectableImageView::makeSelectionOverlay(
        bounds(), imageForStyle(style), style == InProgress,
        veil ? platform::UIColor::colorWithWhite(1, 0.7) : platform::UIColor::clearColor());
    addSubview(highlightView_);
}

void SpringBoardCell::clearSelection() {
    if (!highlightView_) return;
    highlightView_->removeFromSuperview();
    highlightView_.reset();
}

void SpringBoardCell::touchesBegan(const platform::UITouchSet&, const platform::UIEvent&) {
    activateSelectionWithStyle(Pressed);
}

void SpringBoardCell::touchesEnded(const platform::UITouchSet&, const platform::UIEvent&) {
    // The overlay goes before the delegate is told, so a style the delegate sets during the call
    // stays on.
    clearSelection();
    if (auto delegate = delegate_.lock()) delegate->SpringBoardCellWasSelected(*this);
}

// A cancelled touch does not count as a tap, so the delegate hears nothing.
void SpringBoardCell::touchesCancelled(const platform::UITouchSet&, const platform::UIEvent&) { clearSelection(); }

}  // namespace kestrin
