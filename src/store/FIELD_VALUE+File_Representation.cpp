/*
 * Writes a field value as a dictionary and reads one back through the shared EntityFormFields
 * steps, steered by the header's name lists. The lists differ: ENC_URL is written but ignored on
 * reading, so an update keeps the stored one.
 */
#include "store/FIELD_VALUE+File_Representation.h"

#include "platform/coredata/NSManagedObjectContext.h"
#include "store/EntityFormFields.h"
#include "store/ErrorManagement.h"
#include "store/FIELD_VALUE.h"
#include "store/NSManagedObject+Utils.h"

namespace kestrin::File_Representation {

platform::Value toDictionary(const FIELD_VALUE& fieldValue) {
    return EntityFormFields::writeAttributes(fieldValue, kFIELD_VALUEUnusedValues);
}

bool updateFromDictionary(FIELD_VALUE& fieldValue, const platform::Value& form) {
    if (!EntityFormFields::hasClass(form, FIELD_VALUE::kEntityName)) {
        ErrorManagement::displayCriticalErrorMessage("dict File is no FILED VALUE");
        return false;
    }
    // Gathered with |= and not ||, which would stop applying keys after the first change.
    bool changed = false;
    for (const auto& key : Utils::objectAttributesIgnoringAttributesList(fieldValue, kFIELD_VALUEAttributesToIgnore,
                                                                         kFIELD_VALUERelationshipsToIgnore))
        changed |= EntityFormFields::applyKey(fieldValue, form, key);
    return changed;
}

std::shared_ptr<FIELD_VALUE> createFIELD_VALUEFromDictionary(
    const platform::Value& form, const std::shared_ptr<platform::NSManagedObjectContext>& context) {
    // Checked before the insert, so that a form of another class leaves no empty record in the
    // context.
    if (!EntityFormFields::hasClass(form, FIELD_VALUE::kEntityName)) {
        ErrorManagement::displayCriticalErrorMessage("dict File is no FIELD_VALUE");
        return nullptr;
    }
    if (!context) return nullptr;
    auto fieldValue =
        std::dynamic_pointer_cast<FIELD_VALUE>(context->insertNewObjectForEntityForName(FIELD_VALUE::kEntityName));
    if (!fieldValue) return nullptr;
    // The answer is dropped: a form that changes nothing still yields the new record.
    updateFromDictionary(*fieldValue, form);
    return fieldValue;
}

}  // namespace kestrin::File_Representation
