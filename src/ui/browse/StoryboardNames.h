#pragma once

namespace kestrin {

// The storyboards the browsing screens instantiate their controllers from.
inline constexpr const char* kMainStoryboard = "KestrinMainStoryboard";
inline constexpr const char* kLoginStoryboard = "LoginControllersStoryboard";

}  // namespace kestrin
