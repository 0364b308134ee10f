/*
 * Keeps a button's titles, title colours and images in one map per kind, keyed by control state,
 * and resolves them when they are read. The label and the image view are made on first request and
 * merely display those maps. refreshContent copies the values for the current state into them, so
 * setters of shown content and changes of state end by calling it. The fitting size comes from the
 * maps and the title font, not from the subviews' frames.
 */
#include "platform/uikit/UIButton.h"

#include "platform/graphics/NSString+UIStringDrawing.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace platform {

UIButton::UIButton(UIButtonType type) : type_(type) {}

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type) { return std::make_shared<UIButton>(type); }

void UIButton::setTitle(std::optional<std::string> title, UIControlState state) {
    titles_[state] = std::move(title);
    refreshContent();
}

// An attributed title wins over a plain one, even when it comes from the normal state and the
// plain title was set for the very state asked for. In the plain map an entry holding nullopt
// counts as unset, so setTitle(nullopt, state) brings the normal title back.
std::optional<std::string> UIButton::titleForState(UIControlState state) const {
    if (auto attributed = attributedTitleForState(state)) return attributed->string();
    auto it = titles_.find(state);
    if (it == titles_.end() || !it->second) it = titles_.find(UIControlStateNormal);
    if (it == titles_.end()) return std::nullopt;
    return it->second;
}

void UIButton::setAttributedTitle(std::optional<NSAttributedString> title, UIControlState state) {
    attributedTitles_[state] = std::move(title);
    refreshContent();
}

std::optional<NSAttributedString> UIButton::attributedTitleForState(UIControlState state) const {
    auto it = attributedTitles_.find(state);
    if (it == attributedTitles_.end() || !it->second) it = attributedTitles_.find(UIControlStateNormal);
    if (it == attributedTitles_.end()) return std::nullopt;
    return it->second;
}

void UIButton::setTitleColor(std::optional<UIColor> color, UIControlState state) {
    titleColors_[state] = color;
    refreshContent();
}

std::optional<UIColor> UIButton::titleColorForState(UIControlState state) const {
    auto it = titleColors_.find(state);
    if (it == titleColors_.end() || !it->second) it = titleColors_.find(UIControlStateNormal);
    if (it == titleColors_.end()) return std::nullopt;
    return it->second;
}

void UIButton::setImage(std::shared_ptr<UIImage> image, UIControlState state) {
    images_[state] = std::move(image);
    refreshContent();
}

std::shared_ptr<UIImage> UIButton::imageForState(UIControlState state) const {
    auto it = images_.find(state);
    if (it == images_.end() || !it->second) it = images_.find(UIControlStateNormal);
    return it == images_.end() ? nullptr : it->second;
}

// No refresh follows, because refreshContent fills the label and the image view, and neither shows
// the background.
void UIButton::setBackgroundImage(std::shared_ptr<UIImage> image, UIControlState state) {
    backgroundImages_[state] = std::move(image);
}

std::shared_ptr<UIImage> UIButton::backgroundImageForState(UIControlState state) const {
    auto it = backgroundImages_.find(state);
    if (it == backgroundImages_.end() || !it->second) it = backgroundImages_.find(UIControlStateNormal);
    return it == backgroundImages_.end() ? nullptr : it->second;
}

std::shared_ptr<UILabel> UIButton::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<UILabel>();
        titleLabel_->setFont(UIFont::systemFontOfSize(type_ == UIButtonType::System ? 15 : 18));
        addSubview(titleLabel_);
        // The new label is still empty, so it is filled at once. titleLabel_ must be set by now,
        // since refreshContent skips a missing label.
        refreshContent();
    }
    return titleLabel_;
}

std::shared_ptr<UIImageView> UIButton::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<UIImageView>();
        addSubview(imageView_);
        refreshContent();
    }
    return imageView_;
}

void UIButton::refreshContent() {
    const UIControlState s = state();
    if (titleLabel_) {
        if (auto attributed = attributedTitleForState(s)) {
            titleLabel_->setAttributedText(attributed);
        } else {
            titleLabel_->setText(titleForState(s));
        }
        if (auto color = titleColorForState(s)) {
            titleLabel_->setTextColor(*color);
        } else if (type_ == UIButtonType::System) {
            // Without a colour from the maps a System button takes the tint; for other types the
            // label keeps the colour it has.
            titleLabel_->setTextColor(tintColor());
        }
    }
    if (imageView_) imageView_->setImage(imageForState(s));
}

void UIButton::setEnabled(bool enabled) {
    // The base class goes first: refreshContent reads state() and would otherwise pick the content
    // of the old state.
    UIControl::setEnabled(enabled);
    refreshContent();
}

void UIButton::setSelected(bool selected) {
    UIControl::setSelected(selected);
    refreshContent();
}

void UIButton::setHighlighted(bool highlighted) {
    UIControl::setHighlighted(highlighted);
    refreshContent();
}

// Compares addresses. A label or image view that is not made yet is a null pointer, which the
// address of a reference cannot equal, so asking creates nothing.
bool UIButton::isContentView(const UIView& view) const {
    return &view == static_cast<const UIView*>(titleLabel_.get()) || &view == static_cast<const UIView*>(imageView_.get());
}

UIFont UIButton::titleFont() const {
    if (titleLabel_) return titleLabel_->font();
    return UIFont::systemFontOfSize(type_ == UIButtonType::System ? 15 : 18);
}

// The proposed size is ignored. Title and image are measured side by side: widths add up and the
// larger height counts. A 40 by 18 title with a 20 by 24 image and content insets of 5 on all
// sides gives 70 by 34.
CGSize UIButton::sizeThatFits(CGSize) const {
    const UIFont font = titleLabel_ ? titleLabel_->font() : UIFont::systemFontOfSize(15);
    CGSize size = UIStringDrawing::sizeWithFont(titleForState(state()).value_or(""), font);
    if (auto image = imageForState(state())) {
        size.width += image->size().width;
        size.height = std::max(size.height, image->size().height);
    }
    size.width += contentEdgeInsets.left + contentEdgeInsets.right;
    size.height += contentEdgeInsets.top + contentEdgeInsets.bottom;
    return size;
}

CGSize UIButton::intrinsicContentSize() const { return sizeThatFits({}); }

}  // namespace platform
