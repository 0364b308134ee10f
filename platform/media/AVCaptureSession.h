#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

class AVCaptureDevice;
class AVCaptureStillImageOutput;

inline constexpr const char* AVCaptureSessionPresetLow = "AVCaptureSessionPresetLow";
inline constexpr const char* AVCaptureSessionPreset1280x720 = "AVCaptureSessionPreset1280x720";
inline constexpr const char* AVCaptureSessionPreset640x480 = "AVCaptureSessionPreset640x480";

// A capture session joining one camera to one still-image output. The
// simulated cameras take every preset; a camera the user did not allow is
// refused as an input. Main thread.
class AVCaptureSession {
public:
    const std::string& sessionPreset() const { return preset_; }
    void setSessionPreset(std::string preset) {
        presets_.push_back(preset);
        preset_ = std::move(preset);
    }
    // Every preset set, oldest first.
    const std::vector<std::string>& recordedPresets() const { return presets_; }
    const std::shared_ptr<AVCaptureDevice>& input() const { return input_; }

    // Whether the camera can be the session's input (allowed by the user, still present).
    bool canAddInput(const std::shared_ptr<AVCaptureDevice>& device) const;
    void addInput(const std::shared_ptr<AVCaptureDevice>& device);
    bool canAddOutput(const std::shared_ptr<AVCaptureStillImageOutput>& output) const { return output != nullptr; }
    // The output takes its pictures from the session's camera.
    void addOutput(const std::shared_ptr<AVCaptureStillImageOutput>& output);

    void startRunning() { running_ = true; }
    void stopRunning() { running_ = false; }
    bool isRunning() const { return running_; }

private:
    std::string preset_ = "AVCaptureSessionPresetHigh";
    std::vector<std::string> presets_;
    std::shared_ptr<AVCaptureDevice> input_;
    std::shared_ptr<AVCaptureStillImageOutput> output_;
    bool running_ = false;
};

}  // namespace platform
