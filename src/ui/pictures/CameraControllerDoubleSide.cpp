/*
 * Takes a still picture, shows it under a crop frame and hands the framed part to the delegate.
 * viewDidLoad() stacks the views and starts the session; captureNow() requests a picture, which
 * reaches pictureArrived() on the main queue and is turned and shown by setCapturedImage(). The
 * same three toolbar items serve the live and the review state, re-aimed by showLiveControls() and
 * showReviewControls(). Retake and camera switch both rebuild the session in initCamera(), where
 * isInitCameraFromSwitch_ decides whether the side changes.
 */
#include "ui/pictures/CameraControllerDoubleSide.h"

#include <cstdio>

#include "ui/pictures/CameraControllerDoubleSideDelegate.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "platform/media/AVCaptureDevice.h"
#include "platform/media/AVCaptureSession.h"
#include "platform/media/AVCaptureStillImageOutput.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIToolbar.h"
#include "store/ErrorManagement.h"
#include "ui/common/UIImage+Extras.h"

namespace kestrin {

using platform::CGRectMake;
using platform::UIBarButtonItem;
using platform::UIColor;
using platform::UIView;

namespace {


// Falls back to portrait when there is no application object, so callers need no test of their
// own.
platform::UIInterfaceOrientation statusBarOrientation() {
    auto application = platform::UIApplication::sharedApplication();
    return application ? application->statusBarOrientation() : platform::UIInterfaceOrientation::Portrait;
}

// The format must take exactly one string argument. Text beyond 159 characters is cut off, which
// is enough for a log line.
std::string formatted(const char* format, const char* operation) {
    char text[160];
    std::snprintf(text, sizeof text, format, operation);
    return text;
}

}  // namespace

// The bundled sound is preferred; without it the bare file name is tried. The sound belongs to
// this object, and the destructor disposes of it.
CameraControllerDoubleSide::CameraControllerDoubleSide() {
    if (auto sound = platform::NSBundle::mainBundle().pathForResource("tick", "aiff"))
        tickSound_ = platform::AudioServicesCreateSystemSoundID(*sound);
    else
        tickSound_ = platform::AudioServicesCreateSystemSoundID("tick.aiff");
}

CameraControllerDoubleSide::~CameraControllerDoubleSide() {
    // Without an output there is nothing to remove and nothing is logged, unlike in
    // removeCaptureObserver(). A failed removal is logged and the teardown goes on.
    if (stillImageOutput_ && !stillImageOutput_->removeObserver(this, platform::AVCaptureStillImageOutput::kCapturingStillImageKey))
        DDLogWarn("{}", formatted(kObserverFailureFormat, "dealloc"));
    if (session_) session_->stopRunning();
    platform::AudioServicesDisposeSystemSoundID(tickSound_);
}

platform::UIInterfaceOrientationMask CameraControllerDoubleSide::supportedInterfaceOrientations() {
    return platform::UIInterfaceOrientationMaskPortrait;
}

std::shared_ptr<platform::UIImage> CameraControllerDoubleSide::icon(const char* name) const {
    return platform::UIImage::imageNamed(std::string(name) + ".png");
}

// Can be called again and again for the same item: the first call builds the button, later ones
// find it as the custom view and change just its picture and label. A null name hides the button,
// which is how the review state empties the middle place.
void CameraControllerDoubleSide::setItemIcon(const std::shared_ptr<UIBarButtonItem>& item, const char* name,
                                             const char* label) {
    auto image = name ? icon(name) : nullptr;
    item->setImage(image);
    // The bar shows the picture through a button of its own, named for what it does.
    auto button = std::dynamic_pointer_cast<platform::UIButton>(item->customView());
    if (!button) {
        button = std::make_shared<platform::UIButton>();
        button->setFrame(CGRectMake(0, 0, kToolbarHeight, kToolbarHeight));
        // The item owns the button and the button owns this block, so a strong pointer back to the
        // item would keep both alive for good.
        std::weak_ptr<UIBarButtonItem> weakItem = item;
        button->addTarget(nullptr, "performAction", [weakItem](platform::UIControl&) {
            // Going through the item means the button follows whatever action setTargetAction()
            // gave it last, so switching between live and review does not touch the button's
            // target.
            if (auto i = weakItem.lock()) i->performAction();
        }, platform::UIControlEventTouchUpInside);
        item->setCustomView(button);
    }
    button->setImage(image, platform::UIControlStateNormal);
    button->setAccessibilityLabel(label ? std::optional<std::string>(label) : std::nullopt);
    button->setHidden(!image);
}

void CameraControllerDoubleSide::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    deviceLastKnownOrientation_ = statusBarOrientation();
    isUsingFlash_ = false;
    const auto bounds = view()->bounds();
    view()->setBackgroundColor(UIColor::blackColor());

    backView_ = std::make_shared<UIView>(bounds);
    backView_->setBackgroundColor(UIColor::blackColor());
    cameraView_ = std::make_shared<UIView>(bounds);
    cameraView_->setBackgroundColor(UIColor::colorWithWhite(0.15, 1));
    imageView_ = std::make_shared<platform::UIImageView>(bounds);
    imageView_->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    imageView_->setAlpha(0);
    // Centred in the area above the toolbar, not in the whole view. If the view were 320 by 568,
    // the toolbar 44 high and the frame 300 by 200, it would start at x = 10 and y = (568 - 44 -
    // 200) / 2 = 162.
    cropView_ = std::make_shared<UIView>(CGRectMake((bounds.size.width - kCropWidth) / 2,
                                                    (bounds.size.height - kToolbarHeight - kCropHeight) / 2,
                                                    kCropWidth, kCropHeight));
    cropView_->setBackgroundColor(UIColor::clearColor());
    cropView_->layer()->borderWidth = 1;
    cropView_->layer()->borderColor = UIColor::whiteColor();
    cropView_->layer()->masksToBounds = true;
    blurredView_ = std::make_shared<UIView>(bounds);
    blurredView_->setUserInteractionEnabled(false);
    flashView_ = std::make_shared<UIView>(bounds);
    flashView_->setBackgroundColor(UIColor::whiteColor());
    flashView_->setAlpha(0);
    flashView_->setUserInteractionEnabled(false);
    imageViewFinal_ = std::make_shared<platform::UIImageView>(cropView_->frame());
    imageViewFinal_->setHidden(true);

    std::weak_ptr<CameraControllerDoubleSide> weak = sharedAs<CameraControllerDoubleSide>();
    fullSizeCaptureButton_ = std::make_shared<platform::UIButton>();
    // Covers everything above the toolbar, so a tap on the preview takes a picture just as the
    // toolbar item does.
    fullSizeCaptureButton_->setFrame(CGRectMake(0, 0, bounds.size.width, bounds.size.height - kToolbarHeight));
    fullSizeCaptureButton_->addTarget(weak, "captureNow", [weak](platform::UIControl&) {
        if (auto me = weak.lock()) me->captureNow();
    }, platform::UIControlEventTouchUpInside);
    fullSizeCaptureButton_->setAccessibilityLabel(std::string("Capture"));

    toolbar_ = std::make_shared<platform::UIToolbar>(
        CGRectMake(0, bounds.size.height - kToolbarHeight, bounds.size.width, kToolbarHeight));
    flashButtonItem_ = std::make_shared<UIBarButtonItem>(icon("flashoff-icon"), platform::UIBarButtonItemStyle::Plain);
    switchButtonItem_ = std::make_shared<UIBarButtonItem>(icon("switchcamera-icon"), platform::UIBarButtonItemStyle::Plain);
    photoButtonItem_ = std::make_shared<UIBarButtonItem>(icon("takephoto-icon"), platform::UIBarButtonItemStyle::Plain);
    for (const auto& item : {flashButtonItem_, switchButtonItem_, photoButtonItem_}) item->width = kToolbarHeight;
    auto space = [] { return std::make_shared<UIBarButtonItem>(platform::UIBarButtonSystemItem::FlexibleSpace); };
    toolbar_->setItems({flashButtonItem_, space(), photoButtonItem_, space(), switchButtonItem_});

    // The order is back to front. The white flash view has to lie above the pictures, and the
    // capture button and the toolbar come last so that they receive the touches.
    for (const auto& v : std::initializer_list<std::shared_ptr<UIView>>{
             backView_, cameraView_, imageView_, blurredView_, cropView_, imageViewFinal_, flashView_,
             fullSizeCaptureButton_, toolbar_})
        view()->addSubview(v);
    // setCapturedImage() may give the image view another frame; retakeButtonPressed() restores
    // this one.
    imageViewFrame_ = imageView_->frame();
    // Must come before initCamera(): it gives the flash item its button, which setFlashEnabled()
    // then enables or disables along with the item.
    showLiveControls();

    initLayout();
    initCamera();
    setTitle(std::string("Take a Photo"));
    initBlurredView();
}

void CameraControllerDoubleSide::setFlashEnabled(bool enabled) {
    flashButtonItem_->setEnabled(enabled);
    // The button is what the user sees and touches, so changing the item alone would not be
    // enough.
    if (auto button = std::dynamic_pointer_cast<platform::UIButton>(flashButtonItem_->customView()))
        button->setEnabled(enabled);
}

void CameraControllerDoubleSide::initLayout() { cameraView_->setHidden(false); }

void CameraControllerDoubleSide::initBlurredView() {
    // The dimmed overlay, clear exactly over the crop frame: four panes around it.
    view()->layoutIfNeeded();
    // Loops over a copy, because removing a pane changes the list of subviews. Clearing the old
    // panes lets the method run again without darkening the overlay twice.
    for (const auto& pane : std::vector<std::shared_ptr<UIView>>(blurredView_->subviews())) pane->removeFromSuperview();
    const auto all = blurredView_->bounds();
    const auto crop = cropView_->convertRectToView(cropView_->bounds(), blurredView_.get());
    const double right = crop.origin.x + crop.size.width, bottom = crop.origin.y + crop.size.height;
    // The panes are top, bottom, left and right. In an overlay of 320 by 568 with the crop frame
    // at (10, 162) sized 300 by 200, right is 310 and bottom 362: the top pane is 162 high, the
    // bottom one 206, and the side panes are 10 wide and 200 high. The side panes stop at the
    // frame's height so that none overlap and look darker.
    for (const auto& rect : {CGRectMake(0, 0, all.size.width, crop.origin.y),
                             CGRectMake(0, bottom, all.size.width, all.size.height - bottom),
                             CGRectMake(0, crop.origin.y, crop.origin.x, crop.size.height),
                             CGRectMake(right, crop.origin.y, all.size.width - right, crop.size.height)}) {
        auto pane = std::make_shared<UIView>(rect);
        pane->setBackgroundColor(UIColor::colorWithWhite(0, 0.6));
        blurredView_->addSubview(pane);
    }
}

// A missing output counts as a failure as well, so the first initCamera() logs a warning and
// carries on.
void CameraControllerDoubleSide::removeCaptureObserver(const char* operation) {
    if (!stillImageOutput_ ||
        !stillImageOutput_->removeObserver(this, platform::AVCaptureStillImageOutput::kCapturingStillImageKey))
        DDLogWarn("{}", formatted(kObserverFailureFormat, operation));
}

void CameraControllerDoubleSide::initCamera() {
    using platform::AVCaptureDevicePosition;
    if (session_) session_->stopRunning();
    input_.reset();
    session_.reset();
    // Has to happen before stillImageOutput_ is replaced further down, while the old output can
    // still be reached.
    removeCaptureObserver("initCamera:");

    session_ = std::make_shared<platform::AVCaptureSession>();
    session_->setSessionPreset(platform::AVCaptureSessionPreset1280x720);
    // The camera wanted, by position: a switch changes sides, anything else keeps the side.
    const bool front = isInitCameraFromSwitch_ ? !isUsingFrontCam_ : isUsingFrontCam_;
    isUsingFrontCam_ = front;
    setFlashEnabled(!front);
    auto device = platform::AVCaptureDevice::deviceWithPosition(front ? AVCaptureDevicePosition::Front
                                                                      : AVCaptureDevicePosition::Back);
    // Whether the input fits depends on the preset, so smaller ones are tried in turn: 1280x720,
    // then 640x480, then low. The test that follows judges the last one set.
    if (device && !session_->canAddInput(device)) {
        session_->setSessionPreset(platform::AVCaptureSessionPreset640x480);
        if (!session_->canAddInput(device)) session_->setSessionPreset(platform::AVCaptureSessionPresetLow);
    }
    if (!device || !session_->canAddInput(device)) {
        DDLogError("ERROR: trying to open camera: {}", device ? "the camera cannot be used" : "no camera at that position");
        ErrorManagement::displayCriticalErrorMessage(std::string(kOpenError));
        // Reset on this way out too; otherwise the next retake would change sides and
        // capturingChanged() would stay silent.
        isInitCameraFromSwitch_ = false;
        return;
    }
    session_->addInput(device);
    input_ = device;

    stillImageOutput_ = std::make_shared<platform::AVCaptureStillImageOutput>();
    stillImageOutput_->setOutputSettings({{"AVVideoCodecKey", platform::AVVideoCodecJPEG}});
    session_->addOutput(stillImageOutput_);
    session_->startRunning();

    std::weak_ptr<CameraControllerDoubleSide> weak = sharedAs<CameraControllerDoubleSide>();
    // The observer is registered under this, which removeCaptureObserver() must pass again to
    // remove it. The reaction is moved to the main queue because it changes views, and it is
    // dropped if the controller has gone by then.
    stillImageOutput_->addObserver(this, platform::AVCaptureStillImageOutput::kCapturingStillImageKey,
                                   [weak](bool capturing) {
                                       platform::DispatchQueue::main()->async([weak, capturing] {
                                           if (auto me = weak.lock()) me->capturingChanged(capturing);
                                       });
                                   });
    isInitCameraFromSwitch_ = false;
}

// A shot reports true when it starts and false when it ends, which drives the two halves of the
// flash effect. Nothing is shown during a camera switch or while shouldCaptureSecondSide_ is set.
void CameraControllerDoubleSide::capturingChanged(bool capturing) {
    if (isInitCameraFromSwitch_ || shouldCaptureSecondSide_) return;
    if (capturing) bulbEffetStep1();
    else bulbEffetStep2();
}

void CameraControllerDoubleSide::bulbEffetStep1() {
    flashView_->setBackgroundColor(UIColor::whiteColor());
    flashView_->setAlpha(0);
    platform::AudioServicesPlaySystemSound(tickSound_);
    // The animation holds the views themselves, so it does not need the controller to stay alive.
    auto flash = flashView_;
    auto back = backView_;
    UIView::animateWithDuration(0.4, [flash, back] {
        flash->setAlpha(1);
        back->setAlpha(1);
    });
}

void CameraControllerDoubleSide::bulbEffetStep2() {
    // Hidden while the white still covers it, so that the live preview is gone when the flash
    // fades. If no picture comes, pictureArrived() shows it again.
    cameraView_->setHidden(true);
    auto flash = flashView_;
    UIView::animateWithDuration(0.4, [flash] { flash->setAlpha(0); });
}

void CameraControllerDoubleSide::captureNow() {
    // The button's interaction flag doubles as the sign of the live state. It is tested here
    // because the toolbar item calls this method without going through the button.
    if (!fullSizeCaptureButton_->isUserInteractionEnabled()) return;
    // Without an output or a video connection, for instance when no camera could be opened at the
    // start, a tap does nothing.
    if (!stillImageOutput_ || !stillImageOutput_->hasVideoConnection()) return;
    std::weak_ptr<CameraControllerDoubleSide> weak = sharedAs<CameraControllerDoubleSide>();
    // The answer comes later, so both blocks hold the controller weakly. The inner block is
    // mutable so that the picture's bytes can be moved on instead of copied.
    stillImageOutput_->captureStillImageAsynchronously(
        [weak](std::optional<platform::Bytes> jpeg, const platform::Error& error) {
            if (!jpeg) DDLogWarn("The still picture failed: {}", error.localizedDescription());
            platform::DispatchQueue::main()->async([weak, jpeg = std::move(jpeg)]() mutable {
                if (auto me = weak.lock()) me->pictureArrived(std::move(jpeg));
            });
        });
}

// Missing bytes and bytes that do not decode end the same way, with a null image. The review
// controls appear only once there is a picture to review.
void CameraControllerDoubleSide::pictureArrived(std::optional<platform::Bytes> jpeg) {
    auto image = jpeg ? platform::UIImage::imageWithData(*jpeg) : nullptr;
    if (!image) {
        // No picture: back to the live preview, every control as it was.
        cameraView_->setHidden(false);
        flashView_->setAlpha(0);
        backView_->setAlpha(1);
        return;
    }
    setCapturedImage(image);
    showReviewControls();
}

// Takes the numeric device orientation: 1 portrait, 2 upside down, 3 and 4 the landscapes.
// Portrait positions need a quarter turn whichever camera is used; the landscapes need none or a
// half turn, swapped between the cameras. So 3 gives Up for the back camera and Down for the front
// one. Other values give no orientation. sideways is written in every case and must not be null.
std::optional<platform::UIImageOrientation> CameraControllerDoubleSide::orientationForCapture(int orientation, bool front,
                                                                                            bool* sideways) {
    using platform::UIImageOrientation;
    *sideways = orientation == 3 || orientation == 4;
    switch (orientation) {
        case 1: return UIImageOrientation::Right;
        case 2: return UIImageOrientation::Left;
        case 3: return front ? UIImageOrientation::Down : UIImageOrientation::Up;
        case 4: return front ? UIImageOrientation::Up : UIImageOrientation::Down;
        default: return std::nullopt;
    }
}

void CameraControllerDoubleSide::setCapturedImage(const std::shared_ptr<platform::UIImage>& picture) {
    int orientation = 0;
    const auto device = platform::UIDevice::currentDevice()->orientation();
    // Relies on the four usable orientations being consecutive values. Lying flat or unknown says
    // nothing about how to turn the picture, so the status bar is asked instead.
    if (device >= platform::UIDeviceOrientation::Portrait && device <= platform::UIDeviceOrientation::LandscapeRight) {
        orientation = static_cast<int>(device);
    } else {
        deviceLastKnownOrientation_ = statusBarOrientation();
        // Interface orientations name the landscapes the other way round.
        switch (deviceLastKnownOrientation_) {
            case platform::UIInterfaceOrientation::LandscapeRight: orientation = 4; break;
            case platform::UIInterfaceOrientation::LandscapeLeft: orientation = 3; break;
            default: orientation = static_cast<int>(deviceLastKnownOrientation_);
        }
    }
    bool sideways = false;
    const auto imageOrientation = orientationForCapture(orientation, isUsingFrontCam_, &sideways);
    std::shared_ptr<platform::UIImage> shown;
    // The pixels are not redrawn; the new image just carries another orientation. Without an
    // orientation shown stays null, and the image view is emptied.
    if (imageOrientation && picture)
        shown = platform::UIImage::imageWithCGImage(picture->cgImage(), platform::UIScreen::mainScreen()->scale(),
                                                    *imageOrientation);
    imageView_->setImage(shown);
    // The frame and the shift set here also decide which part of the picture captureImage() cuts
    // out, so changing these numbers changes the result and not just the display.
    if (view()->frame().size.height > 500 && !shouldScale_) imageView_->setFrame(CGRectMake(0, -26, 320, 509));
    if (sideways) imageView_->setTransform(platform::CGAffineTransformMakeTranslation(3, 15));
    else if (platform::UIDevice::currentDevice()->userInterfaceIdiom() == platform::UIUserInterfaceIdiom::Pad)
        imageView_->setTransform(platform::CGAffineTransformMakeTranslation(0, 30));
    cameraView_->setHidden(true);
    auto back = backView_;
    auto image = imageView_;
    UIView::animateWithDuration(0.2, [back, image] {
        back->setAlpha(0);
        image->setAlpha(1);
    });
}

void CameraControllerDoubleSide::showLiveControls() {
    std::weak_ptr<CameraControllerDoubleSide> weak = sharedAs<CameraControllerDoubleSide>();
    flashButtonItem_->setTargetAction(weak, "flashButtonPressed:", [weak](UIBarButtonItem&) {
        if (auto me = weak.lock()) me->flashButtonPressed();
    });
    // The picture follows the flags, so the chosen mode shows again after a retake: both set gives
    // auto, isUsingFlash_ alone gives on, otherwise off.
    setItemIcon(flashButtonItem_,
                isUsingFlash_ && flashAutoMode_ ? "flashauto-icon" : isUsingFlash_ ? "flashon-icon" : "flashoff-icon",
                "Flash");
    setItemIcon(switchButtonItem_, "switchcamera-icon", "Switch Camera");
    switchButtonItem_->setTargetAction(weak, "switchCameraButtonPressed:", [weak](UIBarButtonItem&) {
        if (auto me = weak.lock()) me->switchCameraButtonPressed();
    });
    setItemIcon(photoButtonItem_, "takephoto-icon", "Take Photo");
    photoButtonItem_->setTargetAction(weak, "captureNow", [weak](UIBarButtonItem&) {
        if (auto me = weak.lock()) me->captureNow();
    });
}

void CameraControllerDoubleSide::showReviewControls() {
    std::weak_ptr<CameraControllerDoubleSide> weak = sharedAs<CameraControllerDoubleSide>();
    // Keeps captureNow() from replacing the picture under review; retakeButtonPressed() lifts
    // this.
    fullSizeCaptureButton_->setUserInteractionEnabled(false);
    setItemIcon(switchButtonItem_, "ok-icon", "Use");
    switchButtonItem_->setTargetAction(weak, "useButtonPressed:", [weak](UIBarButtonItem&) {
        if (auto me = weak.lock()) me->useButtonPressed();
    });
    setItemIcon(photoButtonItem_, nullptr, nullptr);
    // The middle item is hidden in review, and clearing its action makes sure it cannot start a
    // capture.
    photoButtonItem_->setTargetAction(std::weak_ptr<void>(), "", {});
    setItemIcon(flashButtonItem_, "close-icon", "Retake");
    flashButtonItem_->setTargetAction(weak, "retakeButtonPressed:", [weak](UIBarButtonItem&) {
        if (auto me = weak.lock()) me->retakeButtonPressed();
    });
    // The flash item now means retake, so it has to work with the front camera too, for which
    // initCamera() had disabled it.
    setFlashEnabled(true);
    setTitle(std::string("Move and Scale"));
}

void CameraControllerDoubleSide::retakeButtonPressed() {
    // The transform is reset before the frame, because in UIKit a view's frame is not reliable
    // while a transform is in force.
    imageView_->setTransform(platform::CGAffineTransformIdentity);
    imageView_->setFrame(imageViewFrame_);
    imageView_->setAlpha(0);
    cameraView_->setHidden(false);
    // Starts a new session on the same side, since the switch flag is not set, and observes its
    // new output.
    initCamera();
    fullSizeCaptureButton_->setUserInteractionEnabled(true);
    showLiveControls();
    if (isUsingFrontCam_) setFlashEnabled(false);
    setTitle(platform::NSLocalizedString("Take Picture"));
}

std::shared_ptr<platform::UIImage> CameraControllerDoubleSide::captureImage() {
    // The picture as laid out under the frame: the image view moves into the
    // frame (keeping its frame values) and the frame is drawn.
    imageView_->removeFromSuperview();
    // The frame's layer masks to its bounds, so what lies outside it is cut off in the drawing.
    // The image view is not moved back afterwards.
    cropView_->addSubview(imageView_);
    return Extras::captureView(cropView_);
}

void CameraControllerDoubleSide::useButtonPressed() {
    imageViewFinal_->setHidden(true);
    imageViewFinal_->setImage(captureImage());
    removeCaptureObserver("useButtonPressed:");
    // The result is stored in imageViewFinal_ first, and the delegate gets that same image.
    // Without a delegate it just stays there.
    if (auto delegate = delegate_.lock()) delegate->CameraControllerDoubleSideChoosenImage(*this, imageViewFinal_->image());
}

// Steps from off to on to auto and back to off, kept as two flags: (false, false), (true, false),
// (true, true). The flags are set before turnFlashOn() because it reads flashAutoMode_ to choose
// the mode. Without a torch on the back camera a press changes nothing.
void CameraControllerDoubleSide::flashButtonPressed() {
    auto back = platform::AVCaptureDevice::deviceWithPosition(platform::AVCaptureDevicePosition::Back);
    if (!back || !back->hasTorch()) return;
    if (!isUsingFlash_) {
        setItemIcon(flashButtonItem_, "flashon-icon", "Flash");
        isUsingFlash_ = true;
        flashAutoMode_ = false;
        turnFlashOn();
    } else if (!flashAutoMode_) {
        setItemIcon(flashButtonItem_, "flashauto-icon", "Flash");
        flashAutoMode_ = true;
        turnFlashOn();
    } else {
        setItemIcon(flashButtonItem_, "flashoff-icon", "Flash");
        isUsingFlash_ = false;
        flashAutoMode_ = false;
        turnFlashOff();
    }
}

void CameraControllerDoubleSide::turnFlashOn() {
    // The back camera alone has the flash; keep the same device for every press.
    if (!flashDevice_) flashDevice_ = platform::AVCaptureDevice::deviceWithPosition(platform::AVCaptureDevicePosition::Back);
    // The mode may be set only while the device is locked for configuration, so a refused lock
    // ends the method. A successful one is released straight after the change.
    if (!flashDevice_ || !flashDevice_->lockForConfiguration()) return;
    flashDevice_->setFlashMode(flashAutoMode_ ? platform::AVCaptureFlashMode::Auto : platform::AVCaptureFlashMode::On);
    flashDevice_->unlockForConfiguration();
}

void CameraControllerDoubleSide::turnFlashOff() {
    // flashDevice_ is filled by turnFlashOn(); while it is null, this object has set no mode that
    // would need undoing.
    if (!flashDevice_ || !flashDevice_->lockForConfiguration()) return;
    flashDevice_->setFlashMode(platform::AVCaptureFlashMode::Off);
    flashDevice_->unlockForConfiguration();
}

void CameraControllerDoubleSide::switchCameraButtonPressed() {
    std::weak_ptr<CameraControllerDoubleSide> weak = sharedAs<CameraControllerDoubleSide>();
    // Set before the transition starts, because initCamera() runs inside it and reads the flag to
    // pick the other side. It clears the flag itself, whether or not the camera opens.
    isInitCameraFromSwitch_ = true;
    UIView::transitionWithView(cameraView_, 0.25, platform::UIViewAnimationOptionTransitionFlipFromLeft, [weak] {
        if (auto me = weak.lock()) me->initCamera();
    });
}

}  // namespace kestrin
