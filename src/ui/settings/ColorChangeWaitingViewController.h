#pragma once

#include <memory>

#include "platform/uikit/UIViewController.h"

namespace platform {
class NSTimer;
class UILabel;
}  // namespace platform

namespace kestrin {

// The short full-screen cover shown while a new tint is applied: "Setting
// tint color..." for one second after it appeared, then it dismisses itself.
// Main thread.
class ColorChangeWaitingViewController : public platform::UIViewController {
public:
    static constexpr double kDisplayDuration = 1.0;

    std::shared_ptr<platform::UILabel> label() const { return label_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<platform::UILabel> label_;
    std::shared_ptr<platform::NSTimer> timer_;
};

}  // namespace kestrin
