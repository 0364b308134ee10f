/*
 * Runs a capture session on the front camera and takes JPEG stills from it on request. Setup has
 * to succeed before a capture can give a photo: the available flag is raised only after the input
 * and output are attached and the session is started, and the capture checks it. Results pass from
 * the capture callback to the main queue.
 */
#include "auth/BreakInCamera.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/log/DDLog.h"
#include "platform/media/AVCaptureDevice.h"
#include "platform/media/AVCaptureSession.h"
#include "platform/media/AVCaptureStillImageOutput.h"

namespace kestrin {

BreakInCamera::~BreakInCamera() {
    if (session_) session_->stopRunning();
}

bool BreakInCamera::initCameraWithLowResolution(bool lowResolution) {
    // Cleared first, so that every early return below leaves the camera marked as unavailable.
    available_ = false;
    session_ = std::make_shared<platform::AVCaptureSession>();
    session_->setSessionPreset(lowResolution ? platform::AVCaptureSessionPresetLow
                                             : platform::AVCaptureSessionPreset1280x720);
    std::shared_ptr<platform::AVCaptureDevice> front;
    for (const auto& device : platform::AVCaptureDevice::devicesWithMediaType(platform::AVMediaTypeVideo)) {
        if (device->position() == platform::AVCaptureDevicePosition::Front) {
            front = device;
            break;
        }
    }
    if (!front) return false;
    // Whether the input fits depends on the preset already set, so a camera refused at 1280 by 720
    // gets a second try at the low preset before setup gives up.
    if (!session_->canAddInput(front)) {
        session_->setSessionPreset(platform::AVCaptureSessionPresetLow);
        if (!session_->canAddInput(front)) {
            DDLogWarn("ERROR: trying to open camera: the camera cannot be used");
            return false;
        }
    }
    session_->addInput(front);
    stillImageOutput_ = std::make_shared<platform::AVCaptureStillImageOutput>();
    session_->addOutput(stillImageOutput_);
    session_->startRunning();
    available_ = true;
    return true;
}

void BreakInCamera::captureWithCompletion(std::function<void(std::optional<platform::Bytes>)> completion) const {
    if (!completion) return;
    if (!available_ || !stillImageOutput_ || !stillImageOutput_->hasVideoConnection()) {
        // The failure is queued and not reported directly, so the completion does not run inside
        // this call, just as with a real capture.
        platform::DispatchQueue::main()->async([completion = std::move(completion)] { completion(std::nullopt); });
        return;
    }
    stillImageOutput_->captureStillImageAsynchronously(
        [completion = std::move(completion)](std::optional<platform::Bytes> jpeg, const platform::Error& error) {
            // A failed capture is logged but still goes on to the completion, since the caller
            // waits for an answer either way.
            if (!jpeg) DDLogWarn("Issue on break in report: {}", error.localizedDescription());
            platform::DispatchQueue::main()->async(
                [completion, jpeg = std::move(jpeg)]() mutable { completion(std::move(jpeg)); });
        });
}

}  // namespace kestrin
