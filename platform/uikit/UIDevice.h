#pragma once

#include <memory>
#include <string>

#include "platform/uikit/UIInterfaceOrientation.h"

namespace platform {

enum class UIUserInterfaceIdiom { Unspecified = -1, Phone = 0, Pad = 1 };

inline constexpr const char* UIDeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

// The device: names and system version from the device profile, the idiom
// (phone or tablet) and the physical orientation, which the terminal or a test
// may turn.
class UIDevice {
public:
    static std::shared_ptr<UIDevice> currentDevice();

    std::string name() const;
    std::string model() const;
    std::string localizedModel() const;
    std::string systemName() const { return "iOS"; }
    std::string systemVersion() const;
    UIUserInterfaceIdiom userInterfaceIdiom() const;

    UIDeviceOrientation orientation() const { return orientation_; }
    // Turns the device; posts UIDeviceOrientationDidChangeNotification and,
    // when the interface follows, changes the application's orientation.
    void setOrientation(UIDeviceOrientation orientation);
    // Turns the interface to the device's orientation when the app and the
    // key window's root controller allow it (and the root turns); otherwise,
    // when the root no longer allows the interface's orientation, to the
    // root's preferredInterfaceOrientationForPresentation (or the first
    // orientation it allows). Presentations and dismissals call it once they
    // end, since they change what the root allows.
    void updateInterfaceOrientation();

private:
    UIDeviceOrientation orientation_ = UIDeviceOrientation::Portrait;
};

// The idiom of the current device.
UIUserInterfaceIdiom UI_USER_INTERFACE_IDIOM();

}  // namespace platform
