/*
 * Decides from the kept record, the clock and the app's last unlock whether a code may be tried,
 * and records how each try went. status, wrongCode and goodCode all start from current(), which
 * may also rewrite the record, so even asking for the status can write. statusOf then turns a
 * state into an answer without changing it.
 */
#include "extension/ExtensionLockOut.h"

#include <algorithm>
#include <cmath>

#include "auth/AppUnlockMark.h"
#include "extension/ExtensionSharedPreferencesManager.h"
#include "platform/foundation/Clock.h"

namespace kestrin::extension {

namespace {

using State = ExtensionLockOutRecord::State;

// The first lock-out of a row whose length is the longest.
int firstLongestLockOut() {
    // The lengths run 16, 32, 64 and on to 2048 for the eighth; the ninth would be 4096 and is cut
    // to 3600, so the answer is 9.
    int number = 1;
    while (ExtensionLockOut::lockLength(number) < ExtensionLockOut::kLongestLockSeconds) ++number;
    return number;
}

}  // namespace

ExtensionLockOut::ExtensionLockOut(ExtensionLockOutRecord record, Services services)
    : record_(std::move(record)), services_(std::move(services)) {}

ExtensionLockOut ExtensionLockOut::forThisDevice() {
    return ExtensionLockOut(ExtensionLockOutRecord(ExtensionLockOutRecord::defaultPath()),
                            {&ExtensionSharedPreferencesManager::sharedPreferenceAutoDestruction,
                             &AppUnlockMark::lastUnlock});
}

double ExtensionLockOut::lockLength(int lockOutNumber) {
    double length = kFirstLockSeconds;
    // Stops doubling once the longest length is reached, so a huge number costs no more than a
    // small one. Lock-out 3 doubles twice: 16, 32, 64.
    for (int n = 1; n < lockOutNumber && length < kLongestLockSeconds; ++n) length *= 2;
    return std::min(length, kLongestLockSeconds);
}

State ExtensionLockOut::current() const {
    const double now = platform::Clock::now();
    std::optional<State> state = record_.read();
    if (!state) {
        // Not a record: as strict as any record could be, from now on.
        state.emplace();
        // 3 times 9 gives 27 wrong codes, a full multiple of three: the screen's count starts at 0
        // and the next lock-out is again of the longest length.
        state->wrongCodes = kWrongCodesPerLockOut * firstLongestLockOut();
        // Dated now, so that an unlock of the app from before this moment does not end the row.
        state->lastWrongAt = now;
        state->lockLength = kLongestLockSeconds;
        state->lockedUntil = now + kLongestLockSeconds;
        state->refused = services_.autoDestruction && services_.autoDestruction();
        // Kept at once, so that the next read finds this end time and counts down to it instead of
        // starting a new hour.
        record_.write(*state);
        return *state;
    }
    // A clock set back would stretch the lock-out: what is left is its length
    // from now, kept so that the record and the screen's countdown agree.
    if (state->lockedUntil - now > state->lockLength) {
        // With a length of 64, an end at 1064 and a clock set back to 500, 564 seconds would be
        // left; the end becomes 564.
        state->lockedUntil = now + state->lockLength;
        record_.write(*state);
    }
    // The app opened after the last wrong code: the row is over.
    if (*state != State{} && services_.lastAppUnlock) {
        const std::optional<double> unlocked = services_.lastAppUnlock();
        if (unlocked && *unlocked > state->lastWrongAt) {
            state = State{};
            record_.write(*state);
        }
    }
    return *state;
}

ExtensionLockOut::Status ExtensionLockOut::statusOf(const State& state) const {
    Status status;
    status.triesSinceLockOut = state.wrongCodes % kWrongCodesPerLockOut;
    // Refusal comes before any time left, so a refused state reports 0 seconds.
    if (state.refused) {
        status.verdict = Verdict::Refused;
        return status;
    }
    const double left = state.lockedUntil - platform::Clock::now();
    if (left > 0) {
        status.verdict = Verdict::LockedOut;
        // Rounding up keeps the count at 1 or more while locked: 0.2 seconds left shows as 1.
        status.remainingSeconds = static_cast<long>(std::ceil(left));
    }
    return status;
}

ExtensionLockOut::Status ExtensionLockOut::status() const { return statusOf(current()); }

ExtensionLockOut::Status ExtensionLockOut::wrongCode() const {
    State state = current();
    if (const Status now = statusOf(state); now.verdict != Verdict::Open) return now;
    const double now = platform::Clock::now();
    state.wrongCodes = std::min(state.wrongCodes, 1'000'000) + 1;
    state.lastWrongAt = now;
    // Tested before the lock-out, since the third wrong code meets both conditions and refusal
    // must win. Using >= also catches a row that was already past the limit when the switch was
    // turned on.
    if (services_.autoDestruction && services_.autoDestruction() && state.wrongCodes >= kAutoDestructionLimit) {
        state.refused = true;
    } else if (state.wrongCodes % kWrongCodesPerLockOut == 0) {
        // The sixth wrong code in a row gives lock-out 2, which lasts 32 seconds.
        state.lockLength = lockLength(state.wrongCodes / kWrongCodesPerLockOut);
        state.lockedUntil = now + state.lockLength;
    }
    record_.write(state);
    return statusOf(state);
}

void ExtensionLockOut::goodCode() const {
    // A state that is already clean is not written again, so a good code on a fresh install makes
    // no key and no file.
    if (current() != State{}) record_.write(State{});
}

}  // namespace kestrin::extension
