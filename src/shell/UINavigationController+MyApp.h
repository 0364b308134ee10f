#pragma once

#include "platform/uikit/UINavigationController.h"

// The rotation rules of the app's navigation controllers: their top screen
// decides, except that the system's print progress may always rotate freely.
namespace MyApp {

inline constexpr const char* kPrintingProgressClassName = "UIPrintingProgressViewController";

bool shouldAutorotate(platform::UINavigationController& navigation);
platform::UIInterfaceOrientationMask supportedInterfaceOrientations(platform::UINavigationController& navigation);

}  // namespace MyApp
