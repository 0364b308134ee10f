#pragma once

#include <memory>

namespace platform {
class UIImage;
}  // namespace platform

namespace kestrin {

class CameraControllerDoubleSide;

// Receives the picture of the picker camera: the content of its crop frame.
class CameraControllerDoubleSideDelegate {
public:
    virtual ~CameraControllerDoubleSideDelegate() = default;
    virtual void CameraControllerDoubleSideChoosenImage(CameraControllerDoubleSide& camera,
                                                        const std::shared_ptr<platform::UIImage>& image) = 0;
};

}  // namespace kestrin
