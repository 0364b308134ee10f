#pragma once

namespace kestrin {

class ContextObject;

// The reset of a synchronised store that stays linked: every category of the
// store is deleted with its items and files, each deletion saved through the
// store so that its remote copy loses it too. Main thread.
class SyncContextReset {
public:
    // Answers YES when every category went; the ones that could not be
    // deleted stay (a pseudo view is not a category of the store).
    static bool deleteAllCategories(ContextObject& store);
};

}  // namespace kestrin
