#pragma once

#include <memory>

namespace platform {
class UIImage;
}

namespace kestrin {

class CameraController;

// What the card camera hands back. The camera never closes itself: the
// delegate dismisses it after either call.
class CameraControllerDelegate {
public:
    virtual ~CameraControllerDelegate() = default;
    // One side gives (front, null, NO); two sides give (front, back, YES).
    // Both pictures have the card size in points at the screen scale.
    virtual void CameraControllerDidTakePicture(CameraController& camera, const std::shared_ptr<platform::UIImage>& front,
                                                const std::shared_ptr<platform::UIImage>& back,
                                                bool isPhotoTwoSides) = 0;
    // The user cancelled.
    virtual void CameraControllerDidFinishWithCamera(CameraController& camera) = 0;
};

}  // namespace kestrin
