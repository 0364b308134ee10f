#pragma once

#include <functional>
#include <string>

// A warning alert from a service that shows nothing itself. Main thread only.
namespace WarningAlert {

// Presents, animated on the key window's top controller, an alert with the
// title, the message and one cancel-style button of that title (texts shown
// as given: the caller localises them); the button closes it and then runs
// `closed`. Answers false, showing nothing, when there is no controller to
// present it on.
bool showOnTopController(const std::string& title, const std::string& message, const std::string& buttonTitle,
                         std::function<void()> closed);

}  // namespace WarningAlert
