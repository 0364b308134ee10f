#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace kestrin {

class FIELD_VALUE;

// Writes the change of a few value rows to their store at once, alone: the
// change goes through a private context on the store's coordinator, so the
// other pending edits of the shared context (items being edited elsewhere)
// are neither written nor disturbed, and the shared context keeps the same
// values in memory. A row not yet in the store (its item not yet committed)
// has nothing to update: it reaches the store with its item's commit. Main
// thread, like the rows.
namespace FieldValueRowSave {

// Stores the current values of the named attributes of each row. NO and an
// error when the store refuses; nothing of it is then written.
bool saveAttributes(const std::vector<std::shared_ptr<FIELD_VALUE>>& rows, const std::vector<std::string>& keys,
                    platform::Error* error);

// Deletes each row from its store and from the shared context. NO and an
// error when the store refuses; the rows then stay, in the store and in memory.
bool deleteRows(const std::vector<std::shared_ptr<FIELD_VALUE>>& rows, platform::Error* error);

}  // namespace FieldValueRowSave

}  // namespace kestrin
