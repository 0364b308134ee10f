#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"

namespace platform {

class AVCaptureDevice;

inline constexpr const char* AVCaptureStillImageErrorDomain = "AVFoundationErrorDomain";

// A still-image output that answers JPEG data. The simulated camera's picture
// is the newest picture (by modification time, then name) of its folder; a
// picture that is not JPEG is re-encoded as JPEG. An empty folder, a picture
// larger than kMaxPictureBytes or one that does not decode fails the capture.
class AVCaptureStillImageOutput {
public:
    static constexpr std::size_t kMaxPictureBytes = 32u << 20;
    static constexpr std::size_t kMaxPicturePixels = 40u * 1000 * 1000;

    using Completion = std::function<void(std::optional<Bytes> jpeg, const Error& error)>;

    // Takes a picture; the completion runs once, on a worker thread, with the
    // JPEG data or an error. Without a camera the completion gets an error too.
    void captureStillImageAsynchronously(Completion completion) const;
    // Whether the output is joined to a camera.
    bool hasVideoConnection() const { return device_ != nullptr; }
    void setDevice(std::shared_ptr<AVCaptureDevice> device) { device_ = std::move(device); }

private:
    std::shared_ptr<AVCaptureDevice> device_;
};

}  // namespace platform
