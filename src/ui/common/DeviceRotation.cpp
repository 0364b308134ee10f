#include "ui/common/DeviceRotation.h"

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/uikit/UIDevice.h"

namespace kestrin {

void DeviceRotation::rotateDeviceToInterfaceOrientation(platform::UIInterfaceOrientation orientation) {
    platform::assertMainQueue();
    if (orientation == platform::UIInterfaceOrientation::Unknown) return;
    // The device's orientations bear the same numbers: a device turned to
    // landscape left shows the interface in landscape right, both 3.
    platform::UIDevice::currentDevice()->setOrientation(
        static_cast<platform::UIDeviceOrientation>(static_cast<int>(orientation)));
}

}  // namespace kestrin
