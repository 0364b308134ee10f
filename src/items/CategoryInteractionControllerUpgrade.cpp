// Category records written by earlier versions brought to the current form.
#include <array>

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "items/CategoryInteractionController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "store/CATEGORY.h"
#include "store/EncFileManagement.h"
#include "store/ITEM.h"

namespace kestrin {

namespace {

// One double-protection value of a category record: how to read and write it.
struct SealedValue {
    // Pointers to members let one loop handle all six fields without repeating the code for each.
    std::optional<platform::Bytes> (CATEGORY::*get)() const;
    void (CATEGORY::*set)(const std::optional<platform::Bytes>&);
};

// The getter and setter in a row must name the same field, or a resealed value would land in
// another one. A further sealed field needs a row here to be carried over.
constexpr std::array<SealedValue, 6> kSealedValues{{
    {&CATEGORY::ENC_PASSWORD, &CATEGORY::setENC_PASSWORD},
    {&CATEGORY::ENC_PASSWORD_TYPE, &CATEGORY::setENC_PASSWORD_TYPE},
    {&CATEGORY::ENC_SEC_ANSWER_1, &CATEGORY::setENC_SEC_ANSWER_1},
    {&CATEGORY::ENC_SEC_ANSWER_2, &CATEGORY::setENC_SEC_ANSWER_2},
    {&CATEGORY::ENC_SEC_QUESTION_1, &CATEGORY::setENC_SEC_QUESTION_1},
    {&CATEGORY::ENC_SEC_QUESTION_2, &CATEGORY::setENC_SEC_QUESTION_2},
}};

// The values sealed for `device` sealed again with the shared category key,
// all or none: none when one of them cannot be opened or sealed again.
bool resealForCategoryKey(const EncFileManagement& files, CATEGORY& record, const std::string& device) {
    const std::string categoryKey(DataKeyFactory::kConfigurationDeviceID);
    // Results are collected here first, so a failure at, say, the fourth value leaves the record
    // untouched rather than sealed partly with each key.
    std::array<std::optional<platform::Bytes>, kSealedValues.size()> resealed;
    for (size_t n = 0; n < kSealedValues.size(); ++n) {
        const auto sealed = (record.*kSealedValues[n].get)();
        // An absent or empty value has nothing to convert and is no failure; its slot stays empty
        // and the second loop skips it.
        if (!sealed || sealed->empty()) continue;
        const auto clear = files.decryptDataWithDeviceRef(sealed, device);
        if (!clear) return false;
        resealed[n] = files.encryptStringForDeviceRef(clear, categoryKey);
        if (!resealed[n]) return false;
    }
    // Reached only when every present value was resealed, so the record is written from here on
    // without a failure path.
    for (size_t n = 0; n < kSealedValues.size(); ++n)
        if (resealed[n]) (record.*kSealedValues[n].set)(resealed[n]);
    return true;
}

}  // namespace

bool CategoryInteractionController::upgradeCat() {
    platform::assertMainQueue();
    if (!cat_ || informationIsNotAvailable()) return false;
    bool changed = false;
    // Runs before the items are handled, because they take this id as their CAT_NAME.
    if (cat_->categoryId().value_or("").empty()) {
        cat_->setcategoryId(CryptoHelper::getUUID());
        changed = true;
    }
    // The items are held in a local, so clearing their CATEGORY does not disturb the loop.
    // Afterwards they refer to the category by id instead of by relation.
    if (const auto attached = cat_->ITEMS(); !attached.empty()) {
        for (const auto& item : attached) {
            item->setCATEGORY(nullptr);
            item->setCAT_NAME(cat_->categoryId());
        }
        changed = true;
    }
    // A non-empty ENCRYPT_DEVICE names the device the values were sealed for. It is cleared only
    // once they are resealed, or when the category is unprotected; after a failure it stays, so a
    // later call can still open them and try again.
    if (const auto device = cat_->ENCRYPT_DEVICE(); device && !device->empty()) {
        const bool protectedCategory = cat_->IS_MASTER_CODE_PROTECTED().value_or(false);
        if (!protectedCategory || resealForCategoryKey(*vault_->files(), *cat_, *device)) {
            cat_->setENCRYPT_DEVICE(std::nullopt);
            changed = true;
        }
    }
    if (!changed) return false;
    // Sent once, after all the steps, however many of them changed something.
    postNofiticationChange();
    return true;
}

bool CategoryInteractionController::checkPossibleUpgrade() {
    platform::assertMainQueue();
    // A true result also guarantees that cat_ is set, which the next line relies on. An unchanged
    // record is not saved.
    if (!upgradeCat()) return false;
    if (auto context = cat_->managedObjectContext()) EncFileManagement::saveDBInContext(context);
    return true;
}

}  // namespace kestrin
