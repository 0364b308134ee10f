/*
 * Photographs one or two sides of a card and hands the cut-out pictures to a weakly held delegate.
 * A capture runs from captureNow through captureFinished to setCapturedImage, which swaps the live
 * camera for an editing layout where the picture can be moved under a fixed card frame. Accepting
 * it cuts out the framed part; the first side is then reviewed and the user asked about the other
 * side, which either ends the job or returns to the camera with firstImage_ kept. The same screen
 * therefore switches repeatedly between two layouts through setLayoutEditMode. The
 * toolBarButtonDisable_ flag guards the actions while a capture or a hand-over is under way, and
 * views change on the main queue only.
 */
#include "ui/viewer/CameraController.h"

#include <algorithm>

#include "common/DeviceUtil.h"
#include "items/TextFormat.h"
#include "ui/viewer/CameraControllerDelegate.h"
#include "ui/viewer/TouchImageView.h"
#include "ui/viewer/VideoPreview.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "platform/media/AVCaptureDevice.h"
#include "platform/media/AVCaptureSession.h"
#include "platform/media/AVCaptureStillImageOutput.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "ui/common/DeviceRotation.h"
#include "ui/common/UIImage+Extras.h"

namespace kestrin {

using platform::CGRect;
using platform::CGRectMake;
using platform::UIColor;
using platform::UIView;

namespace {

// The first preset tried; initCamera steps down from it when the camera input does not fit.
constexpr const char* kPreset1920x1080 = "AVCaptureSessionPreset1920x1080";
constexpr double kCardBorder = 2;
// Shared by the frame outline and the reviewed card, so both show the same rounded corners.
constexpr double kCardCornerRadius = 12;

// Half of the spare space goes on each side. A 300 by 200 card in bounds of 400 by 800 at the
// origin lands at x = (400 - 300) / 2 = 50 and y = (800 - 200) / 2 = 300.
CGRect centred(const CGRect& bounds, platform::CGSize size) {
    return CGRectMake(bounds.origin.x + (bounds.size.width - size.width) / 2,
                      bounds.origin.y + (bounds.size.height - size.height) / 2, size.width, size.height);
}

}  // namespace

// The sound is loaded once here and played at the start of each capture. If the bundle has no such
// file, the bare file name is tried instead.
CameraController::CameraController() {
    if (auto sound = platform::NSBundle::mainBundle().pathForResource("tick", "aiff"))
        tickSound_ = platform::AudioServicesCreateSystemSoundID(*sound);
    else
        tickSound_ = platform::AudioServicesCreateSystemSoundID("tick.aiff");
}

// The output exists only once initCamera has run, so a screen whose view never loaded has no
// observer to remove. `this` is the same token that was passed to addObserver.
CameraController::~CameraController() {
    if (stillImageOutput_)
        stillImageOutput_->removeObserver(this, platform::AVCaptureStillImageOutput::kCapturingStillImageKey);
    if (session_) session_->stopRunning();
    platform::AudioServicesDisposeSystemSoundID(tickSound_);
}

// The single source of the card's size: the frame, the crop area and the clear gap in the dimming
// are all built from it, so they stay aligned.
platform::CGSize CameraController::cardSize() { return EncFileManagement::expectedSizeForDocType(kCardFileType); }

// Gives the camera preview an orientation from 1 to 4. The device's own reading wins; when it is
// outside that range, as when the phone lies flat (5 or 6), the status bar's is used, and upright
// (1) is the last resort. Device 3 gives 4; device 5 with status bar 4 gives 3; device 0 with
// status bar 0 gives 1.
int CameraController::reversedDeviceOrientation(int device, int statusBar) {
    // The two landscape values trade places; 1 and 2 pass through unchanged.
    auto reversed = [](int o) { return o == 3 ? 4 : o == 4 ? 3 : o; };
    if (device >= 1 && device <= 4) return reversed(device);
    if (statusBar >= 1 && statusBar <= 4) return reversed(statusBar);
    return 1;
}

// Picks the flag that makes the sensor's pixels appear upright. The back camera's pixels are
// upright when the device is in landscape 3, hence Up there, while a portrait device (1) needs a
// quarter turn, hence Right. Values outside 1 to 4 give no answer, and the caller must choose a
// default.
std::optional<platform::UIImageOrientation> CameraController::orientationForDeviceOrientation(int orientation) {
    using platform::UIImageOrientation;
    switch (orientation) {
        case 1: return UIImageOrientation::Right;
        case 2: return UIImageOrientation::Left;
        case 3: return UIImageOrientation::Up;
        case 4: return UIImageOrientation::Down;
        default: return std::nullopt;
    }
}

// All four orientations are allowed here, which is why goBackToPreviousView has to turn some
// phones back to portrait before leaving.
platform::UIInterfaceOrientationMask CameraController::supportedInterfaceOrientations() {
    return platform::UIInterfaceOrientationMaskPortrait | platform::UIInterfaceOrientationMaskPortraitUpsideDown |
           platform::UIInterfaceOrientationMaskLandscapeLeft | platform::UIInterfaceOrientationMaskLandscapeRight;
}

// Builds the layers from back to front: live camera, editing area, crop area, dimming, then the
// two frame views. The order matters, because the dimming and the outline must lie over the
// picture being edited. Needs the root view's final bounds for centring the card.
void CameraController::buildViews() {
    auto root = view();
    const CGRect bounds = root->bounds();
    const auto card = cardSize();
    const CGRect cardFrame = centred(bounds, card);
    cameraView_ = std::make_shared<VideoPreview>();
    cameraView_->setFrame(bounds);
    cameraView_->setBackgroundColor(UIColor::blackColor());
    cameraView_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                     platform::UIViewAutoresizingFlexibleHeight);
    editingView_ = std::make_shared<UIView>(bounds);
    editingView_->setClipsToBounds(true);
    // Clips to the card frame and stays hidden except while cutOutCard draws it.
    cropView_ = std::make_shared<UIView>(cardFrame);
    cropView_->setClipsToBounds(true);
    cropView_->setHidden(true);
    // An invisible twin of the outline. It is the reference for the capture button's frame, the
    // crop area's centre and the place of the reviewed card.
    cameraMaskView2_ = std::make_shared<UIView>(cardFrame);
    cameraMaskView2_->setUserInteractionEnabled(false);
    cameraMaskView_ = std::make_shared<platform::UIImageView>(cardFrame);
    cameraMaskView_->setUserInteractionEnabled(false);
    cameraMaskView_->layer()->borderWidth = kCardBorder;
    cameraMaskView_->layer()->borderColor = UIColor::whiteColor();
    cameraMaskView_->layer()->cornerRadius = kCardCornerRadius;
    // The surround is dimmed; the card frame stays clear.
    blurredView_ = std::make_shared<UIView>(bounds);
    // The overlays let touches through; otherwise the picture below them could not be dragged or
    // zoomed.
    blurredView_->setUserInteractionEnabled(false);
    // Four panes tile the area around the card without overlapping, so no corner is dimmed twice.
    // With bounds of 400 by 800 and a card of 300 by 200 at (50, 300), right is 350 and bottom is
    // 500: the top and bottom panes are 400 by 300, the side panes 50 by 200.
    const double right = cardFrame.origin.x + card.width, bottom = cardFrame.origin.y + card.height;
    for (const CGRect& pane : {CGRectMake(0, 0, bounds.size.width, cardFrame.origin.y),
                               CGRectMake(0, bottom, bounds.size.width, bounds.size.height - bottom),
                               CGRectMake(0, cardFrame.origin.y, cardFrame.origin.x, card.height),
                               CGRectMake(right, cardFrame.origin.y, bounds.size.width - right, card.height)}) {
        auto dim = std::make_shared<UIView>(pane);
        dim->setBackgroundColor(UIColor{0, 0, 0, 0.6});
        blurredView_->addSubview(dim);
    }
    for (const auto& v : std::initializer_list<std::shared_ptr<UIView>>{cameraView_, editingView_, cropView_,
                                                                       blurredView_, cameraMaskView2_,
                                                                       cameraMaskView_})
        root->addSubview(v);
}

// The views must exist before setLayoutEditMode touches them, and the camera starts last, when the
// preview it configures is in place.
void CameraController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    buildViews();
    deviceLastKnownOrientation_ = static_cast<int>(platform::UIDevice::currentDevice()->orientation());
    view()->setBackgroundColor(UIColor::blackColor());
    // Runs before the capture button is made, which is why setLayoutEditMode tests that button for
    // null.
    setLayoutEditMode(false);
    cameraMaskView_->setAlpha(0);
    std::weak_ptr<CameraController> weak = sharedAs<CameraController>();
    // Makes the card area itself a shutter, doing the same as the bar button. It is added last and
    // so lies above the overlays.
    captureFullScreenButton_ = std::make_shared<platform::UIButton>();
    captureFullScreenButton_->setFrame(cameraMaskView2_->frame());
    captureFullScreenButton_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                                  platform::UIViewAutoresizingFlexibleHeight);
    captureFullScreenButton_->setAccessibilityLabel(std::string("Capture"));
    captureFullScreenButton_->addTarget(
        weak, "captureNow", [weak](platform::UIControl&) {
            if (auto me = weak.lock()) me->captureNow();
        },
        platform::UIControlEventTouchUpInside);
    view()->addSubview(captureFullScreenButton_);
    auto mask = cameraMaskView_;
    UIView::animateWithDuration(0.3, [mask] { mask->setAlpha(1); });
    initCamera();
}

void CameraController::viewWillAppear(bool animated) {
    platform::UIViewController::viewWillAppear(animated);
    view()->layoutIfNeeded();
}

void CameraController::viewDidAppear(bool animated) {
    platform::UIViewController::viewDidAppear(animated);
    // initCamera set this while the view was loading; the device may have turned before the screen
    // appeared.
    cameraView_->setDeviceOrientation(reversedDeviceOrientation(
        static_cast<int>(platform::UIDevice::currentDevice()->orientation()),
        static_cast<int>(platform::UIApplication::sharedApplication()->statusBarOrientation())));
}

// Sets up the session, its input and its JPEG output, then watches the output's capturing state to
// drive the flash. Without a back camera the error is logged and the rest of the set-up still
// runs, with no input attached.
void CameraController::initCamera() {
    session_ = std::make_shared<platform::AVCaptureSession>();
    session_->setSessionPreset(kPreset1920x1080);
    auto device = platform::AVCaptureDevice::deviceWithPosition(platform::AVCaptureDevicePosition::Back);
    if (!device) DDLogError("ERROR: trying to open camera: {}", "no back camera");
    // Whether an input fits depends on the session's preset, so the presets go down from 1920x1080
    // to 1280x720 to low until the camera is accepted.
    if (device && !session_->canAddInput(device)) {
        session_->setSessionPreset(platform::AVCaptureSessionPreset1280x720);
        if (!session_->canAddInput(device)) session_->setSessionPreset(platform::AVCaptureSessionPresetLow);
    }
    // Asked again because even the lowest preset may be refused; adding an input that does not fit
    // is an error in the capture framework.
    if (device && session_->canAddInput(device)) session_->addInput(device);
    cameraView_->setDeviceOrientation(reversedDeviceOrientation(
        static_cast<int>(platform::UIDevice::currentDevice()->orientation()),
        static_cast<int>(platform::UIApplication::sharedApplication()->statusBarOrientation())));
    stillImageOutput_ = std::make_shared<platform::AVCaptureStillImageOutput>();
    stillImageOutput_->setOutputSettings({{"AVVideoCodecKey", platform::AVVideoCodecJPEG}});
    session_->addOutput(stillImageOutput_);
    session_->startRunning();
    // Weak, so that the observer does not keep the screen alive; the destructor, which removes the
    // observer, could otherwise be held off.
    std::weak_ptr<CameraController> weak = sharedAs<CameraController>();
    // The capture framework calls from its own thread: the views change on the main queue.
    stillImageOutput_->addObserver(this, platform::AVCaptureStillImageOutput::kCapturingStillImageKey,
                                   [weak](bool capturing) {
                                       platform::DispatchQueue::main()->async([weak, capturing] {
                                           if (auto me = weak.lock()) me->capturingChanged(capturing);
                                       });
                                   });
}

// Plays the shutter effect. On start, a white view is put behind the live picture and faded in
// while the card outline fades out; at the end, hiding the live picture uncovers the white, which
// then fades away.
void CameraController::capturingChanged(bool capturing) {
    if (capturing) {
        flashView_ = std::make_shared<UIView>(cameraView_->frame());
        flashView_->setBackgroundColor(UIColor::whiteColor());
        flashView_->setAlpha(0);
        // Index 0 is the very back, so the white stays covered by the live picture until that is
        // hidden.
        view()->insertSubviewAtIndex(flashView_, 0);
        platform::AudioServicesPlaySystemSound(tickSound_);
        auto flash = flashView_;
        auto mask = cameraMaskView_;
        UIView::animateWithDuration(0.4, [flash, mask] {
            flash->setAlpha(1);
            mask->setAlpha(0);
        });
        return;
    }
    // Undone by setLayoutEditMode(false) when returning to the camera, or by captureFinished after
    // a failure.
    cameraView_->setHidden(true);
    // An end without a preceding start has no flash to fade.
    if (!flashView_) return;
    auto flash = flashView_;
    // The member is released before the animation so that a new capture can set its own flash; the
    // closures keep the old view until it is removed.
    flashView_.reset();
    UIView::animateWithDuration(0.4, [flash] { flash->setAlpha(0); }, [flash](bool) { flash->removeFromSuperview(); });
}

// Switches between the camera layout and the editing layout: visibility, title and both bar
// buttons. It also puts the actions back in use, so each path that ends in a layout switch lifts
// the lock set by captureNow or usePhotoPressed.
void CameraController::setLayoutEditMode(bool edit) {
    editMode_ = edit;
    editingView_->setHidden(!edit);
    if (captureFullScreenButton_) captureFullScreenButton_->setHidden(edit);
    cameraView_->setHidden(edit);
    cameraMaskView2_->setHidden(edit);
    setEnableToolBarButton(true);
    // The screen owns its navigation item and thereby these buttons; strong references in their
    // handlers would form a cycle.
    std::weak_ptr<CameraController> weak = sharedAs<CameraController>();
    auto item = navigationItem();
    if (edit) {
        setTitle(platform::NSLocalizedString(kEditTitle));
        auto done = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Done);
        done->setTargetAction(weak, "usePhotoPressed", [weak](platform::UIBarButtonItem&) {
            if (auto me = weak.lock()) me->usePhotoPressed();
        });
        auto again = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString(kRetake),
                                                                 platform::UIBarButtonItemStyle::Plain);
        again->setTargetAction(weak, "retake", [weak](platform::UIBarButtonItem&) {
            if (auto me = weak.lock()) me->retake();
        });
        item->setRightBarButtonItem(done);
        item->setLeftBarButtonItem(again);
        return;
    }
    setTitle(platform::NSLocalizedString(kCameraTitle));
    // The shutter's picture when the app has one, else its name.
    auto shutterImage = platform::UIImage::imageNamed("takephoto-icon");
    auto shutter = shutterImage ? std::make_shared<platform::UIBarButtonItem>(shutterImage,
                                                                              platform::UIBarButtonItemStyle::Plain)
                                : std::make_shared<platform::UIBarButtonItem>(
                                      platform::NSLocalizedString("Take Photo"), platform::UIBarButtonItemStyle::Plain);
    shutter->accessibilityLabel = std::string("Take Photo");
    shutter->setTargetAction(weak, "captureNow", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->captureNow();
    });
    auto cancel = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Cancel);
    cancel->setTargetAction(weak, "goBackToPreviousView", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->goBackToPreviousView();
    });
    item->setRightBarButtonItem(shutter);
    item->setLeftBarButtonItem(cancel);
}

// Starts one capture at a time. The lock taken here is lifted by captureFinished, through the
// switch to editing on success or directly on failure.
void CameraController::captureNow() {
    platform::assertMainQueue();
    if (toolBarButtonDisable_) return;
    setEnableToolBarButton(false);
    std::weak_ptr<CameraController> weak = sharedAs<CameraController>();
    stillImageOutput_->captureStillImageAsynchronously(
        [weak](std::optional<platform::Bytes> jpeg, const platform::Error& error) {
            // The completion may arrive on another thread, so the result moves to the main queue
            // before any view is touched. If the screen has gone by then, the picture is dropped.
            platform::DispatchQueue::main()->async([weak, jpeg = std::move(jpeg), error]() mutable {
                if (auto me = weak.lock()) me->captureFinished(std::move(jpeg), error);
            });
        });
}

void CameraController::captureFinished(std::optional<platform::Bytes> jpeg, const platform::Error& error) {
    // Null in two cases, told apart in the log below: no data came at all, or the data could not
    // be decoded as an image.
    auto picture = jpeg ? platform::UIImage::imageWithData(*jpeg) : nullptr;
    if (picture) {
        setCapturedImage(picture);
        return;
    }
    if (jpeg)
        DDLogError("{}", kNullSampleLog);
    else
        DDLogError("{}", TextFormat::fillFormat(kCaptureFailedLog, {error.localizedDescription()}));
    ErrorManagement::displayCriticalError(error, kCaptureErrorContext);
    // The live picture comes back and every action works again: a failed
    // capture must not leave Cancel as the only way out.
    cameraView_->setHidden(false);
    // The shutter effect faded the outline out, so it has to be restored along with the live
    // picture.
    cameraMaskView_->setAlpha(1);
    setEnableToolBarButton(true);
}

// Puts a fresh capture under the card frame for moving and zooming, then fades in the editing
// layout.
void CameraController::setCapturedImage(const std::shared_ptr<platform::UIImage>& picture) {
    if (imageView_) imageView_->removeFromSuperview();
    const CGRect editing = editingView_->bounds();
    imageView_ = std::make_shared<TouchImageView>(editing);
    imageView_->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    imageView_->setCropReferenceView(cropView_);
    imageView_->setEditingReferenceView(editingView_);
    int orientation = static_cast<int>(platform::UIDevice::currentDevice()->orientation());
    // Face up, face down and unknown say nothing about how the picture should be turned, so the
    // status bar's orientation stands in and is remembered.
    if (orientation < 1 || orientation > 4) {
        deviceLastKnownOrientation_ =
            static_cast<int>(platform::UIApplication::sharedApplication()->statusBarOrientation());
        orientation = deviceLastKnownOrientation_;
    }
    // A new picture of the pixels: the capture's own orientation flag is dropped.
    imageView_->setImage(platform::UIImage::imageWithCGImage(
        picture->cgImage(), platform::UIScreen::mainScreen()->scale(),
        orientationForDeviceOrientation(orientation).value_or(platform::UIImageOrientation::Right)));
    // Crop area and outline share one centre, so what the user sees inside the outline is what
    // cutOutCard draws.
    const auto maskCentre = cameraMaskView2_->center();
    cropView_->setCenter(maskCentre);
    cameraMaskView_->setCenter(maskCentre);
    editingView_->insertSubviewAtIndex(imageView_, 0);
    // Unhides the editing area, so its alpha is set to 0 straight afterwards for the fade-in to
    // have something to do.
    setLayoutEditMode(true);
    editingView_->setAlpha(0);
    cameraMaskView_->setAlpha(0);
    auto editingView = editingView_;
    auto mask = cameraMaskView_;
    UIView::animateWithDuration(0.2, [editingView, mask] {
        editingView->setAlpha(1);
        mask->setAlpha(1);
    });
}

// Must run with the picture still in the editing area. Afterwards the picture belongs to the
// hidden crop area, so a caller that stays on this screen has to discard it, as
// backToCameraForBack does.
std::shared_ptr<platform::UIImage> CameraController::cutOutCard() {
    // The picture keeps its size and transform and moves into the card frame,
    // centred as it was over the frame; the frame is drawn at the screen scale.
    const auto frameInEditing = cropView_->frame();
    // Read before the move, while it is still in the editing area's coordinates. With the frame at
    // (50, 300), a picture centred at (200, 400) goes to (150, 100) inside the crop area and so
    // keeps its place relative to the card.
    const auto centre = imageView_->center();
    imageView_->removeFromSuperview();
    cropView_->addSubview(imageView_);
    imageView_->setCenter({centre.x - frameInEditing.origin.x, centre.y - frameInEditing.origin.y});
    // Shown just for the drawing and hidden again in the same call.
    cropView_->setHidden(false);
    auto card = Extras::captureView(cropView_);
    cropView_->setHidden(true);
    return card;
}

// Accepts the edited picture. With a first side already kept, this one is the second and both go
// to the delegate; otherwise it is the first and goes to review. The lock stays on after the
// hand-over, so a second tap cannot deliver the pictures twice.
void CameraController::usePhotoPressed() {
    if (toolBarButtonDisable_ || !imageView_) return;
    setEnableToolBarButton(false);
    auto card = cutOutCard();
    if (firstImage_) {
        if (auto d = delegate_.lock()) d->CameraControllerDidTakePicture(*this, firstImage_, card, true);
        return;
    }
    reviewFront(card);
}

// Shows the cut-out card on black exactly where the frame was, then asks whether there is another
// side. "No" delivers this card alone, with a null second picture and false; "Yes" keeps it in
// firstImage_ and reopens the camera.
void CameraController::reviewFront(const std::shared_ptr<platform::UIImage>& card) {
    if (blackViewForReviewMode_) blackViewForReviewMode_->removeFromSuperview();
    blackViewForReviewMode_ = std::make_shared<UIView>(editingView_->frame());
    blackViewForReviewMode_->setBackgroundColor(UIColor::blackColor());
    blackViewForReviewMode_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                                 platform::UIViewAutoresizingFlexibleHeight);
    cardViewForReview_ = std::make_shared<platform::UIImageView>(cameraMaskView2_->frame());
    cardViewForReview_->setImage(card);
    cardViewForReview_->layer()->cornerRadius = kCardCornerRadius;
    cardViewForReview_->layer()->masksToBounds = true;
    blackViewForReviewMode_->addSubview(cardViewForReview_);
    blackViewForReviewMode_->setAlpha(0);
    view()->addSubview(blackViewForReviewMode_);
    std::weak_ptr<CameraController> weak = sharedAs<CameraController>();
    auto black = blackViewForReviewMode_;
    // The question waits for the fade to finish. The closures hold the card strongly, as it is not
    // stored in a member until "Yes" is chosen, but the screen weakly.
    UIView::animateWithDuration(0.1, [black] { black->setAlpha(1); }, [weak, card](bool) {
        auto me = weak.lock();
        if (!me) return;
        auto prompt = platform::UIAlertController::alertControllerWithTitle(
            std::nullopt, platform::NSLocalizedString(kOtherSidePrompt), platform::UIAlertControllerStyle::Alert);
        prompt->addAction(platform::UIAlertAction::actionWithTitle(
            platform::NSLocalizedString("No"), platform::UIAlertActionStyle::Cancel,
            [weak, card](platform::UIAlertAction&) {
                auto me = weak.lock();
                if (!me) return;
                if (auto d = me->delegate_.lock()) d->CameraControllerDidTakePicture(*me, card, nullptr, false);
            }));
        prompt->addAction(platform::UIAlertAction::actionWithTitle(
            platform::NSLocalizedString("Yes"), platform::UIAlertActionStyle::Default,
            [weak, card](platform::UIAlertAction&) {
                auto me = weak.lock();
                if (!me) return;
                me->firstImage_ = card;
                me->backToCameraForBack();
            }));
        me->presentViewController(prompt, true);
    });
}

// Returns to the camera for the second side. The camera layout is restored first, underneath the
// black review view; then the card flips over to blank and the black fades to uncover the live
// picture.
void CameraController::backToCameraForBack() {
    if (imageView_) imageView_->removeFromSuperview();
    imageView_.reset();
    setLayoutEditMode(false);
    cameraMaskView_->setAlpha(1);
    // Starts invisible so that it can fade in together with the black fading out.
    cameraMaskView2_->setAlpha(0);
    auto black = blackViewForReviewMode_;
    auto card = cardViewForReview_;
    auto maskArea = cameraMaskView2_;
    UIView::transitionWithView(
        card, 0.3, platform::UIViewAnimationOptionTransitionFlipFromLeft, [card] { card->setImage(nullptr); },
        [black, maskArea](bool) {
            UIView::animateWithDuration(0.3, [black, maskArea] {
                black->setAlpha(0);
                maskArea->setAlpha(1);
            });
        });
}

// Discards the current picture and returns to the camera. firstImage_ is left alone, so retaking
// the second side does not lose the first.
void CameraController::retake() {
    if (toolBarButtonDisable_) return;
    if (imageView_) imageView_->removeFromSuperview();
    imageView_.reset();
    setLayoutEditMode(false);
    cameraMaskView_->setAlpha(1);
}

// Leaves without telling the delegate. Does nothing while a capture or hand-over is pending. The
// turn to portrait comes before the dismissal, so the screen below reappears in an orientation it
// supports.
void CameraController::goBackToPreviousView() {
    if (toolBarButtonDisable_) return;
    // The screens below the camera are portrait-only on a phone, except on the
    // large phones, which turn like a tablet.
    if (DeviceUtil::isCurrentDeviceiPhone() && !DeviceUtil::isCurrentDeviceiPhone6Plus())
        DeviceRotation::rotateDeviceToInterfaceOrientation(platform::UIInterfaceOrientation::Portrait);
    dismissViewControllerAnimated(true);
}

// Unlike goBackToPreviousView, this only tells the delegate and leaves closing the screen to it;
// with no delegate nothing happens.
void CameraController::cancelButtonPressed() {
    if (toolBarButtonDisable_) return;
    if (auto d = delegate_.lock()) d->CameraControllerDidFinishWithCamera(*this);
}

}  // namespace kestrin
