#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sharing/SharingImportMover.h"

namespace kestrin {

class ContextObject;
class SingleFlight;

// Moves the items of the category a sharing package read made in the import
// store into a category of the vault. Once every item has arrived the import
// store is released and the restore folder (import store and unpacked
// package) removed; a move that fails, or finds the archive folders busy,
// leaves both for another try. Main thread; the completion runs before this
// returns.
class StoreSharingImportMover : public SharingImportMover {
public:
    struct Services {
        // The import store's category made by the last successful read.
        std::function<std::optional<std::string>()> restoredCategoryID;
        // The import store; null when it cannot be opened.
        std::function<std::shared_ptr<ContextObject>()> openImportStore;
        // Removes the restore folder with everything in it.
        std::function<void()> removeRestoreFolder;
        // Taken for the move: the package reader and backup restores use the same folder.
        SingleFlight* folderLock = nullptr;
    };
    // The app's import store, restore folder and archive folder lock.
    static Services live(std::function<std::optional<std::string>()> restoredCategoryID);

    explicit StoreSharingImportMover(Services services);

    void moveRestoredItemsInto(const std::shared_ptr<CategoryInteractionController>& category,
                               std::function<void(bool succeeded)> completion) override;

private:
    bool move(const std::shared_ptr<CategoryInteractionController>& category);

    Services services_;
};

}  // namespace kestrin
