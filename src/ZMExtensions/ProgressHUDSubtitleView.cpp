/*
 * Stacks a picture over a line of text in a fixed square of 156 points. The constructor fills and
 * places both views, and create() then adds them as subviews, which needs the view to be owned by
 * a shared pointer first.
 */
#include "ZMExtensions/ProgressHUDSubtitleView.h"

namespace zm {

ProgressHUDSubtitleView::ProgressHUDSubtitleView(std::optional<std::string> subtitle,
                                                 std::shared_ptr<platform::UIImage> image)
    : UIView(platform::CGRect{{0, 0}, {156, 156}}),
      subtitleLabel_(std::make_shared<platform::UILabel>()),
      imageView_(std::make_shared<platform::UIImageView>(std::move(image))) {
    imageView_->setContentMode(platform::UIViewContentMode::Center);
    // The two strips fill the square exactly: 120 for the picture, then 36 for the text.
    imageView_->setFrame({{0, 0}, {156, 120}});
    subtitleLabel_->setText(std::move(subtitle));
    subtitleLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    subtitleLabel_->setFrame({{0, 120}, {156, 36}});
}

std::shared_ptr<ProgressHUDSubtitleView> ProgressHUDSubtitleView::create(std::optional<std::string> subtitle,
                                                                         std::shared_ptr<platform::UIImage> image) {
    auto view = std::make_shared<ProgressHUDSubtitleView>(std::move(subtitle), std::move(image));
    view->addSubview(view->imageView_);
    view->addSubview(view->subtitleLabel_);
    return view;
}

}  // namespace zm
