#pragma once

#include <functional>
#include <optional>

#include "extension/ExtensionLockOutRecord.h"

namespace kestrin::extension {

// The extension's rules for wrong passcodes. Every third wrong code in a row
// locks the extension out: 16 s the first time, each later lock-out of the
// row twice the one before, up to an hour. When the app's auto-destruction is
// on, the wrong codes reaching the app's own limit (where the app would have
// erased its data) make the extension refuse every code, unchecked, until the
// app has been unlocked; the extension erases nothing of the app's. A good
// code ends the row, and so does an unlock of the app after the last wrong
// code. A record that is not one (removed, damaged, an older copy) is taken
// for the strictest state: refused when the auto-destruction is on, else a
// lock-out of the longest length. What is left of a lock-out never exceeds
// its length (a clock set back does not stretch it). Main thread.
class ExtensionLockOut {
public:
    static constexpr int kWrongCodesPerLockOut = 3;
    static constexpr double kFirstLockSeconds = 16;
    static constexpr double kLongestLockSeconds = 3600;
    // The app erases its data at its third wrong code when the auto-destruction is on.
    static constexpr int kAutoDestructionLimit = 3;

    struct Services {
        // Whether the app's auto-destruction is on, as the app shares it.
        std::function<bool()> autoDestruction;
        // When the app last opened its vault; nothing when never.
        std::function<std::optional<double>()> lastAppUnlock;
    };

    enum class Verdict { Open, LockedOut, Refused };
    struct Status {
        Verdict verdict = Verdict::Open;
        // Whole seconds left of a lock-out (rounded up); 0 otherwise.
        long remainingSeconds = 0;
        // Wrong codes since the last lock-out (0 to 2), for the screen's count.
        int triesSinceLockOut = 0;
    };

    ExtensionLockOut(ExtensionLockOutRecord record, Services services);
    // Over this device's record, the app's shared switch and the app's unlock mark.
    static ExtensionLockOut forThisDevice();

    // Where the extension stands now. A code is checked only while Open.
    Status status() const;
    // Counts a wrong code at once (before any feedback, so that closing the
    // extension cannot drop it) and answers where the extension then stands.
    // Outside Open nothing is counted.
    Status wrongCode() const;
    // A good code: the row of wrong codes ends.
    void goodCode() const;

    // The length of the n-th lock-out of a row (n from 1).
    static double lockLength(int lockOutNumber);

private:
    ExtensionLockOutRecord::State current() const;
    Status statusOf(const ExtensionLockOutRecord::State& state) const;

    ExtensionLockOutRecord record_;
    Services services_;
};

}  // namespace kestrin::extension
