// The picker camera and the camera permission, over the simulated cameras.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/AVCaptureDevice+CameraAuthorization.h"
#include "ui/pictures/CameraControllerDoubleSide.h"
#include "ui/pictures/CameraControllerDoubleSideDelegate.h"
#include "platform/dispatch/Settling.h"
#include "platform/graphics/UIImage.h"
#include "platform/media/AVCaptureSession.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScreen.h"
#include "store/ErrorManagement.h"
#include "tests/support/SettleUntil.h"
#include "tests/ui/pictures/PicturesFixture.h"

namespace kestrin::test {
namespace {

using platform::AVCaptureDevice;
using platform::AVCaptureDevicePosition;
using platform::AVCaptureFlashMode;

// Keeps the images handed over, in order, so that a test can count them and look at their size.
class ChosenImage : public CameraControllerDoubleSideDelegate {
public:
    void CameraControllerDoubleSideChoosenImage(CameraControllerDoubleSide&,
                                                const std::shared_ptr<platform::UIImage>& image) override {
        images.push_back(image);
    }
    std::vector<std::shared_ptr<platform::UIImage>> images;
};

class CameraControllerDoubleSideTest : public PicturesTest {
protected:
    // Each side gets its own picture, the back one twice as wide and high. Tests take a camera or
    // its picture away by deleting from these folders.
    void SetUp() override {
        PicturesTest::SetUp();
        putCameraPicture(AVCaptureDevicePosition::Back, "1.jpg", twoColourJPEG(640, 480));
        putCameraPicture(AVCaptureDevicePosition::Front, "1.jpg", twoColourJPEG(320, 240));
    }
    // Called by the tests that need a camera on screen; the permission and orientation tests do
    // without it.
    void open() {
        camera = std::make_shared<CameraControllerDoubleSide>();
        delegate = std::make_shared<ChosenImage>();
        camera->setDelegate(delegate);
        showInNavigation(camera);
    }
    // Taps the capture control and waits for the picture (or its failure).
    void capture() {
        camera->captureNow();
        // The capture control is switched off once the picture is there, which ends the wait
        // early. The result of the wait is not checked, so the caller's expectations have to show
        // whether the capture worked.
        settleUntil([&] { return !camera->fullSizeCaptureButton()->isUserInteractionEnabled(); }, 3);
        settle(1);
    }
    // An item without an image gives an empty name, so an icon check on it fails instead of
    // crashing.
    static std::string iconOf(const std::shared_ptr<platform::UIBarButtonItem>& item) {
        return item->image() ? item->image()->name() : std::string();
    }

    std::shared_ptr<CameraControllerDoubleSide> camera;
    std::shared_ptr<ChosenImage> delegate;
};

TEST_F(CameraControllerDoubleSideTest, PermissionIsGrantedAtOnceAskedOrRefused) {
    struct Case {
        const char* name;
        platform::AVAuthorizationStatus status;
        bool answer;
        bool before;  // the completion ran before the call returned
        bool granted;
    };
    const Case cases[] = {
        {"allowed", platform::AVAuthorizationStatus::Authorized, true, true, true},
        {"asked, yes", platform::AVAuthorizationStatus::NotDetermined, true, false, true},
        {"asked, no", platform::AVAuthorizationStatus::NotDetermined, false, false, false},
        {"denied earlier", platform::AVAuthorizationStatus::Denied, true, false, false},
        {"restricted", platform::AVAuthorizationStatus::Restricted, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(AVCaptureDevice::setAuthorizationStatus(c.status, c.answer));
        // Stays empty until the completion runs, which keeps "not answered yet" apart from
        // "answered no".
        std::optional<bool> granted;
        CameraAuthorization::manageCameraAuthorizationStatus([&](bool yes) { granted = yes; });
        // Read before anything settles: only the authorized status answers inside the call. Denied
        // and restricted answer later too, just as a question does.
        EXPECT_EQ(granted.has_value(), c.before);
        ASSERT_TRUE(settleUntil([&] { return granted.has_value(); }));
        EXPECT_EQ(*granted, c.granted);
    }
}

TEST_F(CameraControllerDoubleSideTest, TheFlashCyclesOffOnAutoOnTheBackCameraOnly) {
    open();
    EXPECT_EQ(camera->title(), "Take a Photo");
    EXPECT_EQ(camera->input()->position(), AVCaptureDevicePosition::Back);
    EXPECT_EQ(iconOf(camera->flashButtonItem()), "flashoff-icon.png");
    // Three taps close the circle, starting from off: on, auto and off again.
    const char* icons[] = {"flashon-icon.png", "flashauto-icon.png", "flashoff-icon.png"};
    for (const char* icon : icons) {
        camera->flashButtonItem()->performAction();
        EXPECT_EQ(iconOf(camera->flashButtonItem()), icon);
    }
    ASSERT_TRUE(camera->flashDevice());
    EXPECT_EQ(camera->flashDevice()->position(), AVCaptureDevicePosition::Back);
    // Exactly three modes: opening the camera records none, and each tap sets the device as well
    // as the icon.
    EXPECT_EQ(camera->flashDevice()->recordedFlashModes(),
              (std::vector<AVCaptureFlashMode>{AVCaptureFlashMode::On, AVCaptureFlashMode::Auto, AVCaptureFlashMode::Off}));

    // The icon is at off here, so a press that still worked would turn it to flashon.
    ASSERT_TRUE(AVCaptureDevice::setBackTorch(false));
    camera->flashButtonPressed();
    EXPECT_EQ(iconOf(camera->flashButtonItem()), "flashoff-icon.png") << "no torch: nothing happens";
}

TEST_F(CameraControllerDoubleSideTest, TheSwitchChangesSidesByPositionAndTheFrontCameraHasNoFlash) {
    open();
    struct Step {
        AVCaptureDevicePosition position;
        bool flashEnabled;
    };
    // The camera opens on the back side, so the three switches give front, back, front. Ending on
    // the front matters: the switch after the loop then has to look for the back camera.
    const Step steps[] = {{AVCaptureDevicePosition::Front, false}, {AVCaptureDevicePosition::Back, true},
                          {AVCaptureDevicePosition::Front, false}};
    for (const auto& step : steps) {
        camera->switchButtonItem()->performAction();
        settle(1);
        ASSERT_TRUE(camera->input());
        EXPECT_EQ(camera->input()->position(), step.position);
        EXPECT_EQ(camera->isUsingFrontCam(), step.position == AVCaptureDevicePosition::Front);
        EXPECT_EQ(camera->flashButtonItem()->isEnabled(), step.flashEnabled);
    }
    std::filesystem::remove_all(AVCaptureDevice::folderForPosition(AVCaptureDevicePosition::Back));
    // Cleared so that the report found below comes from this switch alone.
    ErrorManagement::clearRecordedReports();
    camera->switchCameraButtonPressed();
    settle(1);
    EXPECT_FALSE(camera->input()) << "no back camera: no preview";
    ASSERT_FALSE(ErrorManagement::recordedReports().empty());
    EXPECT_EQ(ErrorManagement::recordedReports().back().message, CameraControllerDoubleSide::kOpenError);
}

TEST_F(CameraControllerDoubleSideTest, ReviewThenUseHandsOverWhatLiesInsideTheCropFrame) {
    open();
    capture();
    EXPECT_EQ(camera->title(), "Move and Scale");
    EXPECT_EQ(platform::AudioServicesRecorder::playedSoundNames(), (std::vector<std::string>{"tick"}));
    EXPECT_TRUE(camera->cameraView()->isHidden());
    EXPECT_EQ(camera->imageView()->alpha(), 1);
    // During review the bar items change their task: the switch item now accepts the picture and
    // the flash item goes back to the camera.
    EXPECT_EQ(iconOf(camera->switchButtonItem()), "ok-icon.png");
    EXPECT_EQ(iconOf(camera->flashButtonItem()), "close-icon.png");
    EXPECT_FALSE(camera->photoButtonItem()->image());
    EXPECT_EQ(camera->imageView()->frame(), platform::CGRectMake(0, -26, 320, 509)) << "a view taller than 500 points";
    photograph("camera-review.png");

    // Called directly, so the refusal must come from the controller itself and not from a button
    // that takes no taps.
    camera->captureNow();
    settle(1);
    EXPECT_EQ(platform::AudioServicesRecorder::playedSoundNames().size(), 1u) << "no second capture during review";

    camera->switchButtonItem()->performAction();
    ASSERT_EQ(delegate->images.size(), 1u);
    const auto& result = delegate->images.front();
    ASSERT_TRUE(result);
    const double scale = platform::UIScreen::mainScreen()->scale();
    // Size is in points and the scale is the screen's, so the picture has size times scale pixels
    // in each direction; at scale 2 a frame 300 points wide gives 600 pixels.
    EXPECT_EQ(result->size(), camera->cropView()->bounds().size) << "the frame, at screen resolution";
    EXPECT_EQ(result->scale(), scale);
}

TEST_F(CameraControllerDoubleSideTest, RetakeRestoresTheLayoutBeforeTheSessionRestarts) {
    open();
    // Taken before the capture, as review gives the image view another frame.
    const auto nibFrame = camera->imageViewFrame();
    capture();
    camera->flashButtonItem()->performAction();  // "close-icon": retake
    EXPECT_EQ(camera->imageView()->frame(), nibFrame);
    EXPECT_EQ(camera->imageView()->transform(), platform::CGAffineTransformIdentity);
    EXPECT_EQ(camera->imageView()->alpha(), 0);
    EXPECT_FALSE(camera->cameraView()->isHidden());
    EXPECT_TRUE(camera->fullSizeCaptureButton()->isUserInteractionEnabled());
    EXPECT_TRUE(camera->session()->isRunning());
    EXPECT_EQ(iconOf(camera->flashButtonItem()), "flashoff-icon.png");
    EXPECT_EQ(iconOf(camera->switchButtonItem()), "switchcamera-icon.png");
    EXPECT_EQ(iconOf(camera->photoButtonItem()), "takephoto-icon.png");
    // A retake sets a title of its own; a freshly opened camera shows "Take a Photo".
    EXPECT_EQ(camera->title(), "Take Picture");
}

TEST_F(CameraControllerDoubleSideTest, ACaptureErrorKeepsThePreviewLiveAndTheControlsEnabled) {
    open();
    // Deleted after opening, so the preview is already running and only the capture fails.
    std::filesystem::remove(AVCaptureDevice::folderForPosition(AVCaptureDevicePosition::Back) / "1.jpg");
    // The capture helper is not used: it waits for the control to be switched off, which must not
    // happen here.
    camera->captureNow();
    EXPECT_TRUE(settleUntil(platform::Settling::isSettled));
    settle(1);
    EXPECT_FALSE(camera->cameraView()->isHidden());
    EXPECT_TRUE(camera->fullSizeCaptureButton()->isUserInteractionEnabled());
    EXPECT_TRUE(camera->flashButtonItem()->isEnabled());
    EXPECT_EQ(iconOf(camera->photoButtonItem()), "takephoto-icon.png");
    EXPECT_EQ(camera->title(), "Take a Photo");
    EXPECT_TRUE(delegate->images.empty());
}

TEST_F(CameraControllerDoubleSideTest, OrientationsFollowTheTable) {
    using platform::UIImageOrientation;
    struct Case {
        int orientation;
        // No value means that the number has no orientation, as with 5. The two sides differ only
        // for the sideways numbers: 3 gives Up on the back and Down on the front, 4 the reverse.
        std::optional<UIImageOrientation> back, front;
        bool sideways;
    };
    const Case cases[] = {
        {1, UIImageOrientation::Right, UIImageOrientation::Right, false},
        {2, UIImageOrientation::Left, UIImageOrientation::Left, false},
        {3, UIImageOrientation::Up, UIImageOrientation::Down, true},
        {4, UIImageOrientation::Down, UIImageOrientation::Up, true},
        {5, std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        bool sideways = false;
        EXPECT_EQ(CameraControllerDoubleSide::orientationForCapture(c.orientation, false, &sideways), c.back) << c.orientation;
        // Checked after the back camera's call, before the front camera's call may write the flag
        // again.
        EXPECT_EQ(sideways, c.sideways);
        EXPECT_EQ(CameraControllerDoubleSide::orientationForCapture(c.orientation, true, &sideways), c.front);
    }
}

}  // namespace
}  // namespace kestrin::test
