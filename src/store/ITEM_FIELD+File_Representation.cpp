/*
 * Writes a field definition as a form of attributes alone, ignoring none; the item writer nests
 * it.
 */
#include "store/ITEM_FIELD+File_Representation.h"

#include "store/EntityFormFields.h"
#include "store/ITEM_FIELD.h"

namespace kestrin::File_Representation {

platform::Value toDictionary(const ITEM_FIELD& itemField) { return EntityFormFields::writeAttributes(itemField, {}); }

}  // namespace kestrin::File_Representation
