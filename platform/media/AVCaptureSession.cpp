/*
 * Joins one camera to one still-image output in either order: whichever of the two is added second
 * completes the link, because both add methods hand the current camera on.
 */
#include "platform/media/AVCaptureSession.h"

#include "platform/media/AVCaptureDevice.h"
#include "platform/media/AVCaptureStillImageOutput.h"

namespace platform {

bool AVCaptureSession::canAddInput(const std::shared_ptr<AVCaptureDevice>& device) const {
    if (!device || !AVCaptureDevice::isAuthorized()) return false;
    std::error_code ec;
    return std::filesystem::is_directory(device->folder(), ec);
}

void AVCaptureSession::addInput(const std::shared_ptr<AVCaptureDevice>& device) {
    if (!canAddInput(device)) return;
    input_ = device;
    if (output_) output_->setDevice(input_);
}

void AVCaptureSession::addOutput(const std::shared_ptr<AVCaptureStillImageOutput>& output) {
    if (!output) return;
    output_ = output;
    // input_ may still be null here; addInput passes the camera on later.
    output_->setDevice(input_);
}

}  // namespace platform
