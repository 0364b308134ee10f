#pragma once

#include <memory>
#include <optional>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/UIGeometry.h"
#include "platform/graphics/UIImage.h"
#include "platform/media/AudioServices.h"
#include "platform/uikit/UIInterfaceOrientation.h"
#include "platform/uikit/UIViewController.h"
#include "store/ZMFileType.h"

namespace platform {
class AVCaptureSession;
class AVCaptureStillImageOutput;
class UIAlertController;
class UIButton;
class UIImageView;
class UIView;
}  // namespace platform

namespace kestrin {

class CameraControllerDelegate;
class TouchImageView;
class VideoPreview;

// The card camera: the live picture under a card-shaped mask, a still
// picture moved and scaled under the mask ("Move and Scale") and cut out at
// the card's size, then "Capture the other side?" for the back. The front,
// and the back when there is one, go to the delegate, which dismisses the
// camera. Permission is asked by the presenter. A capture that fails is
// reported and every action works again. Capture callbacks are brought to
// the main queue; everything else runs there.
class CameraController : public platform::UIViewController {
public:
    static constexpr const char* kNibName = "IphoneCameraController";
    static constexpr int kCardFileType = FileTypePreviewFileDocument;
    static constexpr const char* kCameraTitle = "Take Picture";
    static constexpr const char* kEditTitle = "Move and Scale";
    static constexpr const char* kOtherSidePrompt = "Capture the other side?";
    static constexpr const char* kRetake = "Retake";
    static constexpr const char* kCaptureErrorContext = "Scan card";
    static constexpr const char* kCaptureFailedLog = "Issue creating scan card: %@";
    static constexpr const char* kNullSampleLog = "NULL IMAGE SAMPLE BUFFER";

    CameraController();
    ~CameraController() override;

    void setDelegate(const std::weak_ptr<CameraControllerDelegate>& d) { delegate_ = d; }

    // The card's size in points on this device class.
    static platform::CGSize cardSize();
    // Device orientation 1, 2, 3, 4 -> 1, 2, 4, 3; else the status bar's through the same table; else 1.
    static int reversedDeviceOrientation(int deviceOrientation, int statusBarOrientation);
    // The picture orientation of a captured still for a device orientation
    // (1 -> right, 2 -> left, 3 -> up, 4 -> down); none outside 1 to 4.
    static std::optional<platform::UIImageOrientation> orientationForDeviceOrientation(int deviceOrientation);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotate() override { return true; }
    platform::UIInterfaceOrientationMask supportedInterfaceOrientations() override;

    // ---- Actions ----
    void captureNow();
    void usePhotoPressed();
    void retake();
    void goBackToPreviousView();
    void cancelButtonPressed();
    // Enables or disables capture, Done, Retake and cancel.
    void setEnableToolBarButton(bool enable) { toolBarButtonDisable_ = !enable; }

    // ---- State (tests and the screen) ----
    bool toolBarButtonDisable() const { return toolBarButtonDisable_; }
    bool isEditMode() const { return editMode_; }
    const std::shared_ptr<platform::UIImage>& firstImage() const { return firstImage_; }
    const std::shared_ptr<TouchImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<VideoPreview>& cameraView() const { return cameraView_; }
    const std::shared_ptr<platform::UIView>& cropView() const { return cropView_; }
    const std::shared_ptr<platform::UIView>& editingView() const { return editingView_; }
    const std::shared_ptr<platform::UIImageView>& cameraMaskView() const { return cameraMaskView_; }
    const std::shared_ptr<platform::UIView>& cameraMaskView2() const { return cameraMaskView2_; }
    const std::shared_ptr<platform::UIView>& blackViewForReviewMode() const { return blackViewForReviewMode_; }
    const std::shared_ptr<platform::UIButton>& captureFullScreenButton() const { return captureFullScreenButton_; }
    const std::shared_ptr<platform::AVCaptureSession>& session() const { return session_; }
    platform::SystemSoundID tickSound() const { return tickSound_; }

    // Enters edit mode with a captured picture (oriented by the device).
    void setCapturedImage(const std::shared_ptr<platform::UIImage>& picture);

private:
    void buildViews();
    void initCamera();
    void setLayoutEditMode(bool edit);
    void capturingChanged(bool capturing);
    void captureFinished(std::optional<platform::Bytes> jpeg, const platform::Error& error);
    void reviewFront(const std::shared_ptr<platform::UIImage>& card);
    void backToCameraForBack();
    std::shared_ptr<platform::UIImage> cutOutCard();

    std::weak_ptr<CameraControllerDelegate> delegate_;
    bool toolBarButtonDisable_ = false;
    bool editMode_ = false;
    platform::SystemSoundID tickSound_ = 0;
    int deviceLastKnownOrientation_ = 1;
    std::shared_ptr<platform::AVCaptureSession> session_;
    std::shared_ptr<platform::AVCaptureStillImageOutput> stillImageOutput_;
    std::shared_ptr<platform::UIImage> firstImage_;
    std::shared_ptr<TouchImageView> imageView_;
    std::shared_ptr<VideoPreview> cameraView_;
    std::shared_ptr<platform::UIImageView> cameraMaskView_;
    std::shared_ptr<platform::UIView> cameraMaskView2_, editingView_, cropView_, blurredView_, flashView_;
    std::shared_ptr<platform::UIButton> captureFullScreenButton_;
    std::shared_ptr<platform::UIView> blackViewForReviewMode_;
    std::shared_ptr<platform::UIImageView> cardViewForReview_;
};

}  // namespace kestrin
