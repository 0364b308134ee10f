#pragma once

#include "platform/uikit/UIDevice.h"

namespace platform {

enum class UIUserInterfaceSizeClass { Unspecified = 0, Compact = 1, Regular = 2 };
enum class UIForceTouchCapability { Unknown = 0, Unavailable = 1, Available = 2 };

// The traits a controller is laid out for: size classes, idiom and scale.
struct UITraitCollection {
    UIUserInterfaceSizeClass horizontalSizeClass = UIUserInterfaceSizeClass::Unspecified;
    UIUserInterfaceSizeClass verticalSizeClass = UIUserInterfaceSizeClass::Unspecified;
    UIUserInterfaceIdiom userInterfaceIdiom = UIUserInterfaceIdiom::Unspecified;
    double displayScale = 0;
    // The simulated devices have no pressure-sensitive screen.
    UIForceTouchCapability forceTouchCapability = UIForceTouchCapability::Unavailable;

    bool operator==(const UITraitCollection&) const = default;

    static UITraitCollection traitCollectionWithHorizontalSizeClass(UIUserInterfaceSizeClass c) {
        UITraitCollection t;
        t.horizontalSizeClass = c;
        return t;
    }
    // The traits of the current device: regular in both directions on a
    // tablet; compact width and regular height on a phone in portrait.
    static UITraitCollection currentDeviceTraits();
    // These traits with the specified (non-unspecified) ones of `overrides` on top.
    UITraitCollection overriddenBy(const UITraitCollection& overrides) const;
};

}  // namespace platform
