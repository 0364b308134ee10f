#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"

namespace zm {

// HUD content of 265 x 200 points: a turning picture over a text of any
// number of lines. The picture is the main bundle's "progress", else the
// HUD's own progress picture; it turns (1.2 s a turn, cumulative) as long as
// the view lives. Main thread only.
class ZMHUDProgressSubtitle : public platform::UIView {
public:
    // The layer key of the turning animation.
    static constexpr const char* kRotationKey = "transform.rotation.z";

    // A 265 x 200 box showing `text`.
    static std::shared_ptr<ZMHUDProgressSubtitle> create(const std::optional<std::string>& text);
    // A view as an interface file makes it: no text until the caller sets one.
    static std::shared_ptr<ZMHUDProgressSubtitle> fromNib(const platform::CGRect& frame);

    // The frame and the two views only; the factories run commonInit (a view
    // joins its subviews once it is shared).
    explicit ZMHUDProgressSubtitle(const platform::CGRect& frame = {{0, 0}, {265, 200}});

    // Builds the content: picture, turning, then the label above it.
    virtual void commonInit(const std::optional<std::string>& text);
    // The picture from 10 points below the top to ceil(3h/4), the label from
    // there, ceil(h/4) high.
    void layoutSubviews() override;

    // Replacing either view changes the reference only.
    const std::shared_ptr<platform::UIImageView>& imageView() const { return imageView_; }
    void setImageView(std::shared_ptr<platform::UIImageView> view) { imageView_ = std::move(view); }
    const std::shared_ptr<platform::UILabel>& titleLabel() const { return titleLabel_; }
    void setTitleLabel(std::shared_ptr<platform::UILabel> label) { titleLabel_ = std::move(label); }

private:
    void makeSubviews();

    std::shared_ptr<platform::UIImageView> imageView_;
    std::shared_ptr<platform::UILabel> titleLabel_;
};

}  // namespace zm
