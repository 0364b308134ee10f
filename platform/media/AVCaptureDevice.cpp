#include "platform/media/AVCaptureDevice.h"

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"

namespace platform {
namespace {

std::filesystem::path permissionFile() { return DeviceFolder::home() / "camera.plist"; }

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
    for (auto position : {AVCaptureDevicePosition::Back, AVCaptureDevicePosition::Front}) {
        std::error_code ec;
        const auto folder = folderForPosition(position);
        if (std::filesystem::is_directory(folder, ec)) devices.push_back(std::make_shared<AVCaptureDevice>(position, folder));
    }
    return devices;
}

bool AVCaptureDevice::isAuthorized() {
    auto stored = PropertyList::readFile(permissionFile());
    if (!stored || !stored->dictionary()) return true;
    return (*stored)["authorized"].boolOr(true);
}

bool AVCaptureDevice::setAuthorized(bool authorized) {
    Value v;
    v.set("authorized", authorized);
    return PropertyList::writeFile(v, permissionFile(), PropertyList::Format::XML);
}

}  // namespace platform
