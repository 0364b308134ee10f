// Double protection of a category: a password of its own that gates the
// category's item actions, and the checks screens follow to lock them.
#include "crypto/DataKeyFactory.h"
#include "items/CategoryInteractionController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "store/AuthenticationManagement.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/PasswordClassCategory.h"

namespace kestrin {

// Returning early on an unchanged value matters: without it, setting false on an unprotected
// category would clear the fields and mark a change for nothing. Turning protection on sets only
// the flag; no password is stored here.
void CategoryInteractionController::setDoubleProtected(bool value) {
    platform::assertMainQueue();
    if (!cat_ || value == isDoubleProtected()) return;
    cat_->setIS_MASTER_CODE_PROTECTED(value);
    if (!value) {
        // Without protection nothing of the old password may stay behind.
        cat_->setENC_PASSWORD(std::nullopt);
        cat_->setENC_PASSWORD_TYPE(std::nullopt);
        // Each answer goes together with its question, so no recovery data outlives the password
        // it belonged to.
        cat_->setENC_SEC_ANSWER_1(std::nullopt);
        cat_->setENC_SEC_QUESTION_1(std::nullopt);
        cat_->setENC_SEC_ANSWER_2(std::nullopt);
        cat_->setENC_SEC_QUESTION_2(std::nullopt);
        cat_->setPASSWORD_LAST_CHANGED_DATE(std::nullopt);
    }
    changesOccuredImpactingCatContent(true);
}

bool CategoryInteractionController::isPasswordForDoubleProtectionSetup() const {
    platform::assertMainQueue();
    // Tests only that a password type is stored. It opens nothing, so it can be true where
    // isPasswordSetup is false because no image can be read.
    return cat_ && cat_->ENC_PASSWORD_TYPE().has_value();
}

bool CategoryInteractionController::isPasswordSetup() const {
    platform::assertMainQueue();
    // The image is asked for with the same shared key that the upgrade reseals with. An absent
    // image and an empty one both count as no password.
    auto image = getPasswordImageWithKey(DataKeyFactory::kConfigurationDeviceID);
    return image && !image->empty();
}

std::optional<std::string> CategoryInteractionController::getPasswordImageWithKey(const std::string& key) const {
    platform::assertMainQueue();
    if (!cat_) return std::nullopt;
    return PasswordClassCategory::passwordImageForRecord(*vault_->files(), *cat_, key);
}

std::optional<std::string> CategoryInteractionController::getSecondSecurityQuestionWithKey(
    const std::string& key) const {
    platform::assertMainQueue();
    if (!cat_) return std::nullopt;
    return vault_->files()->decryptDataWithDeviceRef(cat_->ENC_SEC_QUESTION_2(), key);
}

bool CategoryInteractionController::isPasswordGood(const std::optional<std::string>& password) const {
    platform::assertMainQueue();
    if (!cat_) return false;
    return PasswordClassCategory::isPasswordGoodForRecord(*vault_->files(), *cat_, password);
}

bool CategoryInteractionController::authenticatePassword(const std::optional<std::string>& password) {
    platform::assertMainQueue();
    // A failed attempt also overwrites the flag, so a wrong password locks a category that was
    // open. The flag is set before the notifications so that observers reading the state back see
    // the new result.
    internalIsLoggued_ = isPasswordGood(password);
    triggerChangeValueForKey("isUserLoggued");
    triggerChangeValueForKey("isItemCreationNotPossible");
    triggerChangeValueForKey("isItemActionNotPossible");
    return internalIsLoggued_;
}

// An unprotected category counts as logged in whatever the flag holds. With protection on, only
// the last authenticatePassword result decides.
bool CategoryInteractionController::isUserLoggued() const { return !isDoubleProtected() || internalIsLoggued_; }

bool CategoryInteractionController::isItemActionNotPossible() const {
    platform::assertMainQueue();
    // The general login comes first: while it is missing, even an unprotected category refuses
    // item actions.
    if (!AuthenticationManagement::isAuthenticated()) return true;
    return !isUserLoggued();
}

bool CategoryInteractionController::isItemCreationNotPossible1() const {
    platform::assertMainQueue();
    // Differs from isItemActionNotPossible only by refusing smart views too, logged in or not.
    if (!AuthenticationManagement::isAuthenticated() || isSmartView()) return true;
    return !isUserLoggued();
}

// Reads the given store, not this controller's own. An empty list can mean that the fetch gave
// nothing, that there are no categories, or that all are protected.
std::vector<std::string> CategoryInteractionController::notDoubleProtectedCategoryIds(
    const ContextObject& store) const {
    platform::assertMainQueue();
    std::vector<std::string> ids;
    auto categories = ContextManagement::categoryInManagedContext(store.moc(), nullptr);
    if (!categories) return ids;
    for (const auto& category : *categories)
        if (!category->IS_MASTER_CODE_PROTECTED().value_or(false))
            if (auto id = category->categoryId()) ids.push_back(*id);
    return ids;
}

}  // namespace kestrin
