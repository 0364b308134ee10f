#pragma once

namespace kestrin {

// The storyboards the browsing screens instantiate their controllers from.
inline constexpr const char* kMainStoryboard = "KestrinMainStoryboard";

}  // namespace kestrin
