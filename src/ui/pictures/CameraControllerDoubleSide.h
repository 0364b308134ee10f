#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Bytes.h"
#include "platform/graphics/UIGeometry.h"
#include "platform/graphics/UIImage.h"
#include "platform/media/AudioServices.h"
#include "platform/uikit/UIInterfaceOrientation.h"
#include "platform/uikit/UIViewController.h"

namespace platform {
class AVCaptureDevice;
class AVCaptureSession;
class AVCaptureStillImageOutput;
class UIBarButtonItem;
class UIButton;
class UIImage;
class UIImageView;
class UIToolbar;
class UIView;
}  // namespace platform

namespace kestrin {

class CameraControllerDoubleSideDelegate;

// The picker's camera: a live preview behind a dimmed overlay with a clear
// crop frame, one still picture with a shutter sound and a white flash, the
// picture for review ("Move and Scale"), retake, and on use the content of
// the frame handed to the delegate. The flash control cycles off, on and
// automatic on the back camera; the switch control changes between the back
// and front cameras, chosen by position. A capture that fails keeps the
// preview live and the controls enabled. Portrait only; main thread only.
class CameraControllerDoubleSide : public platform::UIViewController {
public:
    static constexpr const char* kNibName = "CameraControllerDoubleSide";
    static constexpr const char* kObserverFailureFormat = "Trying to remove observer to many times %s";
    static constexpr const char* kOpenError = "An error occurred trying to open the camera.";
    static constexpr double kCropWidth = 300;
    static constexpr double kCropHeight = 208;
    static constexpr double kToolbarHeight = 44;

    CameraControllerDoubleSide();
    ~CameraControllerDoubleSide() override;

    void setDelegate(const std::weak_ptr<CameraControllerDoubleSideDelegate>& d) { delegate_ = d; }

    void viewDidLoad() override;
    platform::UIInterfaceOrientationMask supportedInterfaceOrientations() override;

    // ---- Actions ----
    void captureNow();
    void flashButtonPressed();
    void switchCameraButtonPressed();
    void retakeButtonPressed();
    void useButtonPressed();

    // ---- Views and state (read by tests and the screen) ----
    const std::shared_ptr<platform::UIView>& cameraView() const { return cameraView_; }
    const std::shared_ptr<platform::UIImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<platform::UIImageView>& imageViewFinal() const { return imageViewFinal_; }
    const std::shared_ptr<platform::UIView>& cropView() const { return cropView_; }
    const std::shared_ptr<platform::UIView>& blurredView() const { return blurredView_; }
    const std::shared_ptr<platform::UIView>& flashView() const { return flashView_; }
    const std::shared_ptr<platform::UIView>& backView() const { return backView_; }
    const std::shared_ptr<platform::UIButton>& fullSizeCaptureButton() const { return fullSizeCaptureButton_; }
    const std::shared_ptr<platform::UIBarButtonItem>& flashButtonItem() const { return flashButtonItem_; }
    const std::shared_ptr<platform::UIBarButtonItem>& switchButtonItem() const { return switchButtonItem_; }
    const std::shared_ptr<platform::UIBarButtonItem>& photoButtonItem() const { return photoButtonItem_; }
    const std::shared_ptr<platform::AVCaptureSession>& session() const { return session_; }
    const std::shared_ptr<platform::AVCaptureDevice>& input() const { return input_; }
    const std::shared_ptr<platform::AVCaptureDevice>& flashDevice() const { return flashDevice_; }
    bool isUsingFrontCam() const { return isUsingFrontCam_; }
    bool isUsingFlash() const { return isUsingFlash_; }
    bool flashAutoMode() const { return flashAutoMode_; }
    platform::SystemSoundID tickSound() const { return tickSound_; }
    platform::CGRect imageViewFrame() const { return imageViewFrame_; }

    // Shows a captured picture for review (the orientation table, the review layout).
    void setCapturedImage(const std::shared_ptr<platform::UIImage>& image);
    // The image orientation for a device orientation (1 to 4), or none.
    static std::optional<platform::UIImageOrientation> orientationForCapture(int deviceOrientation, bool frontCamera,
                                                                             bool* sideways);

private:
    void initLayout();
    void initBlurredView();
    void initCamera();
    void removeCaptureObserver(const char* operation);
    void capturingChanged(bool capturing);
    void bulbEffetStep1();
    void bulbEffetStep2();
    void pictureArrived(std::optional<platform::Bytes> jpeg);
    void showLiveControls();
    void showReviewControls();
    void turnFlashOn();
    void turnFlashOff();
    std::shared_ptr<platform::UIImage> captureImage();
    std::shared_ptr<platform::UIImage> icon(const char* name) const;
    // The item's picture (none hides it) and the name its button answers to.
    void setFlashEnabled(bool enabled);
    void setItemIcon(const std::shared_ptr<platform::UIBarButtonItem>& item, const char* name, const char* label);

    std::weak_ptr<CameraControllerDoubleSideDelegate> delegate_;
    std::shared_ptr<platform::AVCaptureSession> session_;
    std::shared_ptr<platform::AVCaptureDevice> input_;
    std::shared_ptr<platform::AVCaptureStillImageOutput> stillImageOutput_;
    std::shared_ptr<platform::AVCaptureDevice> flashDevice_;
    platform::SystemSoundID tickSound_ = 0;
    bool isUsingFrontCam_ = false;
    bool isInitCameraFromSwitch_ = false;
    bool isUsingFlash_ = false;
    bool flashAutoMode_ = false;
    bool shouldCaptureSecondSide_ = false;
    bool shouldScale_ = false;
    platform::UIInterfaceOrientation deviceLastKnownOrientation_ = platform::UIInterfaceOrientation::Portrait;
    platform::CGRect imageViewFrame_{};

    std::shared_ptr<platform::UIView> cameraView_, cropView_, blurredView_, flashView_, backView_;
    std::shared_ptr<platform::UIImageView> imageView_, imageViewFinal_;
    std::shared_ptr<platform::UIButton> fullSizeCaptureButton_;
    std::shared_ptr<platform::UIToolbar> toolbar_;
    std::shared_ptr<platform::UIBarButtonItem> flashButtonItem_, switchButtonItem_, photoButtonItem_;
};

}  // namespace kestrin
