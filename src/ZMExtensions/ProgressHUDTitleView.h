#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"

namespace zm {

// HUD content: an optional title above an optional picture.
class ProgressHUDTitleView : public platform::UIView {
public:
    static std::shared_ptr<ProgressHUDTitleView> create(std::optional<std::string> title,
                                                std::shared_ptr<platform::UIImage> image);

    // Only the frame and the two views; create() puts them in place.
    ProgressHUDTitleView(std::optional<std::string> title, std::shared_ptr<platform::UIImage> image);

    const std::shared_ptr<platform::UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::UIImageView>& imageView() const { return imageView_; }

private:
    std::shared_ptr<platform::UILabel> titleLabel_;
    std::shared_ptr<platform::UIImageView> imageView_;
};

}  // namespace zm
