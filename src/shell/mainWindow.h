#pragma once

#include <memory>

#include "platform/uikit/UIWindow.h"

namespace kestrin {

class AppDelegateIOS;

// The app's main window: drops every event while the touch screen is
// disabled, and restarts the idle timer itself after each delivered touch
// event. It refers to its delegate weakly: the delegate owns the window.
class mainWindow : public platform::UIWindow {
public:
    std::shared_ptr<AppDelegateIOS> appDelegate() const { return appDelegate_.lock(); }
    void setAppDelegate(const std::shared_ptr<AppDelegateIOS>& delegate) { appDelegate_ = delegate; }

    void sendEvent(const platform::UIEvent& event) override;

private:
    std::weak_ptr<AppDelegateIOS> appDelegate_;
};

}  // namespace kestrin
