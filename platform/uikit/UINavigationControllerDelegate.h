/*
 * Two callbacks frame a change of the top screen: one before the views are swapped, one after.
 * Both have empty bodies, so a delegate overrides only what it needs.
 */
#pragma once

#include <memory>

#include "platform/uikit/UIInterfaceOrientation.h"

namespace platform {

class UINavigationController;
class UIViewController;

// What a navigation controller tells its delegate around showing a screen.
class UINavigationControllerDelegate {
public:
    virtual ~UINavigationControllerDelegate() = default;
    // The controller is null when setViewControllers empties the stack; the bool is the caller's
    // animated flag.
    virtual void navigationControllerWillShowViewControllerAnimated(UINavigationController&,
                                                                   const std::shared_ptr<UIViewController>&, bool) {}
    virtual void navigationControllerDidShowViewControllerAnimated(UINavigationController&,
                                                                  const std::shared_ptr<UIViewController>&, bool) {}
};

}  // namespace platform
