#pragma once

#include <string>

// The app's icon font, as far as the item model names its icons: the one-
// character text of an icon by name ("icon-copy" -> U+F0C5), the empty text
// for a name it does not know. The item screens draw these texts in the icon font.
namespace kestrin::IconGlyphs {

std::string stringForIconName(const std::string& name);

// The icons named by the item model.
inline constexpr const char* kIconCopy = "icon-copy";
inline constexpr const char* kIconEyeOpen = "icon-eye-open";
inline constexpr const char* kIconCircleArrowRight = "icon-circle-arrow-right";
inline constexpr const char* kIconRefresh = "icon-refresh";
inline constexpr const char* kIconArrowDown = "icon-arrow-down";
inline constexpr const char* kIconArrowUp = "icon-arrow-up";
inline constexpr const char* kIconWarningSign = "icon-warning-sign";
inline constexpr const char* kIconUser = "icon-user";
inline constexpr const char* kIconKey = "icon-key";
inline constexpr const char* kIconDesktop = "icon-desktop";
inline constexpr const char* kIconCog = "icon-cog";
inline constexpr const char* kIconLock = "icon-lock";
inline constexpr const char* kIconCloud = "icon-cloud";

}  // namespace kestrin::IconGlyphs
