/*
 * Answers at once when the camera is already authorized, and otherwise forwards the platform's
 * answer through the main queue.
 */
#include "media/AVCaptureDevice+CameraAuthorization.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/media/AVCaptureDevice.h"

namespace kestrin::CameraAuthorization {

void manageCameraAuthorizationStatus(const std::function<void(bool)>& completion) {
    using platform::AVCaptureDevice;
    if (AVCaptureDevice::authorizationStatusForMediaType(platform::AVMediaTypeVideo) ==
        platform::AVAuthorizationStatus::Authorized) {
        if (completion) completion(true);
        return;
    }
    // Captures completion by value, because the caller's reference may be gone by the time the
    // answer arrives.
    AVCaptureDevice::requestAccessForMediaType(platform::AVMediaTypeVideo, [completion](bool granted) {
        platform::DispatchQueue::main()->async([completion, granted] {
            if (completion) completion(granted);
        });
    });
}

}  // namespace kestrin::CameraAuthorization
