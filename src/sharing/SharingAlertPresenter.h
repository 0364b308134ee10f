#pragma once

#include <functional>
#include <string>

namespace kestrin {

// Shows the sharing service's alerts; the screen layer registers one. An
// alert has the title, the message and one button "OK" (all as given,
// already localised); `closed` runs on the main queue when it is tapped.
// Answers the alert's identity (for "popupMenuToDismiss").
class SharingAlertPresenter {
public:
    virtual ~SharingAlertPresenter() = default;
    virtual const void* showAlert(const std::string& title, const std::string& message, const std::string& okTitle,
                                  std::function<void()> closed) = 0;
};

}  // namespace kestrin
