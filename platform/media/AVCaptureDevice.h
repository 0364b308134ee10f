#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

inline constexpr const char* AVMediaTypeVideo = "vide";

enum class AVCaptureDevicePosition { Unspecified = 0, Back = 1, Front = 2 };
enum class AVAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };
enum class AVCaptureFlashMode { Off = 0, On = 1, Auto = 2 };
enum class AVCaptureTorchMode { Off = 0, On = 1, Auto = 2 };

// A camera of the simulated device. Each camera is a folder of pictures under
// "Media/Camera" in the device folder: "front" and "back". A camera exists
// while its folder does. Whether the app may use the cameras comes from
// "camera.plist" in the device folder: key "status" (0 not determined, 1
// restricted, 2 denied, 3 authorized), else the older key "authorized"
// (YES when absent); key "answer" is what the user answers to a request
// (YES when absent). Key "backTorch" tells whether the back camera has a
// torch and a flash (YES when absent); the front camera has none. Flash and
// torch modes set under a configuration lock are recorded on the device.
class AVCaptureDevice {
public:
    AVCaptureDevice(AVCaptureDevicePosition position, std::filesystem::path folder)
        : position_(position), folder_(std::move(folder)) {}

    // The cameras present, back before front; none for another media type.
    static std::vector<std::shared_ptr<AVCaptureDevice>> devicesWithMediaType(const std::string& mediaType);
    // The present camera at that position, or null.
    static std::shared_ptr<AVCaptureDevice> deviceWithPosition(AVCaptureDevicePosition position);
    // Whether the user let the app use the cameras.
    static bool isAuthorized();
    static AVAuthorizationStatus authorizationStatusForMediaType(const std::string& mediaType);
    // Asks the user (the device settings' "answer" when not determined, the
    // stored status otherwise); the answer is stored and the handler runs once
    // on a worker thread, as on the platform.
    static void requestAccessForMediaType(const std::string& mediaType, std::function<void(bool granted)> handler);
    // Writes the permission into the device folder's settings; false when it cannot be written.
    static bool setAuthorized(bool authorized);
    // Writes the status and the answer to the next request (tests, the terminal).
    static bool setAuthorizationStatus(AVAuthorizationStatus status, bool answerToRequest = true);
    // Writes whether the back camera has a torch.
    static bool setBackTorch(bool hasTorch);
    // The folder of a camera position (present or not).
    static std::filesystem::path folderForPosition(AVCaptureDevicePosition position);

    AVCaptureDevicePosition position() const { return position_; }
    const std::filesystem::path& folder() const { return folder_; }

    bool hasTorch() const;
    bool hasFlash() const { return hasTorch(); }
    // True; the configuration stays locked until unlockForConfiguration.
    bool lockForConfiguration();
    void unlockForConfiguration() { locked_ = false; }
    bool isLockedForConfiguration() const { return locked_; }
    // Ignored without a lock or a flash; each accepted mode is recorded.
    void setFlashMode(AVCaptureFlashMode mode);
    void setTorchMode(AVCaptureTorchMode mode);
    AVCaptureFlashMode flashMode() const { return flashMode_; }
    AVCaptureTorchMode torchMode() const { return torchMode_; }
    // The modes accepted so far, oldest first.
    const std::vector<AVCaptureFlashMode>& recordedFlashModes() const { return flashModes_; }
    const std::vector<AVCaptureTorchMode>& recordedTorchModes() const { return torchModes_; }

private:
    AVCaptureDevicePosition position_;
    std::filesystem::path folder_;
    bool locked_ = false;
    AVCaptureFlashMode flashMode_ = AVCaptureFlashMode::Off;
    AVCaptureTorchMode torchMode_ = AVCaptureTorchMode::Off;
    std::vector<AVCaptureFlashMode> flashModes_;
    std::vector<AVCaptureTorchMode> torchModes_;
};

}  // namespace platform
