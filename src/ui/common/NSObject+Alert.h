#pragma once

#include <optional>
#include <string>

// An information alert from anywhere in the app. Main thread only.
namespace Alert {

// Shows an alert whose title and message are localised first (as keys of the
// main bundle's table), with one "OK" that only closes it, presented animated
// by the key window's top controller.
void displayAlertWithTitle(const std::optional<std::string>& title, const std::optional<std::string>& message);

}  // namespace Alert
