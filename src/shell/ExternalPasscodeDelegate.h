#pragma once

#include <memory>

#include "shell/ExternalPasscodeScreen.h"
#include "ui/sync/SynchronizedContextAuthenticationViewControllerDelegate.h"

namespace platform {
class UIViewController;
}

namespace kestrin {

// Hands the outcome of the join screen ("SynchronizedAuthentication") to the
// callbacks of the install screens' request. Main thread.
class ExternalPasscodeDelegate : public SynchronizedContextAuthenticationViewControllerDelegate {
public:
    explicit ExternalPasscodeDelegate(ExternalPasscodeScreen::Request request) : request_(std::move(request)) {}

    // The factory of ExternalPasscodeScreen: the storyboard's navigation
    // controller with the join screen set up from the request, which this
    // delegate (kept by the screen) answers; null while the scene is not registered.
    static std::shared_ptr<platform::UIViewController> makeScreen(const ExternalPasscodeScreen::Request& request);

    void SynchronizedContextAuthentication(SynchronizedContextAuthenticationViewController& screen, bool success,
                                           const std::string& password, const std::string& passwordType) override;
    void SynchronizedContextAuthenticationUserDidCancelExternalAuthentication(
        SynchronizedContextAuthenticationViewController& screen) override;

private:
    ExternalPasscodeScreen::Request request_;
};

}  // namespace kestrin
