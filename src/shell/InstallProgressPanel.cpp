/*
 * Shows an icon, a text, a spinner and a progress bar in one column and switches them between a
 * waiting and a finished look. The factory creates the four views before it hands the panel out,
 * and the other methods use them without a null check, so a panel has to come from the factory. A
 * change of content requests a new layout, which stacks the views from the top using the sizes
 * that the preferred height adds up.
 */
#include "shell/InstallProgressPanel.h"

#include <algorithm>

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIProgressView.h"

namespace kestrin {

namespace {

// These sizes serve both preferredHeight and layoutSubviews. The spinner's 37 and the bar's 2 are
// written out in both, so a change to either must be made in both places.
constexpr double kMargin = 20;
constexpr double kIconSide = 80;
constexpr double kLabelHeight = 66;
constexpr double kGap = 12;

}  // namespace

platform::UIColor InstallProgressPanel::tintColor() { return platform::UIColor::colorWithRed(0.0, 0.48, 1.0, 1); }

std::shared_ptr<InstallProgressPanel> InstallProgressPanel::panel() {
    auto panel = std::make_shared<InstallProgressPanel>();
    panel->build();
    return panel;
}

// Meant to run once per panel: a second run would add a second set of views on top of the first.
void InstallProgressPanel::build() {
    connectionIcon_ = std::make_shared<platform::UIImageView>();
    connectionIcon_->setTintColor(tintColor());
    connectionIcon_->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    explanationLabel_ = std::make_shared<platform::UILabel>();
    // Zero means no limit, so a long explanation wraps instead of staying on one line.
    explanationLabel_->setNumberOfLines(0);
    explanationLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    explanationLabel_->setFont(platform::UIFont::systemFontOfSize(17));
    progressActivity_ = std::make_shared<platform::UIActivityIndicatorView>(platform::UIActivityIndicatorViewStyle::Gray);
    progressActivity_->color = tintColor();
    progressBar_ = std::make_shared<platform::UIProgressView>();
    progressBar_->progressTintColor = tintColor();
    for (const std::shared_ptr<platform::UIView>& view :
         std::initializer_list<std::shared_ptr<platform::UIView>>{connectionIcon_, explanationLabel_,
                                                                   progressActivity_, progressBar_})
        addSubview(view);
}

void InstallProgressPanel::showWaiting(const std::optional<std::string>& imageName, const std::string& text) {
    // Stays null without a name or when the name has no image, which clears an icon left from an
    // earlier call.
    std::shared_ptr<platform::UIImage> icon;
    if (imageName)
        if (auto image = platform::UIImage::imageNamed(*imageName))
            icon = image->imageWithRenderingMode(platform::UIImageRenderingMode::AlwaysTemplate);
    connectionIcon_->setImage(icon);
    explanationLabel_->setText(text);
    progressActivity_->startAnimating();
    progressBar_->setHidden(false);
    // Starts the bar afresh, so a repeated attempt does not begin at the old value.
    progressBar_->setProgress(0);
    setNeedsLayout();
}

// The icon and the bar keep their last state.
void InstallProgressPanel::showDone(const std::string& text) {
    explanationLabel_->setText(text);
    progressActivity_->stopAnimating();
    setNeedsLayout();
}

// Values outside the range are cut to its ends: 1.2 becomes 1 and -0.5 becomes 0.
void InstallProgressPanel::setProgress(float fraction) { progressBar_->setProgress(std::clamp(fraction, 0.0f, 1.0f)); }

// Adds up to 20 + 80 + 12 + 66 + 12 + 37 + 12 + 2 + 20 = 261.
double InstallProgressPanel::preferredHeight() { return kMargin + kIconSide + kGap + kLabelHeight + kGap + 37 + kGap + 2 + kMargin; }

void InstallProgressPanel::layoutSubviews() {
    UIView::layoutSubviews();
    const double width = bounds().size.width;
    // y runs down the column: the icon sits at 20, the label at 112, the spinner at 190 and the
    // bar at 239. With a width of 320 the icon starts at x = 120, the label is 280 wide and the
    // bar 240.
    double y = kMargin;
    connectionIcon_->setFrame({{(width - kIconSide) / 2, y}, {kIconSide, kIconSide}});
    y += kIconSide + kGap;
    explanationLabel_->setFrame({{kMargin, y}, {width - 2 * kMargin, kLabelHeight}});
    y += kLabelHeight + kGap;
    progressActivity_->setFrame({{(width - 37) / 2, y}, {37, 37}});
    y += 37 + kGap;
    progressBar_->setFrame({{kMargin * 2, y}, {width - 4 * kMargin, 2}});
}

}  // namespace kestrin
