#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace platform {

class AVCaptureDevice;

inline constexpr const char* AVCaptureStillImageErrorDomain = "AVFoundationErrorDomain";
inline constexpr const char* AVVideoCodecJPEG = "jpeg";

// A still-image output that answers JPEG data. Each capture takes the next
// picture, in name order, of its camera's folder (starting again after the
// last one); a picture that is not JPEG is re-encoded as JPEG. An empty
// folder, a picture larger than kMaxPictureBytes or one that does not decode
// fails the capture. "capturingStillImage" becomes YES when a capture starts
// and NO once the picture is taken, before the completion runs; its observers
// are called on the capture's worker thread, as on the platform.
class AVCaptureStillImageOutput : public std::enable_shared_from_this<AVCaptureStillImageOutput> {
public:
    static constexpr std::size_t kMaxPictureBytes = 32u << 20;
    static constexpr std::size_t kMaxPicturePixels = 40u * 1000 * 1000;
    static constexpr const char* kCapturingStillImageKey = "capturingStillImage";

    using Completion = std::function<void(std::optional<Bytes> jpeg, const Error& error)>;
    using Observer = std::function<void(bool capturing)>;

    // Takes a picture; the completion runs once, on a worker thread, with the
    // JPEG data or an error. Without a camera the completion gets an error too.
    void captureStillImageAsynchronously(Completion completion);
    // Whether the output is joined to a camera.
    bool hasVideoConnection() const { return device_ != nullptr; }
    void setDevice(std::shared_ptr<AVCaptureDevice> device) { device_ = std::move(device); }
    const std::shared_ptr<AVCaptureDevice>& device() const { return device_; }

    // The output settings (codec key "AVVideoCodecKey").
    void setOutputSettings(std::map<std::string, std::string> settings) { outputSettings_ = std::move(settings); }
    const std::map<std::string, std::string>& outputSettings() const { return outputSettings_; }

    bool isCapturingStillImage() const;
    // Key-value observation of "capturingStillImage", one observer per owner.
    // Another key is ignored.
    void addObserver(const void* owner, const std::string& keyPath, Observer observer);
    // False when the owner was not observing that key (the platform raises).
    bool removeObserver(const void* owner, const std::string& keyPath);

    // Forgets where each camera folder's sequence stands (tests).
    static void resetPictureSequences();

private:
    void setCapturing(bool capturing);

    std::shared_ptr<AVCaptureDevice> device_;
    std::map<std::string, std::string> outputSettings_;
    mutable Mutex mutex_;
    bool capturing_ KESTRIN_GUARDED_BY(mutex_) = false;
    std::map<const void*, Observer> observers_ KESTRIN_GUARDED_BY(mutex_);
};

}  // namespace platform
