// The cameras of the simulated device: chosen by position, their pictures in
// name order, the capture observed, the flash and torch recorded, the
// permission and the answer to a request, and the app's sounds by name.
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/ImageEncoder.h"
#include "platform/media/AVCaptureDevice.h"
#include "platform/media/AVCaptureSession.h"
#include "platform/media/AVCaptureStillImageOutput.h"
#include "platform/media/AudioServices.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using namespace platform;

// The width serves as the picture's identity: JPEG may alter the colours but keeps the size. With
// a scale of 1.0 the width in points is also the width in pixels. A failed encoding gives empty
// bytes.
Bytes jpegOfWidth(double width) {
    auto context = CGContext::createImageContext({width, 10}, true, 1.0);
    context->setFillColor(UIColor::redColor());
    context->fillRect(CGRectMake(0, 0, width, 10));
    return ImageEncoder::jpeg(*context->makeImage(), 0.9).value_or(Bytes{});
}

class CameraStandInTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        prepareMainQueue();
        // The place in each camera's sequence of pictures is static. Without the reset, a test's
        // first capture could start in the middle of the folder, where an earlier test stopped.
        AVCaptureStillImageOutput::resetPictureSequences();
    }
    void TearDown() override {
        // Runs before TestDevice::TearDown(), in the reverse order of SetUp, so the queue is
        // cleaned up while the device still exists.
        cleanUpMainQueue();
        TestDevice::TearDown();
    }
    // Creating the folder is also what makes the camera exist, so a test has to call this before
    // it asks for the device. A failed ASSERT leaves only this helper, and the test goes on.
    static void putPicture(AVCaptureDevicePosition position, const std::string& name, double width) {
        const auto folder = AVCaptureDevice::folderForPosition(position);
        fs::create_directories(folder);
        ASSERT_TRUE(NSFileManager::writeAtomically(folder / name, jpegOfWidth(width)));
    }
    // Takes one picture; its width, or 0 for an error.
    static int capture(const std::shared_ptr<AVCaptureStillImageOutput>& output) {
        // Three states in one number: -1 while waiting, 0 for an error, and above that the width.
        // It is atomic so that the handler may run on another thread than the one waiting.
        std::atomic<int> width{-1};
        output->captureStillImageAsynchronously([&](std::optional<Bytes> jpeg, const Error&) {
            // Data that cannot be decoded ends up as 0, just like a capture that returned an
            // error.
            auto image = jpeg ? ImageDecoder::decode(*jpeg) : nullptr;
            width = image ? int(image->width()) : 0;
        });
        // The handler writes to a local variable by reference, so the method has to wait for it
        // before returning.
        EXPECT_TRUE(settleUntil([&] { return width >= 0; }));
        return width;
    }
};

TEST_F(CameraStandInTest, CamerasAreFoundByPositionAndTakeTheirPicturesInNameOrder) {
    EXPECT_FALSE(AVCaptureDevice::deviceWithPosition(AVCaptureDevicePosition::Back)) << "no folder, no camera";
    // b.jpg is written first on purpose: an order by creation would give 20 before 10.
    putPicture(AVCaptureDevicePosition::Back, "b.jpg", 20);
    putPicture(AVCaptureDevicePosition::Back, "a.jpg", 10);
    putPicture(AVCaptureDevicePosition::Front, "only.jpg", 30);
    auto back = AVCaptureDevice::deviceWithPosition(AVCaptureDevicePosition::Back);
    auto front = AVCaptureDevice::deviceWithPosition(AVCaptureDevicePosition::Front);
    ASSERT_TRUE(back && front);
    EXPECT_EQ(back->position(), AVCaptureDevicePosition::Back);
    EXPECT_EQ(front->position(), AVCaptureDevicePosition::Front);
    // Both cameras exist by now, and still an unspecified position does not fall back to one of
    // them.
    EXPECT_FALSE(AVCaptureDevice::deviceWithPosition(AVCaptureDevicePosition::Unspecified));

    AVCaptureSession session;
    auto output = std::make_shared<AVCaptureStillImageOutput>();
    session.addInput(back);
    session.addOutput(output);
    EXPECT_EQ(capture(output), 10) << "a.jpg first";
    EXPECT_EQ(capture(output), 20);
    EXPECT_EQ(capture(output), 10) << "then the first again";

    session.addInput(front);
    // The back camera was not taken out of the session. Its next picture would be 20 wide, so 30
    // shows that the camera added last supplies the picture.
    EXPECT_EQ(capture(output), 30);
    // Only the picture goes, not the folder, and the session keeps its camera. The capture still
    // calls its handler, with an error.
    fs::remove(AVCaptureDevice::folderForPosition(AVCaptureDevicePosition::Front) / "only.jpg");
    EXPECT_EQ(capture(output), 0) << "an empty folder fails the capture";
}

TEST_F(CameraStandInTest, TheCaptureIsObservableWhileItRuns) {
    putPicture(AVCaptureDevicePosition::Back, "a.jpg", 10);
    AVCaptureSession session;
    auto output = std::make_shared<AVCaptureStillImageOutput>();
    session.addInput(AVCaptureDevice::deviceWithPosition(AVCaptureDevicePosition::Back));
    session.addOutput(output);
    // The observer may be called on another thread than the one that reads the list.
    std::mutex m;
    std::vector<bool> seen;
    // Only the address of this variable matters: together with the key it identifies the observer
    // when it is removed.
    int owner = 0;
    output->addObserver(&owner, AVCaptureStillImageOutput::kCapturingStillImageKey, [&](bool capturing) {
        std::lock_guard lock(m);
        seen.push_back(capturing);
    });
    EXPECT_EQ(capture(output), 10);
    {
        std::lock_guard lock(m);
        // capture() returns once the handler has set the width, so both changes must have been
        // reported by then. A NO sent after the handler could be missing here.
        EXPECT_EQ(seen, (std::vector<bool>{true, false})) << "YES as it starts, NO before the picture is handed over";
    }
    EXPECT_TRUE(output->removeObserver(&owner, AVCaptureStillImageOutput::kCapturingStillImageKey));
    EXPECT_FALSE(output->removeObserver(&owner, AVCaptureStillImageOutput::kCapturingStillImageKey))
        << "a second removal is refused, as the platform raises";
}

TEST_F(CameraStandInTest, FlashTorchAndPresetsAreRecorded) {
    putPicture(AVCaptureDevicePosition::Back, "a.jpg", 10);
    putPicture(AVCaptureDevicePosition::Front, "a.jpg", 10);
    auto back = AVCaptureDevice::deviceWithPosition(AVCaptureDevicePosition::Back);
    auto front = AVCaptureDevice::deviceWithPosition(AVCaptureDevicePosition::Front);
    EXPECT_TRUE(back->hasTorch());
    EXPECT_FALSE(front->hasTorch());

    back->setFlashMode(AVCaptureFlashMode::On);
    // This first On must not turn up later either: the list checked after the unlock holds two
    // entries, not three.
    EXPECT_TRUE(back->recordedFlashModes().empty()) << "ignored without a configuration lock";
    ASSERT_TRUE(back->lockForConfiguration());
    back->setFlashMode(AVCaptureFlashMode::On);
    back->setFlashMode(AVCaptureFlashMode::Auto);
    back->setTorchMode(AVCaptureTorchMode::On);
    back->unlockForConfiguration();
    // The settings are kept in the order they were made, so the list shows each step and not just
    // the final mode.
    EXPECT_EQ(back->recordedFlashModes(), (std::vector<AVCaptureFlashMode>{AVCaptureFlashMode::On, AVCaptureFlashMode::Auto}));
    EXPECT_EQ(back->recordedTorchModes(), (std::vector<AVCaptureTorchMode>{AVCaptureTorchMode::On}));
    // The lock is taken here so that an empty list can only come from the missing flash and not
    // from a missing lock.
    front->lockForConfiguration();
    front->setFlashMode(AVCaptureFlashMode::On);
    EXPECT_TRUE(front->recordedFlashModes().empty()) << "the front camera has no flash";

    ASSERT_TRUE(AVCaptureDevice::setBackTorch(false));
    // The device is fetched anew, so the check covers what a camera looked up after the change
    // reports.
    EXPECT_FALSE(AVCaptureDevice::deviceWithPosition(AVCaptureDevicePosition::Back)->hasTorch());

    AVCaptureSession session;
    session.setSessionPreset(AVCaptureSessionPreset1280x720);
    session.setSessionPreset(AVCaptureSessionPresetLow);
    // The session has no camera at this point; presets are recorded all the same, in order.
    EXPECT_EQ(session.recordedPresets(),
              (std::vector<std::string>{AVCaptureSessionPreset1280x720, AVCaptureSessionPresetLow}));
}

TEST_F(CameraStandInTest, PermissionAndTheAnswerToARequestComeFromTheDeviceSettings) {
    struct Case {
        const char* name;
        std::optional<AVAuthorizationStatus> stored;  // none: no settings file
        bool answer;
        AVAuthorizationStatus status;
        bool granted;
        AVAuthorizationStatus after;
    };
    // Each row gives the stored status, the prepared answer, then the status before the request,
    // the result and the status after it. The answer counts only while the status is undetermined:
    // "denied" has a prepared yes but is still refused, while "asked, no" goes from NotDetermined
    // to Denied.
    const Case cases[] = {
        {"no settings", std::nullopt, true, AVAuthorizationStatus::Authorized, true, AVAuthorizationStatus::Authorized},
        {"asked, yes", AVAuthorizationStatus::NotDetermined, true, AVAuthorizationStatus::NotDetermined, true,
         AVAuthorizationStatus::Authorized},
        {"asked, no", AVAuthorizationStatus::NotDetermined, false, AVAuthorizationStatus::NotDetermined, false,
         AVAuthorizationStatus::Denied},
        {"denied", AVAuthorizationStatus::Denied, true, AVAuthorizationStatus::Denied, false, AVAuthorizationStatus::Denied},
        {"restricted", AVAuthorizationStatus::Restricted, true, AVAuthorizationStatus::Restricted, false,
         AVAuthorizationStatus::Restricted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer of the previous row is still stored in this file, so each row has to start
        // without it. Removing a file that is not there is no error.
        fs::remove(DeviceFolder::home() / "camera.plist");
        if (c.stored) {
            ASSERT_TRUE(AVCaptureDevice::setAuthorizationStatus(*c.stored, c.answer));
        }
        EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), c.status);
        // -1 means no answer yet; the bool then becomes 0 or 1, which ends the wait below.
        std::atomic<int> granted{-1};
        AVCaptureDevice::requestAccessForMediaType(AVMediaTypeVideo, [&](bool yes) { granted = yes; });
        EXPECT_TRUE(settleUntil([&] { return granted >= 0; }));
        EXPECT_EQ(granted == 1, c.granted);
        // Without a settings file access counts as granted, before the request and after it.
        EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), c.after) << "the answer is kept";
    }
}

TEST_F(CameraStandInTest, TheAppsSoundsAreRecordedByNameAndNeverPlayed) {
    // The recorder is static, so sounds played by earlier tests would otherwise be counted too.
    AudioServicesRecorder::reset();
    // The name recorded is that of the file without its folder and extension, so
    // "/nowhere/tick.aiff" becomes "tick".
    const auto tick = AudioServicesCreateSystemSoundID("/nowhere/tick.aiff");
    AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
    AudioServicesPlaySystemSound(tick);
    AudioServicesPlaySystemSound(tick);
    // Disposing of the sound must not erase what was recorded: both plays are still listed by name
    // afterwards.
    AudioServicesDisposeSystemSoundID(tick);
    EXPECT_EQ(AudioServicesRecorder::playedSoundNames(), (std::vector<std::string>{"tick", "tick"}))
        << "a file that does not exist is fine: nothing is read";
    // The vibration is counted among the played sounds but has no file and thus no name: three
    // sounds, two names.
    EXPECT_EQ(AudioServicesRecorder::playedSounds().size(), 3u);
}

}  // namespace
}  // namespace kestrin::test
