#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform {
class NSBundle;
class UIViewController;
}  // namespace platform

// Storyboard lookups of the library. Each call makes a new controller. Main
// thread only.
namespace zm {

// The initial controller of the storyboard `name` in `bundle` (the main
// bundle when null); null, with a log line, when the storyboard or its
// initial scene is missing.
std::shared_ptr<platform::UIViewController> firstController(const std::string& name,
                                                            const platform::NSBundle* bundle = nullptr);

// The controller of scene `controllerId` of the storyboard, or the initial
// one without an identifier; null, with a log line, when missing.
std::shared_ptr<platform::UIViewController> controller(const std::string& name,
                                                       const std::optional<std::string>& controllerId = std::nullopt,
                                                       const platform::NSBundle* bundle = nullptr);

}  // namespace zm
