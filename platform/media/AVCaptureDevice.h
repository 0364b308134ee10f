#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {

inline constexpr const char* AVMediaTypeVideo = "vide";

enum class AVCaptureDevicePosition { Unspecified = 0, Back = 1, Front = 2 };

// A camera of the simulated device. Each camera is a folder of pictures under
// "Media/Camera" in the device folder: "front" and "back". A camera exists
// while its folder does; what it sees is the newest picture of its folder.
// Whether the app may use the cameras comes from "camera.plist" in the device
// folder (key "authorized", YES when absent).
class AVCaptureDevice {
public:
    AVCaptureDevice(AVCaptureDevicePosition position, std::filesystem::path folder)
        : position_(position), folder_(std::move(folder)) {}

    // The cameras present, back before front; none for another media type.
    static std::vector<std::shared_ptr<AVCaptureDevice>> devicesWithMediaType(const std::string& mediaType);
    // Whether the user let the app use the cameras.
    static bool isAuthorized();
    // Writes the permission into the device folder's settings; false when it cannot be written.
    static bool setAuthorized(bool authorized);
    // The folder of a camera position (present or not).
    static std::filesystem::path folderForPosition(AVCaptureDevicePosition position);

    AVCaptureDevicePosition position() const { return position_; }
    const std::filesystem::path& folder() const { return folder_; }

private:
    AVCaptureDevicePosition position_;
    std::filesystem::path folder_;
};

}  // namespace platform
