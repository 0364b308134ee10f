#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"

namespace zm {

// HUD content: an optional picture above an optional subtitle.
class ProgressHUDSubtitleView : public platform::UIView {
public:
    static std::shared_ptr<ProgressHUDSubtitleView> create(std::optional<std::string> subtitle,
                                                std::shared_ptr<platform::UIImage> image);

    // Only the frame and the two views; create() puts them in place.
    ProgressHUDSubtitleView(std::optional<std::string> subtitle, std::shared_ptr<platform::UIImage> image);

    const std::shared_ptr<platform::UILabel>& subtitleLabel() const { return subtitleLabel_; }
    const std::shared_ptr<platform::UIImageView>& imageView() const { return imageView_; }

private:
    std::shared_ptr<platform::UILabel> subtitleLabel_;
    std::shared_ptr<platform::UIImageView> imageView_;
};

}  // namespace zm
