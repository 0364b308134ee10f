#pragma once

#include "platform/uikit/UIInterfaceOrientation.h"

namespace kestrin {

// The forced rotation of the device model's operations (DeviceUtil answers
// about the hardware without screens; turning the interface needs them).
class DeviceRotation {
public:
    // Sets the device's orientation to the one of the same number as the
    // interface orientation (portrait 1, upside down 2, landscape 3 and 4),
    // which turns the interface to it where the application and its root
    // screen allow it. Unknown changes nothing. Main thread.
    static void rotateDeviceToInterfaceOrientation(platform::UIInterfaceOrientation orientation);
};

}  // namespace kestrin
