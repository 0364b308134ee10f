// Opening the door with a right PIN: from the fourth digit on the door's PIN
// screen to "LockDoorDidOpen" (the screen's check, the host's login, the
// opening), on the virtual clock so that the animations cost no waiting. The
// floor is the login alone: the PIN check and the host's login without any
// screen. The door's time is printed as a multiple of it ("x_floor"); the
// floor runs first. The door is locked again between iterations, outside
// the timing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/BenchDeviceFolder.h"
#include "bench/BenchPinEntry.h"
#include "crypto/CoreSingletons.h"
#include "crypto/PasswordTypes.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSIndexPath.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"
#include "shell/ActivityTrackerLock.h"
#include "shell/AppDelegateIOS.h"
#include "shell/AwaitingServices.h"
#include "common/DoorNotifications.h"
#include "shell/DoorViewController.h"
#include "shell/ExtensionHandOver.h"
#include "shell/HandedOverFiles.h"
#include "shell/MissingThumbnails.h"
#include "shell/PasteboardClearing.h"
#include "shell/StartUpMessages.h"
#include "shell/StartUpServices.h"
#include "shell/UIApplicationKestrin.h"
#include "store/AuthenticationManagement.h"
#include "store/ContextManagement.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassMain.h"
#include "ui/auth/LoginController.h"
#include "ui/auth/LoginDigitViewController.h"

namespace kestrin {
namespace {

// The key presses map a digit to a cell as digit minus '1', so the PIN must hold only 1 to 9; a
// '0' would give item -1. It must also have four digits, since the door case enters three untimed
// and then kPIN[3].
constexpr const char* kPIN = "2468";
// Written by the floor case and read by the door case as seconds per iteration. It stays 0 when
// the floor did not run or gave up early, and then no multiple is reported.
double floorSeconds = 0.0;

// The shell's services with nothing to do, so that only the door is measured:
// no tracker, no missing thumbnail, nothing waiting for import.
class NoShellServices final : public StartUpServices,
                              public PasteboardClearing,
                              public ActivityTrackerLock,
                              public MissingThumbnails,
                              public ExtensionHandOver,
                              public HandedOverFiles,
                              public StartUpMessages {
public:
    // One object fills the seven service slots, each converted to a different interface, so they
    // share its ownership. The order must match the members of ShellDependencies, and the last two
    // are passed as null.
    static ShellDependencies make() {
        auto none = std::make_shared<NoShellServices>();
        return {none, none, none, none, none, none, none, std::make_shared<AwaitingServices>(), nullptr, nullptr};
    }
    void initDefaultImageSearchEngine() override {}
    void downloadRemoteMessages() override {}
    void setAppearanceDefaults() override {}
    bool needToMoveCachedFilesToSharedContainer() override { return false; }
    void moveCacheFilesToSharedContainer() override {}
    void updateCategoriesLocalization() override {}
    void startPasteboardManager() override {}
    bool isClearPasswordOptionActivated() override { return false; }
    void clearPasteBoardContentIfAny() override {}
    bool isActivityTrackerRegistered() override { return false; }
    bool isPairedActivityTrackerInRange() override { return false; }
    void startBluetoothCentral() override {}
    void stopBluetoothScanning() override {}
    size_t countItemsMissingThumbnails() override { return 0; }
    // Completes at once, on the caller's stack, and reports success without ever calling the
    // progress function.
    void generateMissingThumbnails(std::function<void(double)>, std::function<void(bool)> completion) override {
        if (completion) completion(true);
    }
    void exportAllItemsDictionaryForExtension() override {}
    void setSharedPreferences(const std::string&, const std::string&) override {}
    void mainVaultDidUnlock() override {}
    bool moveFileInPrepareForImport(const std::string&, const std::string&) override { return false; }
    bool promptImportOfWaitingFiles(const std::shared_ptr<platform::UIViewController>&) override { return false; }
    // Returns false without calling the passed function, so nothing in the launch may count on
    // that call arriving from here.
    bool promptRestoreOfWaitingBackup(const std::shared_ptr<platform::UIViewController>&,
                                      std::function<void()>) override {
        return false;
    }
    void promptStartUpMessages(const std::shared_ptr<platform::UIViewController>&) override {}
};

// The benchmark library may call a case several times with growing iteration counts, so each call
// builds a new device. The constructor therefore resets the singletons and the shared context
// before it starts the databases and sets the PIN.
class DoorDevice : public bench::BenchDeviceFolder {
public:
    DoorDevice() : bench::BenchDeviceFolder("door-") {
        platform::Clock::useVirtual();
        CoreSingletons::resetForTesting();
        ContextManagement::resetSharedInstance();
        ContextManagement::sharedInstance()->startAllDB();
        ok = PasswordClass::mainPassword()->setPasswordForTheFirstTime(
            std::string(kPIN), std::string(PasswordTypes::kFourDigit), "", "", "", "");
        platform::NSUserDefaults::standardUserDefaults()->setBool(true, kIsNotFirstLaunchKey);
        // Installed: no version-3 welcome over the door.
        platform::NSUserDefaults::standardUserDefaults()->setBool(true, "welcomeScreenKestrin3");
    }
    // Also runs when a case leaves early through SkipWithError. Each case declares its device
    // first, so this runs after the other locals, such as the screen and the host, have been
    // released.
    ~DoorDevice() {
        AuthenticationManagement::logOut();
        platform::UIApplication::resetSharedApplication();
        ContextManagement::resetSharedInstance();
    }
    bool ok = false;
};

using bench::PinEntry;

// The PIN check alone, as the login screen runs it, with a host that logs in.
class LoggingInHost : public LoginControllerDelegate {
public:
    void userDidAuthenticateWithPassword(const std::string& password) override {
        // Only successful logins count, so a PIN that passes the screen's check but fails the
        // login still shows up in the comparison after the run.
        unlocked += AuthenticationManagement::authenticateWithMainPassword(password) ? 1 : 0;
    }
    long unlocked = 0;
};

void BM_FloorPinCheckAndLogin(benchmark::State& state) {
    DoorDevice device;
    if (!device.ok) return state.SkipWithError("no key file");
    auto screen = std::make_shared<PinEntry>();
    auto host = std::make_shared<LoggingInHost>();
    screen->setDelegate(host);
    floorSeconds = bench::timePinEntries(state, *screen, kPIN, true);
    // One login is expected per iteration; fewer or more than that marks the result as an error.
    if (host->unlocked != static_cast<long>(state.iterations())) state.SkipWithError("not every PIN unlocked");
}
// Cases run in the order they are registered, so this registration has to stay above the door
// case, which divides by its result.
BENCHMARK(BM_FloorPinCheckAndLogin)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RightPinToLockDoorDidOpen(benchmark::State& state) {
    DoorDevice device;
    if (!device.ok) return state.SkipWithError("no key file");
    auto application = std::make_shared<UIApplicationKestrin>();
    platform::UIApplication::setSharedApplication(application);
    auto app = std::make_shared<AppDelegateIOS>(NoShellServices::make());
    application->setDelegate(app);
    application->launchWithOptions();
    platform::MainRunLoop::advanceVirtualClock(0);
    auto door = std::dynamic_pointer_cast<DoorViewController>(app->mainViewController());
    // A null door or a login controller of another type both end as a null pin, so the single
    // check below covers both.
    auto pin = door ? std::dynamic_pointer_cast<LoginDigitViewController>(door->loginController()) : nullptr;
    if (!pin) return state.SkipWithError("no PIN screen in the door");
    bool opened = false;
    // The block sets the local flag by reference, and the timed loop polls it after each clock
    // step.
    auto observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        kLockDoorDidOpenNotification, nullptr, [&](const platform::NSNotification&) { opened = true; });
    // Only there to satisfy the callback's first parameter; the digit travels in the index path.
    auto keypad = std::make_shared<platform::UICollectionView>(platform::CGRect{},
                                                             std::make_shared<platform::UICollectionViewFlowLayout>());
    double seconds = 0;
    long opens = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The observer only ever sets the flag to true. Left over from the previous iteration, it
        // would end the wait before the first clock step.
        opened = false;
        // Keys 1 to 9 are the first nine cells of the keypad.
        for (char digit : std::string(kPIN, 3)) pin->collectionViewDidHighlightItemAtIndexPath(
            *keypad, platform::NSIndexPath::indexPathForItem(digit - '1', 0));
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // The last digit, '8', is item 7. Timing starts just before it, with 2, 4 and 6 already
        // entered as items 1, 3 and 5.
        pin->collectionViewDidHighlightItemAtIndexPath(*keypad,
                                                       platform::NSIndexPath::indexPathForItem(kPIN[3] - '1', 0));
        // Waits at most 40 steps of 0.1, or 4 virtual seconds, and stops after the step in which
        // the door opens. A door that stays shut ends the loop too and is simply not counted in
        // opens.
        for (int step = 0; step < 40 && !opened; ++step) platform::MainRunLoop::advanceVirtualClock(0.1);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        opens += opened ? 1 : 0;
        state.PauseTiming();
        // The same pin object takes the next iteration's digits, so the door is locked again and
        // given one virtual second to settle first.
        platform::NSNotificationCenter::defaultCenter().postNotificationName(kForceLockDoorNotification);
        platform::MainRunLoop::advanceVirtualClock(1);
        state.ResumeTiming();
    }
    if (opens != static_cast<long>(state.iterations())) state.SkipWithError("not every PIN opened the door");
    // For example, 3 s over 100 iterations is 0.03 s each; against a floor of 0.02 s the counter
    // shows 1.5. The guard avoids dividing by zero when no floor was measured.
    if (floorSeconds > 0) state.counters["x_floor"] = seconds / static_cast<double>(state.iterations()) / floorSeconds;
}
BENCHMARK(BM_RightPinToLockDoorDidOpen)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace kestrin

// Both cases run in this one process, which is how the floor's global reaches the door case.
BENCHMARK_MAIN();
