#pragma once

#include <functional>
#include <string>

#include "sharing/SharingAlertPresenter.h"

namespace kestrin {

// The sharing service's alerts on the key window's top screen.
class SharingErrorAlerts : public SharingAlertPresenter {
public:
    const void* showAlert(const std::string& title, const std::string& message, const std::string& okTitle,
                          std::function<void()> closed) override;
};

}  // namespace kestrin
