#pragma once

namespace platform {

class SideMenuController;

// What a side-menu container asks and tells its owner. Every method has a
// default: gestures may begin, nothing is done on a pan.
class SideMenuControllerDelegate {
public:
    virtual ~SideMenuControllerDelegate() = default;
    // Whether the pan or the tap may start moving the front controller.
    virtual bool sideMenuGestureShouldBegin(SideMenuController&) { return true; }
    virtual void sideMenuPanBegan(SideMenuController&) {}
    virtual void sideMenuPanEnded(SideMenuController&) {}
};

}  // namespace platform
