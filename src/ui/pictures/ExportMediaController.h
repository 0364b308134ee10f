#pragma once

#include <memory>

#include "platform/uikit/UIViewController.h"

namespace platform {
class UIProgressHUD;
}

namespace kestrin {

// The screen of the photo-library export shown by the share sheet: a spinner
// while it comes up, then the shared manager's export, started on its first
// appearance. It is dismissed by the manager at the end.
class ExportMediaController : public platform::UIViewController {
public:
    static constexpr double kHUDDuration = 0.3;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    bool isFirstLoad() const { return isFirstLoad_; }
    const std::shared_ptr<platform::UIProgressHUD>& hud() const { return hud_; }

private:
    bool isFirstLoad_ = true;
    std::shared_ptr<platform::UIProgressHUD> hud_;
};

}  // namespace kestrin
