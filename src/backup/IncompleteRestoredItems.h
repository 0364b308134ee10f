#pragma once

namespace kestrin {

class ContextObject;

// A restored store whose database came whole from the backup (the backups of
// earlier versions carry theirs) was not built from its item folders, so it
// can hold an item whose record names a document ("ENC_FILE_NAME") or its own
// icon ("HAS_CUSTOM_BACKGROUND") that the item's folder lacks. Such an item
// would come back looking whole without it: it is reported and left out, as a
// restore that builds the database from the folders and an append leave it
// out; the rest of the store stays. Main thread (the store's context).
class IncompleteRestoredItems {
public:
    // Deletes those items from the store's database and saves it, logging
    // each one. NO when the items could not be read or the save failed; the
    // deletions are then rolled back, so no later save writes them.
    [[nodiscard]] static bool removeFromStore(ContextObject& store);
};

}  // namespace kestrin
