/*
 * Turns an item and its field values into a property-list form and applies such a form back to the
 * store. Writing takes the attributes first, then each to-many relationship whose objects have a
 * writer. Reading refuses a form of another class before touching anything, sets the category,
 * then goes through the item's keys, with field values handled apart from plain attributes.
 * Creation inserts a row and fills it by the same path as an update. Nothing here saves the
 * context, so changes stay pending until the caller does.
 */
#include "store/ITEM+File_Representation.h"

#include "platform/coredata/NSEntityDescription.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/log/DDLog.h"
#include "store/EntityFormFields.h"
#include "store/ErrorManagement.h"
#include "store/FIELD_VALUE+File_Representation.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM.h"
#include "store/ITEM_FIELD+File_Representation.h"
#include "store/ITEM_FIELD.h"
#include "store/NSManagedObject+Utils.h"

namespace kestrin::File_Representation {

namespace {

constexpr const char* kItemIDKey = "ITEM_ID";

// Applies the "FIELD_VALUES" array of a form; answers whether anything changed.
bool applyFieldValues(ITEM& item, const platform::Value& array) {
    // Collected with |=, which does not short-circuit: later elements are still applied once one
    // has changed something.
    bool changed = false;
    auto context = item.managedObjectContext();
    for (const platform::Value& element : *array.array()) {
        if (!element.dictionary()) continue;
        // Stays empty when FIELD_NAME is missing or is not a string; the lookup then looks for an
        // unnamed field value.
        std::optional<std::string> name;
        if (const auto* text = element["FIELD_NAME"].string()) name = *text;
        // The lookup runs afresh for each element, so it also sees the field values attached
        // earlier in this loop.
        if (auto existing = fieldValueForKey(item, name)) {
            changed |= updateFromDictionary(*existing, element);
            continue;
        }
        auto created = createFIELD_VALUEFromDictionary(element, context);
        if (!created) continue;
        item.addFIELD_VALUESObject(created);
        changed = true;
    }
    return changed;
}

// The form names no field value: the item has none. The rows are deleted
// rather than left behind without an item.
bool removeFieldValues(ITEM& item) {
    // A vector of its own, so unlinking inside the loop does not disturb the iteration, and its
    // size is still right for the log line.
    auto values = item.FIELD_VALUES();
    if (values.empty()) return false;
    auto context = item.managedObjectContext();
    for (const auto& value : values) {
        // Unlinked first, so the item stops listing the value even when there is no context to
        // delete the row from.
        item.removeFIELD_VALUESObject(value);
        if (context) context->deleteObject(value);
    }
    DDLogInfo("Item {}: {} field values removed, the item form has none", item.ITEM_ID().value_or(std::string()),
              values.size());
    return true;
}

}  // namespace

platform::Value toDictionary(const ITEM& item) {
    platform::Value form = EntityFormFields::writeAttributes(item, kITEMAttributesToIgnore);
    for (const auto& relationship : item.entity().relationships()) {
        if (!relationship.isToMany()) continue;
        platform::Value::Array forms;
        const auto related = item.objectsForRelationship(relationship.name());
        forms.reserve(related.size());
        // The runtime class picks the writer. An object of any other class is left out with a
        // warning, and the rest of the relationship is still written.
        for (const auto& object : related) {
            if (const auto* fieldValue = dynamic_cast<const FIELD_VALUE*>(object.get()))
                forms.push_back(toDictionary(*fieldValue));
            else if (const auto* itemField = dynamic_cast<const ITEM_FIELD*>(object.get()))
                forms.push_back(toDictionary(*itemField));
            else
                DDLogWarn("Class not supported{}", object->entity().name());
        }
        // An empty relationship leaves no key. For FIELD_VALUES this matters on reading:
        // updateFromDictionary takes the missing key to mean that the item has none.
        if (!forms.empty()) form.set(relationship.name(), platform::Value(std::move(forms)));
    }
    return form;
}

bool updateFromDictionary(ITEM& item, const platform::Value& form, const std::string& categoryID,
                          const std::optional<std::string>& itemID) {
    if (!EntityFormFields::hasClass(form, ITEM::kEntityName)) {
        ErrorManagement::displayCriticalErrorMessage("dict File is no ITEM");
        return false;
    }
    bool changed = false;
    // An unset CAT_NAME differs from any string, even an empty one, so it is then set and counts
    // as a change.
    if (item.CAT_NAME() != categoryID) {
        item.setCAT_NAME(categoryID);
        changed = true;
    }
    // The identifier taken from the item's folder stands in for the form's:
    // only that entry differs, so the form itself is not copied.
    platform::Value identifier;
    if (itemID) identifier.set(kItemIDKey, platform::Value(*itemID));
    for (const auto& key :
         Utils::objectAttributesIgnoringAttributesList(item, kITEMAttributesToIgnore, kITEMRelationshipsToIgnore)) {
        // FIELD_VALUES is absent from kITEMRelationshipsToIgnore, which is why it turns up among
        // these keys. Adding it to that list would stop field values from being read.
        if (key == kFieldValuesKey) {
            // Only a null value clears the field values. One of another type, such as a string, is
            // logged and leaves the existing rows as they are.
            const platform::Value& values = form[key];
            if (values.array())
                changed |= applyFieldValues(item, values);
            else if (values.isNull())
                changed |= removeFieldValues(item);
            else
                DDLogWarn("Type {} is not supported ({})", "non-array", "NSArray");
            continue;
        }
        // With itemID "A1" and a form whose ITEM_ID is "B2", this key is read from identifier and
        // the item gets "A1". Without itemID, "B2" is applied.
        changed |= EntityFormFields::applyKey(item, itemID && key == kItemIDKey ? identifier : form, key);
    }
    return changed;
}

std::shared_ptr<ITEM> createITEMFromDictionary(const platform::Value& form,
                                               const std::shared_ptr<platform::NSManagedObjectContext>& context,
                                               const std::string& categoryID,
                                               const std::optional<std::string>& itemID) {
    // Checked before the insertion, so that a refused form leaves no blank row in the context.
    if (!EntityFormFields::hasClass(form, ITEM::kEntityName)) {
        ErrorManagement::displayCriticalErrorMessage("dict File is no ITEM");
        return nullptr;
    }
    if (!context) return nullptr;
    auto item = std::dynamic_pointer_cast<ITEM>(context->insertNewObjectForEntityForName(ITEM::kEntityName));
    if (!item) return nullptr;
    // The result is not needed: the class was checked above, and a new item is returned whether or
    // not the form changed anything in it.
    updateFromDictionary(*item, form, categoryID, itemID);
    return item;
}

std::shared_ptr<FIELD_VALUE> fieldValueForKey(const ITEM& item, const std::optional<std::string>& fieldName) {
    // When several field values share a name, the first in relationship order is returned, so
    // applyFieldValues updates that one and leaves the others alone.
    for (const auto& value : item.FIELD_VALUES())
        if (value->FIELD_NAME() == fieldName) return value;
    return nullptr;
}

}  // namespace kestrin::File_Representation
