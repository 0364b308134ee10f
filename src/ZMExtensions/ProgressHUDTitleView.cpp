/*
 * Stacks a line of text over a picture in a fixed square of 156 points. Content and frames are set
 * during construction; create() joins the subviews afterwards, once a shared pointer owns the
 * view.
 */
#include "ZMExtensions/ProgressHUDTitleView.h"

namespace zm {

ProgressHUDTitleView::ProgressHUDTitleView(std::optional<std::string> title, std::shared_ptr<platform::UIImage> image)
    : UIView(platform::CGRect{{0, 0}, {156, 156}}),
      titleLabel_(std::make_shared<platform::UILabel>()),
      imageView_(std::make_shared<platform::UIImageView>(std::move(image))) {
    titleLabel_->setText(std::move(title));
    titleLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    // The text takes the top 36 points and the picture the 120 below, together the full height.
    titleLabel_->setFrame({{0, 0}, {156, 36}});
    imageView_->setContentMode(platform::UIViewContentMode::Center);
    imageView_->setFrame({{0, 36}, {156, 120}});
}

std::shared_ptr<ProgressHUDTitleView> ProgressHUDTitleView::create(std::optional<std::string> title,
                                                                   std::shared_ptr<platform::UIImage> image) {
    auto view = std::make_shared<ProgressHUDTitleView>(std::move(title), std::move(image));
    view->addSubview(view->titleLabel_);
    view->addSubview(view->imageView_);
    return view;
}

}  // namespace zm
