#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "items/ItemInterationController.h"

namespace kestrin {

class CategoryInteractionController;
class ITEM;

// The controller of a file item (picture, video, PDF or other document): an
// item interaction controller whose record names a document file.
class FileItemIC : public ItemInterationController {
public:
    explicit FileItemIC(Token) : ItemInterationController(Token{}) {}

    // A FileItemIC over the item (observing like any controller); null for null.
    // With the services of a vault (the app's when null).
    static std::shared_ptr<ItemInterationController> fileItemWithItem(
        const std::shared_ptr<ITEM>& item, std::shared_ptr<const ItemServices> services = nullptr);
    // A new item of the category made from the generic-picture template that
    // holds the file: the document name and title are `name`, the file waits
    // at `url` until the first commit brings it into the store (moved in, or
    // copied in and left where it is). Null when the item cannot be created
    // (no category, no key) or the name not encrypted.
    static std::shared_ptr<ItemInterationController> createNewFileItemICintoCatIC(
        const std::shared_ptr<CategoryInteractionController>& categoryIC, const std::string& name,
        const std::filesystem::path& url, IncomingFile how = IncomingFile::Moved,
        std::shared_ptr<const ItemServices> services = nullptr);
    // The size of the file (a folder: everything below it); 0, logged, when unreadable.
    static int64_t fileSizeInBitesAtPath(const std::filesystem::path& path);
};

}  // namespace kestrin
