/*
 * Works out which fields the editor's secondary list can still gain, where a new row belongs and
 * what a user-made field's row looks like. The functions keep no state of their own and work on
 * the rows and names passed in; prepareCustomField alone acts on the item's fields. User-made
 * fields are told apart by kCustomFieldPrefix in front of their name, and creation, duplicate
 * check and preparation all rely on it.
 */
#include "ui/edit/ItemEditFieldAdder.h"

#include <algorithm>

#include "items/FieldInteractionController.h"
#include "items/ItemInterationController.h"
#include "store/ITEM_FIELD.h"

namespace kestrin {

// The order here is the order in which fields are offered, since availableSecondaryFields walks
// this list.
const std::vector<std::string>& ItemEditFieldAdder::defaultNoteFields() {
    static const std::vector<std::string> fields = {
        "addNote",       "addContactName", "addContactPhone",  "addContactMobile",
        "addContactEmail", "addWebsiteUrl",  "addWebsiteLogin", "addWebsitePassword",
    };
    return fields;
}

// A name is offered if the template has it and no row shows it. With addNote and addWebsiteUrl in
// the template and addNote on show, the result is addWebsiteUrl alone. Template names outside the
// default list are never offered.
std::vector<std::string> ItemEditFieldAdder::availableSecondaryFields(const std::vector<ItemEditRow>& secondaryFields,
                                                                      const std::vector<std::string>& templateFieldNames) {
    std::vector<std::string> available;
    for (const auto& name : defaultNoteFields()) {
        if (std::find(templateFieldNames.begin(), templateFieldNames.end(), name) == templateFieldNames.end()) continue;
        const bool shown = std::any_of(secondaryFields.begin(), secondaryFields.end(), [&](const ItemEditRow& row) {
            return row.kind != ItemEditRow::Kind::AddField && row.fieldName == name;
        });
        if (!shown) available.push_back(name);
    }
    return available;
}

std::vector<std::string> ItemEditFieldAdder::templateFieldNames(ItemInterationController& item) {
    std::vector<std::string> names;
    for (const auto& field : item.FieldInteractionControllers())
        if (field && field->configField())
            if (auto name = field->configField()->FIELD_NAME()) names.push_back(*name);
    return names;
}

// Expects rows in ascending tag order. For tags 10, 20, 40 a new 20 gets index 2, after its equal;
// a new 50 gets no index.
std::optional<size_t> ItemEditFieldAdder::insertionIndexForTag(const std::vector<ItemEditRow>& secondaryFields,
                                                               long tag) {
    for (size_t i = 0; i < secondaryFields.size(); ++i)
        if (secondaryFields[i].tag > tag) return i;
    return std::nullopt;
}

bool ItemEditFieldAdder::doesAFieldAlreadyExistsForName(const std::string& name,
                                                        const std::vector<ItemEditRow>& secondaryFields,
                                                        const std::vector<std::string>& storedFieldNames) {
    // An empty name counts as taken, so it is refused like a duplicate.
    if (name.empty()) return true;
    // Both lists hold prefixed names, so the typed name needs the prefix before comparing. The
    // match is exact, including case.
    const std::string key = kCustomFieldPrefix + name;
    const bool added = std::any_of(secondaryFields.begin(), secondaryFields.end(),
                                   [&](const ItemEditRow& row) { return row.fieldName == key; });
    return added || std::find(storedFieldNames.begin(), storedFieldNames.end(), key) != storedFieldNames.end();
}

ItemEditRow ItemEditFieldAdder::createFakeFieldDictionaryForName(const std::string& name, const std::string& type,
                                                                 const std::vector<ItemEditRow>& secondaryFields) {
    ItemEditRow row;
    row.kind = ItemEditRow::Kind::Field;
    // The last row is "Add field", so the one before it supplies the tag: if that is 31, the new
    // row gets 32. With fewer than two rows there is no such neighbour and numbering starts at the
    // constant.
    row.tag = secondaryFields.size() < 2 ? kFirstCustomFieldTag : secondaryFields[secondaryFields.size() - 2].tag + 1;
    row.type = type;
    row.localizedFieldName = name;
    row.fieldName = kCustomFieldPrefix + name;
    return row;
}

// Repeated calls for one row add nothing once the item holds a field of that name. Rows without
// the prefix or without a type are passed over.
void ItemEditFieldAdder::prepareCustomField(ItemInterationController& item, const ItemEditRow& row) {
    if (!row.fieldName || row.fieldName->rfind(kCustomFieldPrefix, 0) != 0 || row.type.empty()) return;
    if (!item.item()) return;
    for (const auto& field : item.customFieldInteractionControllers())
        if (field && field->name() == row.fieldName) return;
    FieldInteractionController::fieldInteractionControllerForFieldName(*row.fieldName, row.type, item.item());
}

}  // namespace kestrin
