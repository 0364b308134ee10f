#pragma once

#include <string>
#include <vector>

namespace kestrin {

// Decides what a complete code opens. The login controller asks its checker
// and acts on the verdict, so every host (the lock door, a category, another
// device's key, the extension) reuses the same controller with its own check.
// Implementations never log or keep the code. Main thread.
class LoginCodeChecker {
public:
    enum class Verdict {
        Wrong,  // opens nothing
        Good,   // the code this screen asks for
        Decoy,  // the decoy code, which opened the decoy vault
        // No code could be checked: what the codes open is damaged (the
        // checker reported it). Never counted as a wrong code.
        Damaged,
        // The code is right (or the decoy code), but the vault it opens could
        // not be logged in (the checker reported why). Only a checker that
        // logs in answers it; the code is not counted as wrong.
        Refused,
    };
    virtual ~LoginCodeChecker() = default;
    virtual Verdict checkCode(const std::string& code) = 0;
    // Whether the check also logs the vault in: the host is then told the
    // verdict, never the code.
    virtual bool logsIn() const { return false; }
    // The readings of one entry (a keypad whose keys stand for several
    // parts): the first reading, in order, that the check accepts goes to
    // `matched`; "" and Wrong when none does. A check that knows a decoy code
    // tries every reading for the code asked for before any for the decoy.
    virtual Verdict checkCandidates(const std::vector<std::string>& candidates, std::string& matched) {
        matched.clear();
        for (const auto& candidate : candidates) {
            const Verdict verdict = checkCode(candidate);
            if (verdict == Verdict::Wrong) continue;
            matched = candidate;
            return verdict;
        }
        return Verdict::Wrong;
    }
};

}  // namespace kestrin
