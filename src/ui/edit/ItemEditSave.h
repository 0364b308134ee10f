#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "ui/edit/ItemEditRow.h"

namespace platform {
class UIImage;
}

namespace kestrin {

class CategoryInteractionController;
class ItemInterationController;

// The save of the item editor: writes what the editor holds into the item
// model in the order the model and its peers rely on (title, main fields,
// added fields, icon, commit, then "itemMustBeVisible"). Nothing is written
// when the item's data key is missing; a write that fails part-way leaves no
// pending change behind (a new item is undone, an edited one rolled back).
// Main thread only.
class ItemEditSave {
public:
    static constexpr const char* kErrorDomain = "ItemEditSaveErrorDomain";
    enum ErrorCode : long { kCreationFailed = 1, kWriteFailed = 2 };
    // The last login saved, encrypted with this device's data key (bytes).
    static constexpr const char* kLastUsedLoginKey = "lastUsedLogin";
    static constexpr const char* kScanFileName = "scan.jpg";
    static constexpr const char* kScanDoubleFaceFileName = "scanDoubleFace.jpg";

    using ImagePtr = std::shared_ptr<platform::UIImage>;

    struct Input {
        // The item edited; null while a new item is created.
        std::shared_ptr<ItemInterationController> itemIC;
        // Creation mode: the template of the new item and its category.
        std::shared_ptr<ItemInterationController> templateIC;
        std::shared_ptr<CategoryInteractionController> selectedCatIC;
        ImagePtr scanFrontSide, scanBackSide;
        std::optional<std::string> backgroundNameForCreation;
        std::string mainTitle;
        std::vector<ItemEditRow> mainFields;
        std::vector<ItemEditRow> secondaryFields;
        // An icon chosen in the editor, stored with the item at the commit;
        // null keeps the item's icon as it is, unless `iconCleared`.
        ImagePtr newIcon;
        // The icon was taken off in the editor ("No image"): without a
        // `newIcon`, the item's icon is removed at the commit.
        bool iconCleared = false;
        // The name the icon was picked under (a fresh UUID for a picture):
        // stored encrypted with it, and the icon is written only when it
        // differs from the item's. None writes the icon as it is.
        std::optional<std::string> newIconURL;
    };

    // The whole sequence. Answers the saved item (the new one in creation
    // mode), or null with the error that says why; on failure the item and
    // its store keep nothing of this save.
    static std::shared_ptr<ItemInterationController> saveCurrentItemIC(const Input& input,
                                                                     platform::Error* error = nullptr);

    // Whether the item's data key is loaded (writes without it would be skipped).
    static bool canWriteItem(ItemInterationController& itemIC, platform::Error* error = nullptr);

    // Stores the login's UTF-8 bytes encrypted with this device's data key
    // under "lastUsedLogin" and synchronises the defaults. Answers NO and
    // writes nothing when the encryption fails: the login is never stored in
    // clear; NO too when the defaults could not be written.
    static bool saveLastUsedLogin(const std::string& login);
    // The same, the defaults written to disk on a worker thread, not waited
    // for: the login is a hint for the next item, and the save does not hold
    // for it. NO when the encryption failed (nothing stored).
    static bool rememberLastUsedLogin(const std::string& login);
    // Whether a field of that name holds the item's login ("Login", "Username", "addWebsiteLogin").
    static bool isLoginFieldName(const std::string& name);

private:
    static bool writeFields(ItemInterationController& item, const Input& input, platform::Error* error);
    static void writeIcon(ItemInterationController& item, const ImagePtr& icon, const std::optional<std::string>& url);
    static bool saveMainCardData(ItemInterationController& item, const std::vector<ItemEditRow>& rows,
                                 platform::Error* error);
    static bool saveSecondaryCardData(ItemInterationController& item, const std::vector<ItemEditRow>& rows,
                                      platform::Error* error);
};

}  // namespace kestrin
