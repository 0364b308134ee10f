/*
 * Applies one test twice: the dictionary itself against the item entity, then each of its field
 * values against theirs. The first misfit ends the check with false, and the information is never
 * changed.
 */
#include "sharing/SharedItemInfoCheck.h"

#include "platform/coredata/NSEntityDescription.h"
#include "platform/coredata/NSManagedObjectModel.h"
#include "store/EntityFormFields.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM+File_Representation.h"
#include "store/ITEM.h"

namespace kestrin {

bool SharedItemInfoCheck::fitsEntity(const platform::Value& form, const char* entityName) const {
    const auto* dictionary = form.dictionary();
    const auto* entity = model_.entityNamed(entityName);
    // An entity the model lacks fails the form instead of letting it through unchecked.
    if (!dictionary || !entity || !EntityFormFields::hasClass(form, entityName)) return false;
    for (const auto& [key, value] : *dictionary) {
        if (key == EntityFormFields::kClassKey) continue;
        if (const auto* attribute = entity->attributeNamed(key)) {
            // Conversion is run only for its verdict; the converted value is dropped.
            platform::Value converted;
            if (!attribute->coerce(value, converted)) return false;
        }
    }
    return true;
}

bool SharedItemInfoCheck::isWellFormed(const platform::Value& info) const {
    if (!fitsEntity(info, ITEM::kEntityName)) return false;
    const platform::Value& values = info[File_Representation::kFieldValuesKey];
    // Null field values are accepted, while any other value that is no array fails.
    if (values.isNull()) return true;
    if (!values.array()) return false;
    for (const auto& element : *values.array())
        if (!fitsEntity(element, FIELD_VALUE::kEntityName)) return false;
    return true;
}

}  // namespace kestrin
