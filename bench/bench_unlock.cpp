// Unlocking with a right PIN: the floor is the passcode check alone (the
// master key derived from the PIN, then the key file read with it); the login
// controller's handling of four digits (its code check, the reset and the
// host told) is printed as a multiple of it ("x_floor"). The floor runs first.
// For scale, the login the host then runs (the keys of every open store
// derived and loaded) is measured too; the vault is locked again between its
// iterations, outside the timing.
//
// TriPin: four pressed keys have 81 readings, each checked by its own key
// derivation (100 iterations for this type) and key-file read. The right code
// read last (the four shapes) is measured against 81 bare derivations and
// reads; a wrong code (every reading against the main passcode, then every
// reading against the decoy code) against those checks done directly.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchDeviceFolder.h"
#include "auth/UnlockService.h"
#include "bench/BenchPinEntry.h"
#include "crypto/CoreSingletons.h"
#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/MasterKeyManagement.h"
#include "crypto/PasswordTypes.h"
#include "store/AuthenticationManagement.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassFake.h"
#include "store/PasswordClassMain.h"
#include "store/Vault.h"
#include "ui/auth/LoginController.h"
#include "ui/auth/tripin/TripinPassword.h"

namespace kestrin {
namespace {

constexpr const char* kPIN = "2468";
double floorSeconds = 0.0;

// A device whose main passcode is the PIN, made by the login core; stores open as at launch.
class UnlockDevice : public bench::BenchDeviceFolder {
public:
    UnlockDevice() : bench::BenchDeviceFolder("unlock-") {
        CoreSingletons::resetForTesting();
        ContextManagement::resetSharedInstance();
        ContextManagement::sharedInstance()->startAllDB();
        ok = PasswordClass::mainPassword()->setPasswordForTheFirstTime(std::string(kPIN),
                                                                        std::string(PasswordTypes::kFourDigit), "", "",
                                                                        "", "");
    }
    ~UnlockDevice() {
        AuthenticationManagement::logOut();
        ContextManagement::resetSharedInstance();
    }
    bool ok = false;
};

using bench::PinEntry;

// Counts the unlocks a login screen reports: the code handed over after a
// check, or the vault opened by the screen's unlock service.
class CountingHost : public LoginControllerDelegate {
public:
    void userDidAuthenticateWithPassword(const std::string&) override { ++unlocked; }
    void userDidUnlock(bool opened) override { unlocked += opened ? 1 : 0; }
    long unlocked = 0;
};

// The mean seconds of the right PIN typed on `screen`, each reported to its
// host; when `lockAgain`, the vault is locked after each one, outside the timing.
double timeRightPins(benchmark::State& state, const std::shared_ptr<PinEntry>& screen, bool lockAgain) {
    auto host = std::make_shared<CountingHost>();
    screen->setDelegate(host);
    const double seconds = bench::timePinEntries(state, *screen, kPIN, lockAgain);
    if (host->unlocked != static_cast<long>(state.iterations())) state.SkipWithError("not every PIN unlocked");
    return seconds;
}

void BM_FloorDeriveAndReadKeyFile(benchmark::State& state) {
    UnlockDevice device;
    if (!device.ok) return state.SkipWithError("no key file");
    const auto path = EncFileManagement::fileAppKeys();
    const auto type = PasswordTypes::mainPasswordType();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto key = MasterKeyManagement::generateKeyDataWithPassword(std::string(kPIN), type);
        auto keys = DataKeyFactory::getDataKeysFromFileAtPath(path, key->span());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!keys || keys->empty()) return state.SkipWithError("the PIN did not open the key file");
        benchmark::DoNotOptimize(keys);
    }
    floorSeconds = seconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FloorDeriveAndReadKeyFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RightPinThroughLoginController(benchmark::State& state) {
    UnlockDevice device;
    if (!device.ok) return state.SkipWithError("no key file");
    const double perUnlock = timeRightPins(state, std::make_shared<PinEntry>(), false);
    if (floorSeconds > 0) state.counters["x_floor"] = perUnlock / floorSeconds;
}
BENCHMARK(BM_RightPinThroughLoginController)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_HostLoginAfterTheCheck(benchmark::State& state) {
    UnlockDevice device;
    if (!device.ok) return state.SkipWithError("no key file");
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool unlocked = AuthenticationManagement::authenticateWithMainPassword(std::string(kPIN));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!unlocked) return state.SkipWithError("the PIN did not unlock");
        state.PauseTiming();
        AuthenticationManagement::logOut();
        state.ResumeTiming();
    }
    if (floorSeconds > 0) state.counters["x_floor"] = seconds / static_cast<double>(state.iterations()) / floorSeconds;
}
BENCHMARK(BM_HostLoginAfterTheCheck)->Unit(benchmark::kMillisecond);

// ---- The door's unlock: check, login and Touch ID copy in one pass ----

double requiredFloorSeconds = 0.0;

// The work the login cannot share with the check: one derivation for each
// salt other than the device identifier (an open store salted otherwise, and
// the temporary keys of the three cloud kinds, each with a new random salt).
void BM_FloorUnlockWithTheLoginsOwnDerivations(benchmark::State& state) {
    UnlockDevice device;
    if (!device.ok) return state.SkipWithError("no key file");
    const auto path = EncFileManagement::fileAppKeys();
    const auto type = PasswordTypes::mainPasswordType();
    std::vector<std::string> salts;
    for (const auto& store : ContextManagement::sharedInstance()->availableFileContextExcluding({}))
        if (store->salt() && platform::toString(*store->salt()) != CryptoHelper::getDeviceID())
            salts.push_back(platform::toString(*store->salt()));
    for (int kind = 0; kind < 3; ++kind) salts.push_back(CryptoHelper::getUUID());
    const int iterations = ContextObject::mainPasswordIterations();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto key = MasterKeyManagement::generateKeyDataWithPassword(std::string(kPIN), type);
        auto keys = DataKeyFactory::getDataKeysFromFileAtPath(path, key->span());
        for (const auto& salt : salts)
            benchmark::DoNotOptimize(Vault::app()->cipher()->hmaSH1Salt(salt, iterations, std::string(kPIN)));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!keys || keys->empty()) return state.SkipWithError("the PIN did not open the key file");
    }
    state.counters["derivations"] = static_cast<double>(1 + salts.size());
    requiredFloorSeconds = seconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FloorUnlockWithTheLoginsOwnDerivations)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A right PIN through the door's login screen: checked, logged in (every
// store keyed) and the vault open. "x_floor" against the derivation and the
// read alone; "x_required" against the floor with the login's own derivations.
void BM_UnlockThroughTheDoorsLoginController(benchmark::State& state) {
    UnlockDevice device;
    if (!device.ok) return state.SkipWithError("no key file");
    // As the door sets its login screen up: the unlock service checks and logs in.
    auto screen = std::make_shared<PinEntry>();
    screen->setCodeChecker(std::make_shared<UnlockService>());
    const double perUnlock = timeRightPins(state, screen, true);
    if (floorSeconds > 0) state.counters["x_floor"] = perUnlock / floorSeconds;
    if (requiredFloorSeconds > 0) state.counters["x_required"] = perUnlock / requiredFloorSeconds;
}
BENCHMARK(BM_UnlockThroughTheDoorsLoginController)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---- TriPin ----

const std::vector<TripinButtonComponent> kPressedKeys = {
    {"D-1", "C-Red", "S-Star"}, {"D-2", "C-Blue", "S-+"}, {"D-3", "C-Green", "S-Heart"}, {"D-4", "C-Pink", "S-Clover"}};
// The last reading of the keys: the main passcode of the TriPin device.
constexpr const char* kTripinCode = "S-StarS-+S-HeartS-Clover";
constexpr const char* kTripinDecoy = "C-WhiteC-WhiteC-WhiteC-White";
double tripinRightFloorSeconds = 0.0;
double tripinWrongFloorSeconds = 0.0;

// A device whose main passcode is a TriPin code (and a decoy code of the same type).
class TripinDevice : public bench::BenchDeviceFolder {
public:
    TripinDevice() : bench::BenchDeviceFolder("unlock-tripin-") {
        CoreSingletons::resetForTesting();
        ContextManagement::resetSharedInstance();
        ContextManagement::sharedInstance()->startAllDB();
        ok = PasswordClass::mainPassword()->setPasswordForTheFirstTime(
                 std::string(kTripinCode), std::string(PasswordTypes::kTriPin), "", "", "", "") &&
             PasswordClass::fakePassword()->setPasswordForTheFirstTime(
                 std::string(kTripinDecoy), std::string(PasswordTypes::kTriPin), "", "", "", "");
    }
    ~TripinDevice() {
        AuthenticationManagement::logOut();
        ContextManagement::resetSharedInstance();
    }
    bool ok = false;
};

// The login controller as the TriPin screen drives it: four keys, then the check of their readings.
class TripinEntry : public LoginController {
public:
    void enter(std::vector<TripinButtonComponent> keys) {
        keys_ = std::move(keys);
        setPassword("");
        passwordWasCompletelyEntered();
    }

protected:
    std::vector<std::string> passwordCandidates() const override {
        return TripinPassword::allTripinPasswordsToCheckWithTripinButtons(keys_).value_or(std::vector<std::string>{});
    }

private:
    std::vector<TripinButtonComponent> keys_;
};

// Whether the reading opens the key file, as the bare check does it.
bool opensKeyFile(const std::string& reading) {
    auto key = MasterKeyManagement::generateKeyDataWithPassword(reading, PasswordTypes::mainPasswordType());
    auto keys = DataKeyFactory::getDataKeysFromFileAtPath(EncFileManagement::fileAppKeys(), key->span());
    return keys && !keys->empty();
}

void BM_FloorTripinRightCodeReadLast(benchmark::State& state) {
    TripinDevice device;
    if (!device.ok) return state.SkipWithError("no key file");
    const auto readings = *TripinPassword::allTripinPasswordsToCheckWithTripinButtons(kPressedKeys);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::size_t opened = 0;
        for (const auto& reading : readings) opened += opensKeyFile(reading) ? 1 : 0;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (opened != 1) return state.SkipWithError("the last reading did not open the key file alone");
    }
    tripinRightFloorSeconds = seconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FloorTripinRightCodeReadLast)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Four keys through the controller, each iteration; `opens` whether they must unlock.
void timeTripinEntries(benchmark::State& state, const std::vector<TripinButtonComponent>& keys, bool opens,
                       double floor) {
    TripinDevice device;
    if (!device.ok) return state.SkipWithError("no key file");
    auto screen = std::make_shared<TripinEntry>();
    auto host = std::make_shared<CountingHost>();
    screen->setDelegate(host);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        screen->enter(keys);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (host->unlocked != (opens ? static_cast<long>(state.iterations()) : 0)) state.SkipWithError("wrong outcome");
    if (floor > 0) state.counters["x_floor"] = seconds / static_cast<double>(state.iterations()) / floor;
}

void BM_RightTripinThroughLoginController(benchmark::State& state) {
    timeTripinEntries(state, kPressedKeys, true, tripinRightFloorSeconds);
}
BENCHMARK(BM_RightTripinThroughLoginController)->Unit(benchmark::kMillisecond)->MinTime(2.0);

const std::vector<TripinButtonComponent> kWrongKeys = {
    {"D-5", "C-Gray", "S-Flag"}, {"D-6", "C-Orange", "S-YnY"}, {"D-7", "C-Purple", "S-Round"}, {"D-8", "C-Brown", "S-Square"}};

void BM_FloorTripinWrongCode(benchmark::State& state) {
    TripinDevice device;
    if (!device.ok) return state.SkipWithError("no key file");
    const auto readings = *TripinPassword::allTripinPasswordsToCheckWithTripinButtons(kWrongKeys);
    auto decoy = PasswordClass::fakePassword();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::size_t passed = 0;
        for (const auto& reading : readings) passed += opensKeyFile(reading) ? 1 : 0;
        for (const auto& reading : readings) passed += decoy->isPasswordGood(reading, std::nullopt) ? 1 : 0;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (passed != 0) return state.SkipWithError("a wrong reading passed");
    }
    tripinWrongFloorSeconds = seconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FloorTripinWrongCode)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WrongTripinThroughLoginController(benchmark::State& state) {
    timeTripinEntries(state, kWrongKeys, false, tripinWrongFloorSeconds);
}
BENCHMARK(BM_WrongTripinThroughLoginController)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace kestrin

BENCHMARK_MAIN();
