#include "ui/edit/ItemEditSave.h"

#include <algorithm>

#include "crypto/DataKeyFactory.h"
#include "crypto/CryptoHelper.h"
#include "crypto/NSMutableData+Crypto.h"
#include "items/ItemInterationController.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/UnicodeText.h"
#include "platform/foundation/NSUserDefaults.h"
#include "store/EncFileManagement.h"
#include "store/ITEM.h"
#include "store/Vault.h"
#include "ui/edit/ItemEditFieldAdder.h"

namespace kestrin {

namespace {

bool fail(platform::Error* error, long code, const std::string& text) {
    if (error) *error = platform::Error::withDescription(ItemEditSave::kErrorDomain, code, text);
    return false;
}

// Drops what a failed save left pending, so that no later save of the store
// writes half an edit: a new item is undone; an edited item's store goes back
// to what it holds on disk (the editor's save is the only writer at that point).
void discardPendingChanges(ItemInterationController& item, bool created) {
    if (created) {
        item.DEPRECATED_undoCreation();
        return;
    }
    if (const auto& record = item.item())
        if (auto context = record->managedObjectContext()) context->rollback();
}

// The item model's setters answer NO without an error when the value was
// already stored: only a NO with an error is a failure.
template <class Write>
bool stored(platform::Error* error, Write&& write) {
    platform::Error failure;
    if (write(&failure) || failure.domain.empty()) return true;
    if (error) *error = failure;
    return false;
}

// Sets "lastUsedLogin" to the login encrypted with this device's data key, in
// memory; answers the defaults that still have to write it, or none when the
// encryption failed (nothing set: the login is never stored in clear).
std::shared_ptr<platform::NSUserDefaults> encryptedLastUsedLogin(const std::string& login) {
    platform::Bytes bytes(login.begin(), login.end());
    if (!Crypto::encrypWithDeviceIDIfNecessary(bytes, CryptoHelper::getDeviceID(), *Vault::app()->dataKeys())) {
        // The buffer still holds the login in clear: wipe it before release.
        std::fill(bytes.begin(), bytes.end(), uint8_t{0});
        return nullptr;
    }
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->setObjectWritingLater(platform::Value(std::move(bytes)), ItemEditSave::kLastUsedLoginKey);
    return defaults;
}

}  // namespace

bool ItemEditSave::isLoginFieldName(const std::string& name) {
    const auto names = ItemInterationController::possibleFieldNameForLogin();
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool ItemEditSave::canWriteItem(ItemInterationController& itemIC, platform::Error* error) {
    if (itemIC.dataAvailability([](const ItemInterationController&) { return true; }) != 1) return true;
    platform::Error missing;
    itemIC.errorMissingKey(&missing);
    if (error) *error = missing;
    return false;
}

bool ItemEditSave::rememberLastUsedLogin(const std::string& login) {
    auto defaults = encryptedLastUsedLogin(login);
    if (defaults) defaults->synchronizeInBackground();
    return defaults != nullptr;
}

bool ItemEditSave::saveLastUsedLogin(const std::string& login) {
    auto defaults = encryptedLastUsedLogin(login);
    return defaults && defaults->synchronize();
}

bool ItemEditSave::saveMainCardData(ItemInterationController& item, const std::vector<ItemEditRow>& rows,
                                    platform::Error* error) {
    for (const auto& row : rows) {
        if (!row.isField() || !row.fieldName) continue;
        const std::string& name = *row.fieldName;
        if (isLoginFieldName(name) && !row.text.empty()) rememberLastUsedLogin(row.text);
        // A new address makes the web-page links stored for the old one useless.
        if (platform::unicode::lowercase(name) == "url" && item.getValueForFieldName("Url").value_or("") != row.text)
            item.resetURLjavaPathForFieldName("Url");
        // An emptied main field keeps its row with an empty value.
        if (!stored(error, [&](platform::Error* e) { return item.setValueForFieldName(row.text, name, e); }))
            return false;
    }
    return true;
}

bool ItemEditSave::saveSecondaryCardData(ItemInterationController& item, const std::vector<ItemEditRow>& rows,
                                         platform::Error* error) {
    for (const auto& row : rows) {
        if (!row.isField() || !row.fieldName) continue;
        // An emptied added field is removed from the item.
        const std::optional<std::string> value =
            row.text.empty() ? std::nullopt : std::optional<std::string>(row.text);
        // A new field of the user's own is made with the type chosen for it.
        if (value) ItemEditFieldAdder::prepareCustomField(item, row);
        if (!stored(error, [&](platform::Error* e) { return item.setValueForFieldName(value, *row.fieldName, e); }))
            return false;
    }
    return true;
}

void ItemEditSave::writeIcon(ItemInterationController& item, const ImagePtr& icon,
                             const std::optional<std::string>& url) {
    item.setIconAtURL(icon, url);
}

bool ItemEditSave::writeFields(ItemInterationController& item, const Input& input, platform::Error* error) {
    if (!stored(error, [&](platform::Error* e) { return item.setTitle(input.mainTitle, e); })) return false;
    if (!saveMainCardData(item, input.mainFields, error)) return false;
    if (!saveSecondaryCardData(item, input.secondaryFields, error)) return false;
    if (input.newIcon)
        writeIcon(item, input.newIcon, input.newIconURL);
    else if (input.iconCleared)
        writeIcon(item, nullptr, std::nullopt);
    return true;
}

std::shared_ptr<ItemInterationController> ItemEditSave::saveCurrentItemIC(const Input& input,
                                                                        platform::Error* error) {
    platform::assertMainQueue();
    std::shared_ptr<ItemInterationController> item = input.itemIC;
    const bool creating = input.templateIC != nullptr;
    if (creating) {
        if (!input.selectedCatIC) {
            fail(error, kCreationFailed, platform::NSLocalizedString("Choose a category for the new item."));
            return nullptr;
        }
        item = ItemInterationController::createNewItemInterationControllerIntoCatIC(input.selectedCatIC,
                                                                                    input.templateIC);
        if (!item) {
            fail(error, kCreationFailed, platform::NSLocalizedString("The item could not be created."));
            return nullptr;
        }
        if (input.scanFrontSide) {
            const std::string name = input.scanBackSide ? kScanDoubleFaceFileName : kScanFileName;
            if (!stored(error, [&](platform::Error* e) {
                    return item->setImageNamedForFileTypeDocSecondImage(name, input.scanFrontSide,
                                                                        input.scanBackSide, e);
                }) || !stored(error, [&](platform::Error* e) { return item->setTitleFromFilePath(name, e); })) {
                discardPendingChanges(*item, true);
                return nullptr;
            }
        }
        if (input.backgroundNameForCreation) item->setCustomBackgoundImageFile(input.backgroundNameForCreation);
    } else if (!item) {
        fail(error, kWriteFailed, platform::NSLocalizedString("There is no item to save."));
        return nullptr;
    }
    // Without the item's data key every write would be skipped: refuse before
    // writing anything rather than report a save that did not happen.
    if (!canWriteItem(*item, error)) {
        if (creating) discardPendingChanges(*item, true);
        return nullptr;
    }
    // An edit that changed nothing has nothing to commit.
    const bool saved = writeFields(*item, input, error) &&
                       (!item->hasBeenUpdated() || item->commitChangesWithChangeNotification(true, error));
    if (!saved) {
        discardPendingChanges(*item, creating);
        return nullptr;
    }
    item->sendNotificationForItemToBeVisibleAnimated(false);
    return item;
}

}  // namespace kestrin
