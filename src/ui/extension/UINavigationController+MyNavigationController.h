#pragma once

#include "platform/uikit/UINavigationController.h"

// The rotation rules of the extension's navigation controllers: the top
// screen decides whether and where it rotates.
namespace MyNavigationController {

bool shouldAutorotate(platform::UINavigationController& navigation);
platform::UIInterfaceOrientationMask supportedInterfaceOrientations(platform::UINavigationController& navigation);
// Installs the two rules for every navigation controller of the process.
void install();

}  // namespace MyNavigationController
