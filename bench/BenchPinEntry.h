#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "store/AuthenticationManagement.h"
#include "ui/auth/LoginController.h"

namespace kestrin::bench {

// The login controller as a PIN screen drives it: a complete code, then the
// check, with no screen drawn.
class PinEntry : public LoginController {
public:
    void enter(const std::string& code) {
        setPassword(code);
        passwordWasCompletelyEntered();
    }
};

// The mean seconds of `code` typed on `screen` once per iteration; when
// `lockAgain`, the vault is locked after each entry, outside the timing.
inline double timePinEntries(benchmark::State& state, PinEntry& screen, const std::string& code, bool lockAgain) {
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        screen.enter(code);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!lockAgain) continue;
        state.PauseTiming();
        AuthenticationManagement::logOut();
        state.ResumeTiming();
    }
    return seconds / static_cast<double>(state.iterations());
}

}  // namespace kestrin::bench
