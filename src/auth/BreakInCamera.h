#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/Bytes.h"

namespace platform {
class AVCaptureSession;
class AVCaptureStillImageOutput;
}  // namespace platform

namespace kestrin {

// The front camera of the break-in report: a capture session on the front
// camera with a JPEG still output, running while the holder lives. Main thread.
class BreakInCamera {
public:
    BreakInCamera() = default;
    ~BreakInCamera();
    BreakInCamera(const BreakInCamera&) = delete;
    BreakInCamera& operator=(const BreakInCamera&) = delete;

    // Sets the camera up at 1280 by 720, or at the low preset; NO without a
    // front camera or when the user did not allow it.
    bool initCameraWithLowResolution(bool lowResolution);
    bool isAvailable() const { return available_; }
    // Takes a photo; `completion` runs once on the main queue with the JPEG
    // data, or with nothing when the capture failed.
    void captureWithCompletion(std::function<void(std::optional<platform::Bytes>)> completion) const;

private:
    std::shared_ptr<platform::AVCaptureSession> session_;
    std::shared_ptr<platform::AVCaptureStillImageOutput> stillImageOutput_;
    bool available_ = false;
};

}  // namespace kestrin
