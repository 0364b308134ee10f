#pragma once

#include <functional>

namespace kestrin {

// Where the engine reports the account's storage: a quota error, a
// successful upload, an item refused as too big. Each slot may be empty.
struct SyncSpaceReporter {
    std::function<void()> accountIsFull;
    std::function<void()> accountHasNowFreeSpace;
    std::function<void()> itemTooBig;

    // The app's: the shared account-space warnings.
    static SyncSpaceReporter forApp();
};

}  // namespace kestrin
