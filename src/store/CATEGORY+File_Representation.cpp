/*
 * Converts a category to and from its property-list form, leaving the handling of single
 * attributes to EntityFormFields. Creating checks the form's class before it inserts anything and
 * then fills the new object through the update function, so both paths apply the same attributes.
 * The context is not saved here; that stays with the caller.
 */
#include "store/CATEGORY+File_Representation.h"

#include "platform/coredata/NSManagedObjectContext.h"
#include "store/CATEGORY.h"
#include "store/EntityFormFields.h"
#include "store/ErrorManagement.h"
#include "store/NSManagedObject+Utils.h"

namespace kestrin::File_Representation {

platform::Value toDictionary(const CATEGORY& category) {
    const bool smartView = category.is_smartview().value_or(false);
    return EntityFormFields::writeAttributes(
        category, smartView ? std::vector<std::string>{} : kCATEGORYAttributesToIgnoreInFile);
}

bool updateFromDictionary(CATEGORY& category, const platform::Value& form,
                          const std::optional<std::string>& categoryID) {
    if (!EntityFormFields::hasClass(form, CATEGORY::kEntityName)) {
        ErrorManagement::displayCriticalErrorMessage("dict File is no CATEGORY");
        return false;
    }
    // The identifier is put into a copy, so the caller's form stays as it was and the loop below
    // applies the identifier like any other key.
    platform::Value effective = form;
    if (categoryID) effective.set("categoryId", platform::Value(*categoryID));
    bool changed = false;
    // The |= calls applyKey for every key, even after one has already reported a change.
    for (const auto& key : Utils::objectAttributesIgnoringAttributesList(category, kCATEGORYAttributesToIgnore,
                                                                         kCATEGORYRelationshipsToIgnore))
        changed |= EntityFormFields::applyKey(category, effective, key);
    return changed;
}

std::shared_ptr<CATEGORY> createCATEGORYFromDictionary(const platform::Value& form,
                                                       const std::shared_ptr<platform::NSManagedObjectContext>& context,
                                                       const std::optional<std::string>& categoryID) {
    if (!EntityFormFields::hasClass(form, CATEGORY::kEntityName)) {
        ErrorManagement::displayCriticalErrorMessage("dict File is no CATEGORY");
        return nullptr;
    }
    if (!context) return nullptr;
    auto category =
        std::dynamic_pointer_cast<CATEGORY>(context->insertNewObjectForEntityForName(CATEGORY::kEntityName));
    if (!category) return nullptr;
    // The result is dropped: a new category is returned whether or not the form changed an
    // attribute.
    updateFromDictionary(*category, form, categoryID);
    return category;
}

}  // namespace kestrin::File_Representation
