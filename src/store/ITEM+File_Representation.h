#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform {
class NSManagedObjectContext;
}

namespace kestrin {
class FIELD_VALUE;
class ITEM;
}  // namespace kestrin

// The property-list form of an item: the file "item-info.plist" of its
// folder, also what synchronisation, backups and sharing carry. Readers run
// on the thread of the object's context.
namespace kestrin::File_Representation {

inline const std::vector<std::string> kITEMAttributesToIgnore = {"COUNT", "VIEWED_COUNT", "CAT_NAME",
                                                                 "LAST_OPEN_ON_WEB"};
inline const std::vector<std::string> kITEMRelationshipsToIgnore = {"SECTIONS", "CATEGORY", "FIELD_REL", "TYPE_REL"};
inline constexpr const char* kFieldValuesKey = "FIELD_VALUES";

// "class" = "ITEM", every attribute that has a value (not CAT_NAME, which
// comes from the folder), "FIELD_VALUES" with the form of every field value
// when there is one, and "FIELD_REL" for a template. Every field value is
// written, however many there are.
platform::Value toDictionary(const ITEM& item);

// Applies an item form; answers whether anything changed. CAT_NAME is the
// given category identifier; with `itemID` (the name of the folder the form
// was read from) ITEM_ID comes from it, never from the form. Field values are
// matched by FIELD_NAME: updated, or created; those the array does not name
// stay. A form without "FIELD_VALUES" means the item has none: its field
// values are removed and their rows deleted (only this item's), which counts
// as a change and is logged. A form of another class shows "dict File is no
// ITEM" and changes nothing.
bool updateFromDictionary(ITEM& item, const platform::Value& form, const std::string& categoryID,
                          const std::optional<std::string>& itemID = std::nullopt);

// A new item inserted into the context and filled from the form; null for a
// form of another class. The caller saves the context.
std::shared_ptr<ITEM> createITEMFromDictionary(const platform::Value& form,
                                               const std::shared_ptr<platform::NSManagedObjectContext>& context,
                                               const std::string& categoryID,
                                               const std::optional<std::string>& itemID = std::nullopt);

// The item's first field value whose FIELD_NAME is the name (an absent name
// matches an unnamed field value), or null.
std::shared_ptr<FIELD_VALUE> fieldValueForKey(const ITEM& item, const std::optional<std::string>& fieldName);

}  // namespace kestrin::File_Representation
