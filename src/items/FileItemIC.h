#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "items/ItemInterationController.h"
#include "store/Vault.h"

namespace kestrin {

class CategoryInteractionController;
class ITEM;

// The controller of a file item (picture, video, PDF or other document): an
// item interaction controller whose record names a document file.
class FileItemIC : public ItemInterationController {
public:
    explicit FileItemIC(Token) : ItemInterationController(Token{}) {}

    // A FileItemIC over the item (observing like any controller), in its store
    // of the vault (the app's when none is given); null for null.
    static std::shared_ptr<ItemInterationController> fileItemWithItem(const std::shared_ptr<ITEM>& item,
                                                                       const Vault& vault = *Vault::app());
    // A new item of the category made from the generic-picture template that
    // holds the file: the document name and title are `name`, the file waits
    // at `url` until the first commit brings it into the store (moved in, or
    // copied in and left where it is). Null when the item cannot be created
    // (no category, no key) or the name not encrypted.
    static std::shared_ptr<ItemInterationController> createNewFileItemICintoCatIC(
        const std::shared_ptr<CategoryInteractionController>& categoryIC, const std::string& name,
        const std::filesystem::path& url, IncomingFile how = IncomingFile::Moved);
    // The size of the file (a folder: everything below it); 0, logged, when unreadable.
    static int64_t fileSizeInBitesAtPath(const std::filesystem::path& path);
};

}  // namespace kestrin
