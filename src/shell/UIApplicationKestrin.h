#pragma once

#include "platform/uikit/UIApplication.h"

namespace kestrin {

// The app's application class: drops every event while the delegate has the
// touch screen disabled, and posts "resetIdleTimer" after each delivered
// event that carries touches. Main thread.
class UIApplicationKestrin : public platform::UIApplication {
public:
    void sendEvent(const platform::UIEvent& event) override;
};

}  // namespace kestrin
