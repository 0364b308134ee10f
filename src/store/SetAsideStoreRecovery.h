#pragma once

#include <filesystem>

namespace kestrin {

class ContextManagement;

// A replacement of a store sets the store's folder aside
// ("<folder>.replaced-<suffix>") while the new one moves in, and removes it
// once the new one opened whole. A run that ended in between leaves the copy
// behind: before the stores open, a store folder that is missing gets its
// newest copy back; once they are open, the copies of a store that opened
// whole are removed (a store that did not keeps them). Main thread.
class SetAsideStoreRecovery {
public:
    static constexpr const char* kSetAsideMark = ".replaced-";

    // Before the stores open. Answers how many folders were put back.
    static int recoverMissingStores(const std::filesystem::path& storesFolder);
    // Once they are open in `registry`. Answers how many copies were removed.
    static int removeCopiesOfOpenStores(const ContextManagement& registry, const std::filesystem::path& storesFolder);
};

}  // namespace kestrin
