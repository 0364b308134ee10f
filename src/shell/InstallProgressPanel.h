#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIView.h"

namespace platform {
class UIActivityIndicatorView;
class UIImageView;
class UILabel;
class UIProgressView;
}  // namespace platform

namespace kestrin {

// The top of the connecting and activation screens: the connection icon of
// the store kind, the explanation, the activity indicator and the progress
// bar. Main thread.
class InstallProgressPanel : public platform::UIView {
public:
    static std::shared_ptr<InstallProgressPanel> panel();
    // The tint of the install screens.
    static platform::UIColor tintColor();
    // The height the panel needs.
    static double preferredHeight();

    const std::shared_ptr<platform::UIImageView>& connectionIcon() const { return connectionIcon_; }
    const std::shared_ptr<platform::UILabel>& explanationLabel() const { return explanationLabel_; }
    const std::shared_ptr<platform::UIActivityIndicatorView>& progressActivity() const { return progressActivity_; }
    const std::shared_ptr<platform::UIProgressView>& progressBar() const { return progressBar_; }

    // Icon of the image name drawn as a template in the tint (none: no icon),
    // the text, the indicator turning and the bar at 0.
    void showWaiting(const std::optional<std::string>& imageName, const std::string& text);
    // The text; the indicator stops and hides.
    void showDone(const std::string& text);
    void setProgress(float fraction);

    void layoutSubviews() override;

private:
    void build();

    std::shared_ptr<platform::UIImageView> connectionIcon_;
    std::shared_ptr<platform::UILabel> explanationLabel_;
    std::shared_ptr<platform::UIActivityIndicatorView> progressActivity_;
    std::shared_ptr<platform::UIProgressView> progressBar_;
};

}  // namespace kestrin
