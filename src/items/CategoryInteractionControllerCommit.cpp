// The commit of a category: its file in the store tree, its record in the
// store, and the notifications that refresh the lists.
#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/NSMutableData+Crypto.h"
#include "items/CategoryErrors.h"
#include "items/CategoryInteractionController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "store/AuthenticationManagement.h"
#include "store/CATEGORY+File_Representation.h"
#include "store/CATEGORY.h"
#include "store/ContextObject+FileChanges.h"
#include "store/ContextObject.h"
#include "store/ErrorManagement.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"

namespace kestrin {

namespace {
// Callers that do not need the reason may pass a null error; the bool result still reports the
// failure.
void setError(platform::Error* error, platform::Error value) {
    if (error) *error = std::move(value);
}
// The category's store; none, with the error, when it is gone.
std::shared_ptr<ContextObject> storeOf(const CategoryInteractionController& category, platform::Error* error) {
    auto store = category.context();
    if (!store) setError(error, CategoryErrors::categoryNotAvailable());
    return store;
}
}  // namespace

// Both flags only go up here. A later call with false keeps a content change already noted:
// setIconImage with a picture followed by setName leaves catContentHasBeenUpdated_ true.
void CategoryInteractionController::changesOccuredImpactingCatContent(bool content) {
    platform::assertMainQueue();
    catHasBeenUpdated_ = true;
    if (content) catContentHasBeenUpdated_ = true;
}

platform::Value CategoryInteractionController::catInfo() const {
    platform::assertMainQueue();
    return cat_ ? File_Representation::toDictionary(*cat_) : platform::Value();
}

// Holds the PNG in memory until a commit writes it. Passing nullopt drops a pending picture and
// its save flag together, and does not mark the category changed.
void CategoryInteractionController::setIconImage(std::optional<platform::Bytes> png) {
    platform::assertMainQueue();
    iconImage_ = std::move(png);
    iconImageNeedToBeSaved_ = iconImage_.has_value();
    if (iconImage_) changesOccuredImpactingCatContent(true);
}

// Takes either a built-in name or a picture. Given both, it shows an error message and returns
// before the record or any flag is touched.
void CategoryInteractionController::setIconWithNameOrImage(const std::optional<std::string>& name,
                                                           const std::shared_ptr<platform::UIImage>& image) {
    platform::assertMainQueue();
    if (name && image) {
        ErrorManagement::displayCriticalErrorMessage(std::string(kIconNameAndImageMessage));
        return;
    }
    if (name) {
        if (!cat_ || iconName() == *name) return;
        // Asked before setICON replaces the name, so that the answer is about the icon being left.
        const bool hadPicture = isIconFile();
        cat_->setICON(*name);
        // A picture still waiting to be saved is dropped with its flag; otherwise the next commit
        // would write it although the record now names another icon.
        iconImage_.reset();
        iconImageNeedToBeSaved_ = false;
        // The old picture stays on disk until the commit: an edit given up
        // before it keeps the category's icon readable.
        if (hadPicture && !name->empty()) iconFileToBeRemoved_ = true;
        changesOccuredImpactingCatContent(false);
        return;
    }
    if (image && cat_) {
        // Each picture gets a fresh UUID under the image prefix, so it does not reuse the file
        // name of an earlier one. At scale 2.0 the name also ends in "@2x".
        std::string iconName = std::string(kImageIconPrefix) + "/" + CryptoHelper::getUUID();
        const double scale = platform::DeviceProfile::current().scale;
        if (scale == 2.0) iconName += "@2x";
        // Draws the picture into a square of kIconSide points, so one of other proportions is
        // stretched. The false keeps transparency, and at scale 2.0 the bitmap has twice kIconSide
        // pixels per side. The result must be fetched before the context is ended.
        platform::UIGraphicsBeginImageContextWithOptions({kIconSide, kIconSide}, false, scale);
        image->drawInRect({{0, 0}, {kIconSide, kIconSide}});
        auto scaled = platform::UIGraphicsGetImageFromCurrentImageContext();
        platform::UIGraphicsEndImageContext();
        auto png = platform::UIImagePNGRepresentation(scaled);
        // The record is changed only after the PNG exists, so a failed conversion leaves the old
        // icon and the flags as they were.
        if (!png) return;
        cat_->setICON(iconName);
        iconFileToBeRemoved_ = false;
        iconImage_ = std::move(png);
        iconImageNeedToBeSaved_ = true;
    }
    changesOccuredImpactingCatContent(false);
}

bool CategoryInteractionController::saveIconAtURL(const platform::Bytes& png, const std::filesystem::path& url,
                                                  platform::Error* error) {
    platform::assertMainQueue();
    auto store = storeOf(*this, error);
    if (!store) return false;
    // Sealed with the shared configuration key so that every device sharing
    // the store can read the icon.
    platform::Bytes sealed = png;
    // Encryption works in place on the copy, leaving the caller's PNG as it was. A failure returns
    // before anything is written, with the picture still pending.
    if (!Crypto::encrypWithDeviceIDIfNecessary(sealed, std::string(DataKeyFactory::kConfigurationDeviceID),
                                               *vault_->dataKeys())) {
        setError(error, CategoryErrors::fileNotWritten("category icon"));
        return false;
    }
    bool written = false;
    file_structure::createParentDirIfNecessary(url);
    // The callback writes to a local and the result is read on the next line, so saveData has to
    // call it before returning. A callback that has not run counts as a failed write.
    store->saveData(sealed, url, [&written](bool ok) { written = ok; });
    if (!written) {
        // The picture stays pending: the next commit tries again.
        setError(error, CategoryErrors::fileNotWritten("category icon"));
        return false;
    }
    iconImage_.reset();
    iconImageNeedToBeSaved_ = false;
    return true;
}

bool CategoryInteractionController::saveCatFile(platform::Error* error) {
    platform::assertMainQueue();
    auto store = context();
    auto identifier = catID();
    if (!cat_ || !store || !identifier) {
        setError(error, CategoryErrors::categoryNotAvailable());
        return false;
    }
    auto infoURL = file_structure::URLForCategoryInfo(*identifier, *store);
    if (!infoURL) {
        setError(error, CategoryErrors::fileNotWritten("category file"));
        return false;
    }
    // A copy, not a reference to the member: saveIconAtURL resets iconImage_ after a good write
    // while its caller still holds these bytes.
    const std::optional<platform::Bytes> icon =
        iconImageNeedToBeSaved_ && iconImage_ ? iconImage_ : std::optional<platform::Bytes>();
    // The flag alone is not enough: if the record names a picture file again by the time of the
    // commit, nothing is removed and the ordinary path below runs.
    if (iconFileToBeRemoved_ && !isIconFile()) {
        // A built-in icon replaced the user's picture: its file goes once the
        // category file no longer names it.
        if (!saveCategoryInfoIconImageAtURL(catInfo(), std::nullopt, *infoURL, error)) return false;
        auto destination = iconURL();
        if (destination && file_information::fileExist(*destination)) store->removeFile(*destination, nullptr);
        iconFileToBeRemoved_ = false;
        if (!icon) return true;
        if (!destination) {
            setError(error, CategoryErrors::fileNotWritten("category icon"));
            return false;
        }
        return saveIconAtURL(*icon, *destination, error);
    }
    // Reached with the flag still set when the icon is a picture file again; clearing it keeps a
    // later commit from removing a file on the strength of an old request.
    iconFileToBeRemoved_ = false;
    return saveCategoryInfoIconImageAtURL(catInfo(), icon, *infoURL, error);
}

// Writes the category file first and the icon second. If the first write fails, the icon is not
// tried; if only the icon fails, the result is false although the category file is already
// written.
bool CategoryInteractionController::saveCategoryInfoIconImageAtURL(const platform::Value& info,
                                                                   const std::optional<platform::Bytes>& iconImage,
                                                                   const std::filesystem::path& url,
                                                                   platform::Error* error) {
    platform::assertMainQueue();
    auto store = storeOf(*this, error);
    if (!store) return false;
    bool written = false;
    store->writeDictionnary(info, url, [&written](bool ok) { written = ok; });
    if (!written) {
        setError(error, CategoryErrors::fileNotWritten("category file"));
        return false;
    }
    if (!iconImage) return true;
    auto destination = iconURL();
    if (!destination) {
        setError(error, CategoryErrors::fileNotWritten("category icon"));
        return false;
    }
    return saveIconAtURL(*iconImage, *destination, error);
}

// Commits in a fixed order: category file and icon, then the store record, then the notifications.
// Each failure stops the steps after it, so listeners hear only of a commit that reached the
// store. With nothing changed it returns true without writing.
bool CategoryInteractionController::commitChangesWithChangeNotification(bool notify, platform::Error* error) {
    platform::assertMainQueue();
    if (!catHasBeenUpdated_) return true;
    if (informationIsNotAvailable() || !cat_) {
        setError(error, CategoryErrors::categoryNotAvailable());
        return false;
    }
    if (!saveCatFile(error)) return false;
    auto store = context();
    // The category file is already written at this point. A failure here leaves catHasBeenUpdated_
    // set, so another commit writes the file and tries the store again.
    if (!store || !store->commitObject(cat_)) {
        setError(error, CategoryErrors::storeNotSaved());
        return false;
    }
    changesOccuredImpactingCatContent(true);
    // Goes out after every successful commit, whatever notify says. The list refresh below needs
    // more: the caller's wish, an authenticated user and a content refresh that is due.
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kChangedCurrentCategory);
    if (notify && AuthenticationManagement::isAuthenticated() && needContentRefresh()) postNofiticationChange();
    return true;
}

void CategoryInteractionController::postNofiticationChange() const {
    platform::assertMainQueue();
    platform::Value::Dictionary info;
    // The key is present even without an identifier, with an empty value, so listeners must check
    // the value and not just the key.
    info["CATEGORY"] = catID() ? platform::Value(*catID()) : platform::Value();
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kRootControllerRefreshData, nullptr,
                                                                         platform::Value(info));
}

void CategoryInteractionController::sendNotificationForCountCategoryToBeRefresh() const {
    platform::assertMainQueue();
    platform::Value::Dictionary info;
    platform::Value::Array list;
    // Without an identifier the notification still goes out, carrying an empty catList.
    if (auto identifier = catID()) list.emplace_back(*identifier);
    info["catList"] = platform::Value(list);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(FileChanges::kChangeOnItem, nullptr,
                                                                         platform::Value(info));
}

}  // namespace kestrin
