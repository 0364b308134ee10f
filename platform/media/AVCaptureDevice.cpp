/*
 * Presents cameras and the camera permission from what is stored in the device's home folder. A
 * camera exists when the folder for its position does, while the permission and the back torch are
 * kept in camera.plist, which is read afresh for each query. Setters read the whole dictionary,
 * change their own keys and write it back, so other settings survive. Flash and torch modes live
 * only in the device object, and each lookup makes a new one.
 */
#include "platform/media/AVCaptureDevice.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"

namespace platform {
namespace {

std::filesystem::path permissionFile() { return DeviceFolder::home() / "camera.plist"; }

Value storedSettings() {
    auto stored = PropertyList::readFile(permissionFile());
    // A missing file or one whose root is not a dictionary counts as empty, so callers fall back
    // to their defaults: permission granted, back torch present.
    if (!stored || !stored->dictionary()) return Value(Value::Dictionary{});
    return *stored;
}

bool writeSettings(const Value& settings) {
    return PropertyList::writeFile(settings, permissionFile(), PropertyList::Format::XML);
}

}  // namespace

std::filesystem::path AVCaptureDevice::folderForPosition(AVCaptureDevicePosition position) {
    const auto cameras = DeviceFolder::home() / "Media" / "Camera";
    switch (position) {
        case AVCaptureDevicePosition::Front: return cameras / "front";
        case AVCaptureDevicePosition::Back: return cameras / "back";
        case AVCaptureDevicePosition::Unspecified: break;
    }
    return cameras;
}

std::vector<std::shared_ptr<AVCaptureDevice>> AVCaptureDevice::devicesWithMediaType(const std::string& mediaType) {
    std::vector<std::shared_ptr<AVCaptureDevice>> devices;
    if (mediaType != AVMediaTypeVideo) return devices;
    // The back camera comes first, so it is the first element whenever it exists.
    for (auto position : {AVCaptureDevicePosition::Back, AVCaptureDevicePosition::Front}) {
        if (auto device = deviceWithPosition(position)) devices.push_back(device);
    }
    return devices;
}

std::shared_ptr<AVCaptureDevice> AVCaptureDevice::deviceWithPosition(AVCaptureDevicePosition position) {
    if (position == AVCaptureDevicePosition::Unspecified) return nullptr;
    std::error_code ec;
    const auto folder = folderForPosition(position);
    // With the error code, a folder that cannot be examined means no camera instead of an
    // exception.
    if (!std::filesystem::is_directory(folder, ec)) return nullptr;
    return std::make_shared<AVCaptureDevice>(position, folder);
}

AVAuthorizationStatus AVCaptureDevice::authorizationStatusForMediaType(const std::string&) {
    auto settings = storedSettings();
    const auto status = settings["status"].integerOr(-1);
    // A status from 0 to 3 wins; otherwise the "authorized" flag decides. An empty file gives -1
    // and then the default true, so Authorized; a status of 7 with "authorized" false gives
    // Denied. The media type plays no part.
    if (status >= 0 && status <= 3) return static_cast<AVAuthorizationStatus>(status);
    return settings["authorized"].boolOr(true) ? AVAuthorizationStatus::Authorized : AVAuthorizationStatus::Denied;
}

bool AVCaptureDevice::isAuthorized() {
    return authorizationStatusForMediaType(AVMediaTypeVideo) == AVAuthorizationStatus::Authorized;
}

void AVCaptureDevice::requestAccessForMediaType(const std::string& mediaType, std::function<void(bool)> handler) {
    const auto status = authorizationStatusForMediaType(mediaType);
    bool granted = status == AVAuthorizationStatus::Authorized;
    // Only an undetermined status uses the stored answer. Saving the result means later requests
    // skip this branch and repeat the same outcome.
    if (status == AVAuthorizationStatus::NotDetermined) {
        // The user's answer to the prompt, kept as the new status.
        auto settings = storedSettings();
        granted = settings["answer"].boolOr(true);
        settings.set("status", static_cast<int64_t>(granted ? AVAuthorizationStatus::Authorized
                                                           : AVAuthorizationStatus::Denied));
        writeSettings(settings);
    }
    if (!handler) return;
    // The handler runs later on a global queue, not on the caller's thread, so it must not rely on
    // having run when this method returns.
    DispatchQueue::global(DispatchPriority::Default)->async([handler = std::move(handler), granted] { handler(granted); });
}

bool AVCaptureDevice::setAuthorized(bool authorized) {
    return setAuthorizationStatus(authorized ? AVAuthorizationStatus::Authorized : AVAuthorizationStatus::Denied);
}

bool AVCaptureDevice::setAuthorizationStatus(AVAuthorizationStatus status, bool answerToRequest) {
    auto settings = storedSettings();
    settings.set("status", static_cast<int64_t>(status));
    // Kept in step with the status, though readers use it only when no valid status is stored.
    settings.set("authorized", status == AVAuthorizationStatus::Authorized);
    settings.set("answer", answerToRequest);
    return writeSettings(settings);
}

bool AVCaptureDevice::setBackTorch(bool hasTorch) {
    auto settings = storedSettings();
    settings.set("backTorch", hasTorch);
    return writeSettings(settings);
}

bool AVCaptureDevice::hasTorch() const {
    if (position_ != AVCaptureDevicePosition::Back) return false;
    return storedSettings()["backTorch"].boolOr(true);
}

bool AVCaptureDevice::lockForConfiguration() {
    locked_ = true;
    return true;
}

void AVCaptureDevice::setFlashMode(AVCaptureFlashMode mode) {
    // Without a prior lockForConfiguration, or on a camera without flash, the call is silently
    // ignored. Accepted modes are also appended to the history, repeats included.
    if (!locked_ || !hasFlash()) return;
    flashMode_ = mode;
    flashModes_.push_back(mode);
}

void AVCaptureDevice::setTorchMode(AVCaptureTorchMode mode) {
    // The torch check reads the settings file again, so a change made by setBackTorch applies to
    // existing device objects too.
    if (!locked_ || !hasTorch()) return;
    torchMode_ = mode;
    torchModes_.push_back(mode);
}

}  // namespace platform
