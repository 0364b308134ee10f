#pragma once

#include <string>

#include "platform/foundation/Error.h"

// The failures of edits through the item and field interaction controllers
// that the caller must hear of: an edit is either stored or answered with one
// of these, never dropped in silence.
namespace kestrin::ItemErrors {

inline constexpr const char* kDomain = "ItemInteractionErrorDomain";

enum Code : long {
    // The text could not be encrypted (the data key of the item's device is
    // not loaded); the stored value was kept.
    kValueNotEncrypted = 1,
    // The item has no value row of that name and nothing defines one.
    kNoSuchField = 2,
    // More than one value row carries the name; nothing was stored.
    kDuplicateField = 3,
    // The item is not available (deleted, dropped, or its store not started).
    kItemNotAvailable = 4,
    // The store refused to save the change.
    kSaveFailed = 5,
    // A batch commit was given items of more than one store; nothing was committed.
    kBatchMixesStores = 6,
    // An item's files in a batch commit could not be written; the item was not committed.
    kBatchFilesNotWritten = 7,
};

platform::Error valueNotEncrypted(const std::string& fieldName);
platform::Error noSuchField(const std::string& fieldName);
platform::Error duplicateField(const std::string& fieldName);
platform::Error itemNotAvailable();
platform::Error saveFailed(const platform::Error& cause);
platform::Error batchMixesStores();
platform::Error batchFilesNotWritten(const platform::Error& cause);

}  // namespace kestrin::ItemErrors
