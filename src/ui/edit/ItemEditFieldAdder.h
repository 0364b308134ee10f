#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/edit/ItemEditRow.h"

namespace kestrin {

class ItemInterationController;

// The rules by which the item editor adds fields to its list of added fields
// (the rows below the main fields, ending with "Add field"): which template
// fields may still be added, where a field goes by its tag, the row of a
// field of the user's own and whether its name is free. Plain values only.
class ItemEditFieldAdder {
public:
    static constexpr const char* kCustomFieldPrefix = "custom_";
    static constexpr long kFirstCustomFieldTag = 100;

    // The fields that can be added to any item, in this order.
    static const std::vector<std::string>& defaultNoteFields();
    // The default fields that the item's template defines (`templateFieldNames`)
    // and that no added row (other than "Add field") shows yet (exact names):
    // a field the template lacks could not be stored with the item.
    static std::vector<std::string> availableSecondaryFields(const std::vector<ItemEditRow>& secondaryFields,
                                                             const std::vector<std::string>& templateFieldNames);
    // The names of the fields the template of `item` defines.
    static std::vector<std::string> templateFieldNames(ItemInterationController& item);
    // Where a row of that tag goes: before the first row whose tag is greater;
    // none when no row's is ("Add field", tag 1000, keeps the list's end).
    static std::optional<size_t> insertionIndexForTag(const std::vector<ItemEditRow>& secondaryFields, long tag);
    // Whether a custom field name is refused: empty, or its "custom_" name is
    // already an added row or a field stored with the item (exact comparison),
    // so that saving never overwrites a stored value silently.
    static bool doesAFieldAlreadyExistsForName(const std::string& name,
                                               const std::vector<ItemEditRow>& secondaryFields,
                                               const std::vector<std::string>& storedFieldNames);
    // The row of a new custom field: empty text, the chosen type, the name as
    // typed, "custom_" + name, and tag 100 when fewer than two rows are
    // present, else the second-to-last row's tag + 1.
    static ItemEditRow createFakeFieldDictionaryForName(const std::string& name, const std::string& type,
                                                        const std::vector<ItemEditRow>& secondaryFields);
    // Before a custom field's first value is stored: makes its value row with
    // the row's type, so that the field keeps the type chosen for it. Does
    // nothing for another field or one the item already has.
    static void prepareCustomField(ItemInterationController& item, const ItemEditRow& row);
};

}  // namespace kestrin
