// Unlocking with a right PIN: the floor is the passcode check alone (the
// master key derived from the PIN, then the key file read with it); the login
// controller's handling of four digits (its code check, the reset and the
// host told) is printed as a multiple of it ("x_floor"). The floor runs first.
// For scale, the login the host then runs (the keys of every open store
// derived and loaded) is measured too; the vault is locked again between its
// iterations, outside the timing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "auth/LoginController.h"
#include "bench/BenchDeviceFolder.h"
#include "bench/BenchPinEntry.h"
#include "crypto/CoreSingletons.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/MasterKeyManagement.h"
#include "crypto/PasswordTypes.h"
#include "store/AuthenticationManagement.h"
#include "store/ContextManagement.h"
#include "store/EncFileManagement.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassMain.h"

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

class CountingHost : public LoginControllerDelegate {
public:
    void userDidAuthenticateWithPassword(const std::string&) override { ++unlocked; }
    long unlocked = 0;
};

void BM_FloorDeriveAndReadKeyFile(benchmark::State& state) {
    UnlockDevice device;
    if (!device.ok) return state.SkipWithError("no key file");
    const auto path = EncFileManagement::fileAppKeys();
    const auto type = PasswordTypes::mainPasswordType();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto key = MasterKeyManagement::sharedInstance()->generateKeyDataWithPassword(std::string(kPIN), type);
        auto keys = DataKeyFactory::sharedInstance()->getDataKeysFromFileAtPath(path, key->span());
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
    auto screen = std::make_shared<PinEntry>();
    auto host = std::make_shared<CountingHost>();
    screen->setDelegate(host);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        screen->enter(kPIN);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (host->unlocked != static_cast<long>(state.iterations())) state.SkipWithError("not every PIN unlocked");
    const double perUnlock = seconds / static_cast<double>(state.iterations());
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

}  // namespace
}  // namespace kestrin

BENCHMARK_MAIN();
