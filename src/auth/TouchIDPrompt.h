#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "auth/TouchIDManager.h"

namespace platform {
class LAContext;
}

namespace kestrin {

// The fingerprint prompt as the app and the extension show it: one at a time
// (`open` is set while it shows; a second prompt meanwhile is refused and
// logged), 0.3 s after the call, its answer on the main queue. On a match the
// passcode the matched context unlocks (`readPassword`) goes to `success` and
// is wiped after; a service error is reported as critical and fails without
// counting; any other failure counts only when the finger was not recognised.
class TouchIDPrompt {
public:
    using PasswordReader =
        std::function<std::optional<std::string>(const std::shared_ptr<const platform::LAContext>& matched)>;

    static void prompt(std::atomic<bool>& open, PasswordReader readPassword, TouchIDManager::SuccessBlock success,
                       TouchIDManager::FailureBlock failure);
};

}  // namespace kestrin
