/*
 * Creates launcher items from given values or from an archive, and writes them back to one. The
 * factories build on one another, so a default is set in one place. Reading and writing share the
 * key constants, and reading checks types but lets missing keys pass. The badge number, stored
 * item, launcher and delegate are not archived and must be set again on an item read back.
 */
#include "ui/browse/LauncherItem.h"

#include "items/ItemInterationController.h"
#include "ui/browse/LauncherView.h"

namespace kestrin {

namespace {

// The error of an archive that cannot be read back as an item.
platform::Error damagedArchive(const std::string& what) {
    return platform::Error::withDescription(platform::NSCocoaErrorDomain, platform::NSFileReadCorruptFileError,
                                            "The launcher item archive is damaged: " + what + ".");
}

}  // namespace

std::shared_ptr<LauncherItem> LauncherItem::initWithTitleURL(const std::string& title, const std::string& URL) {
    return initWithTitleURLCanDelete(title, URL, false);
}

std::shared_ptr<LauncherItem> LauncherItem::initWithTitleURLCanDelete(const std::string& title, const std::string& URL,
                                                                      bool canDelete) {
    auto item = std::make_shared<LauncherItem>();
    item->title = title;
    item->URL = URL;
    item->canDelete = canDelete;
    return item;
}

std::shared_ptr<LauncherItem> LauncherItem::initWithITEM(const std::shared_ptr<ItemInterationController>& source,
                                                         const std::string& title, const std::string& URL,
                                                         bool canDelete, const std::shared_ptr<void>& delegate) {
    auto item = initWithTitleURLCanDelete(title, URL, canDelete);
    if (source) item->dbItem = source->dbItem();
    // The delegate is held weakly, so the caller has to keep it alive.
    item->setDelegate(delegate);
    return item;
}

std::shared_ptr<LauncherItem> LauncherItem::initWithCoder(const platform::Value& archive, platform::Error* error) {
    if (!archive.dictionary()) {
        platform::fail(error, damagedArchive("not a dictionary"));
        return nullptr;
    }
    auto item = std::make_shared<LauncherItem>();
    // The three text keys are read alike, straight into the fields. A wrong type drops the
    // half-filled item, so callers get a complete one or null.
    for (auto [key, field] : {std::pair{kTitleKey, &item->title}, std::pair{kURLKey, &item->URL},
                              std::pair{kStyleKey, &item->style}}) {
        const auto& value = archive[key];
        // Tested before the type, or a missing key would count as damage.
        if (value.isNull()) continue;
        if (!value.string()) {
            platform::fail(error, damagedArchive(std::string("\"") + key + "\" is not a text"));
            return nullptr;
        }
        *field = *value.string();
    }
    const auto& canDelete = archive[kCanDeleteKey];
    if (!canDelete.isNull()) {
        if (!canDelete.boolean()) {
            platform::fail(error, damagedArchive(std::string("\"") + kCanDeleteKey + "\" is not a boolean"));
            return nullptr;
        }
        item->canDelete = *canDelete.boolean();
    }
    return item;
}

platform::Value LauncherItem::encodeWithCoder() const {
    platform::Value archive;
    archive.set(kTitleKey, title);
    archive.set(kURLKey, URL);
    archive.set(kStyleKey, style);
    archive.set(kCanDeleteKey, canDelete);
    return archive;
}

void LauncherItem::setBadgeNumber(int64_t number) {
    // Stored before the launcher is told, since it is handed this item to read; without a launcher
    // the number is just kept.
    badgeNumber_ = number;
    if (auto view = launcher()) view->updateItemBadge(*this);
}

}  // namespace kestrin
