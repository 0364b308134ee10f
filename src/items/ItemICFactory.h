#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "items/ItemServices.h"
#include "platform/foundation/Value.h"

namespace kestrin {

class CategoryInteractionController;
class ContextObject;
class ITEM;
class ItemInterationController;

// Turns stored items and incoming files into item interaction controllers of
// one vault, and carries an item's documents from one category or store to
// another. Holds the vault's services only, which every controller it makes
// shares; main queue for everything that touches records. Nothing here saves
// a store: the caller commits.
class ItemICFactory {
public:
    // A factory of the controllers of the vault `services` are of; without,
    // of the app's vault (ItemServices::app(), taken now).
    explicit ItemICFactory(std::shared_ptr<const ItemServices> services = ItemServices::app());

    const std::shared_ptr<const ItemServices>& services() const { return services_; }

    static constexpr const char* kUnsupportedWarningTitle = "Warning";
    static constexpr const char* kUnsupportedWarningMessage =
        "Your document is now well stored in Kestrin. However, please note you'll not be able to open it with Kestrin.";

    // A file item controller when the item names a document (ENC_FILE_NAME),
    // else a plain one; null for null.
    std::shared_ptr<ItemInterationController> ItemInterationControllerWithItem(const std::shared_ptr<ITEM>& item) const;

    // A new, uncommitted file item of the category holding the file at `url`,
    // named `name`. Null for a refused file: no file, a standard card or a
    // backup, a folder other than a "pages", "numbers" or "key" package. An
    // unsupported type is accepted after the warning. With copyOption the
    // file is first copied to a temporary name of its own (null when that
    // copy fails) and the caller's file is never touched; without it the
    // file is removed once the item's commit has fully succeeded, never before.
    std::shared_ptr<ItemInterationController> createNewItemICWithFileURL(
        const std::optional<std::filesystem::path>& url, const std::string& name,
        const std::shared_ptr<CategoryInteractionController>& categoryIC, bool copyOption = false) const;

    // A new, uncommitted item of the destination category repeating the
    // source (same ENCRYPT_DEVICE, a new ITEM_ID); the destination store gets
    // the key record of the item's device. Documents are not copied here.
    // When the destination store is connected to its service and the source
    // is too big for CloudKit, the too-big warning follows on the main queue.
    std::shared_ptr<ItemInterationController> createNewItemICFromItemIC(
        const std::shared_ptr<ItemInterationController>& source,
        const std::shared_ptr<CategoryInteractionController>& categoryIC, bool keepingCreationDate) const;

    // Moves (copyOption NO) or copies every document of an item, bytes
    // untouched, then writes the destination's info file. The completion
    // answers YES only when every present document arrived and the info file
    // was written; a move removes the source folders only then.
    static void moveFileAssociatedWithItemID(const std::string& itemID, const std::string& categoryID,
                                             const std::shared_ptr<ContextObject>& context,
                                             const std::string& newItemID, const std::string& newCategoryID,
                                             const std::shared_ptr<ContextObject>& newContext,
                                             const platform::Value& newItemInfo, bool copyOption,
                                             const std::function<void(bool)>& completion);
    // One task per document type of an item except the info file.
    static std::vector<platform::Value> possibleFileTypeExcludingInfoAssociatedWithItemID(
        const std::string& itemID, const std::string& categoryID, const std::string& newItemID,
        const std::string& newCategoryID, bool copyOption);
    // Moves or copies one document; YES at once when the source has none.
    static void moveFileType(int type, const std::string& itemID, const std::string& categoryID,
                             const std::shared_ptr<ContextObject>& context, const std::string& newItemID,
                             const std::string& newCategoryID, const std::shared_ptr<ContextObject>& newContext,
                             bool copyOption, const std::function<void(bool)>& completion);

    // Shows the unsupported-file warning (title, message); the app shell sets
    // an alert; without one the warning is logged.
    using WarningPresenter = std::function<void(const std::string& title, const std::string& message)>;
    static void setWarningPresenter(WarningPresenter presenter);
    // Shows that items just created are too big for CloudKit; the app sets
    // its CloudKit space warning. Without one the warning is logged.
    using TooBigForCloudKitWarning = std::function<void()>;
    static void setItemCreatedIsTooBigForCloudKitWarning(TooBigForCloudKitWarning warning);

private:
    std::shared_ptr<const ItemServices> services_;
};

}  // namespace kestrin
