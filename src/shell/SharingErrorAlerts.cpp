#include "shell/SharingErrorAlerts.h"

#include "ui/common/UIWindow+Utils.h"

namespace kestrin {

const void* SharingErrorAlerts::showAlert(const std::string& title, const std::string& message, const std::string&,
                                          std::function<void()> closed) {
    // The texts come localised; the alert's one button is the toolkit's "OK".
    return Utils::showAlert(title, message, std::move(closed)).get();
}

}  // namespace kestrin
