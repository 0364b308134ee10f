#pragma once

#include <memory>

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIView.h"

namespace zm {

// HUD content: a progress picture that turns for as long as the view lives.
class ProgressHUDProgressView : public platform::UIView {
public:
    // A view turning `image`, or the package's own progress picture when null.
    static std::shared_ptr<ProgressHUDProgressView> create(std::shared_ptr<platform::UIImage> image = nullptr);

    // Only the frame; create() builds the content (views join their tree once shared).
    ProgressHUDProgressView();

    const std::shared_ptr<platform::UIImageView>& imageView() const { return imageView_; }

private:
    void build(std::shared_ptr<platform::UIImage> image);

    std::shared_ptr<platform::UIImageView> imageView_;
};

}  // namespace zm
