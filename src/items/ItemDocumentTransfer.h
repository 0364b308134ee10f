#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace kestrin {

class ItemInterationController;

// Brings the documents of an item into the folders of its copy before the
// copy's record is saved. Each document is copied beside its place under the
// temporary name of an atomic write (which the launch sweeps), made durable,
// and only once every document is there are they renamed into place, so a
// run that stops midway leaves at most temporaries and documents that no
// record names. The caller saves the copy's record only after bringDocuments
// answered YES, and removes the copy's folders when that save fails. Main queue.
class ItemDocumentTransfer {
public:
    // Copies the file at `from` to the new name `to`, durably; NO with an
    // error, leaving nothing under `to` that the caller must keep.
    using Copier = std::function<bool(const std::filesystem::path& from, const std::filesystem::path& to,
                                      platform::Error* error)>;
    // The file manager's copy followed by an fsync of the copy.
    static Copier durableCopier();

    explicit ItemDocumentTransfer(Copier copier = durableCopier());

    // The documents the item's record names (its icon, its document and a
    // scan's second side) that are not in its folders; empty for a whole item.
    static std::vector<int> missingDocumentTypes(ItemInterationController& item);

    // Copies every document present for `source` into the folders of `copy`,
    // the regenerable cache pictures included when they can be had. NO with
    // an error, and nothing of the copy left in its folders, when a document
    // the source's record names is missing (the item is logged as incomplete)
    // or could not be copied or put in place.
    bool bringDocuments(ItemInterationController& source, ItemInterationController& copy,
                        platform::Error* error = nullptr);
    // The folders of an item in the store tree and the cache tree, read while
    // its record can still answer them (a refused save sets it aside).
    struct Folders {
        std::vector<std::filesystem::path> paths;
    };
    static Folders foldersOf(ItemInterationController& item);
    // Removes the folders and what they hold; a missing one is no error.
    static void removeFolders(const Folders& folders);

private:
    struct Staged {
        int type = 0;
        std::filesystem::path temporary;
        std::filesystem::path destination;
    };
    bool stage(int type, const std::filesystem::path& from, const std::filesystem::path& to,
               std::vector<Staged>& staged, platform::Error* error);
    static void removeStaged(const std::vector<Staged>& staged);

    Copier copier_;
};

}  // namespace kestrin
