#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class UIAlertController;
class UIViewController;
}  // namespace platform

// The key window's top controller and the app's information alert. Main
// thread only.
namespace Utils {

// The localisation key of the one button of every information alert.
inline constexpr const char* kInformationAlertOKKey = "OK";

// The key window's root controller followed along its presented controllers
// to the last one; null without a key window or root controller.
std::shared_ptr<platform::UIViewController> topViewController();

// An alert-style alert with the title and message as given and exactly one
// action, the localised "OK" in the cancel style, which runs `okAction` when
// there is one. Not presented.
std::shared_ptr<platform::UIAlertController> informationAlert(const std::optional<std::string>& title,
                                                              const std::optional<std::string>& message,
                                                              std::function<void()> okAction = {});

// informationAlert presented, animated, by topViewController(); answers the
// alert (also when no controller could present it, in which case it is
// logged and not shown).
std::shared_ptr<platform::UIAlertController> showAlert(const std::optional<std::string>& title,
                                                       const std::optional<std::string>& message,
                                                       std::function<void()> okAction = {});

}  // namespace Utils
