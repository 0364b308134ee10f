/*
 * Builds the errors with which edits and batch commits are answered, each pairing one code with an
 * English text under the shared domain. Callers tell the cases apart by the code; the text only
 * adds a field name or the description of a cause.
 */
#include "items/ItemErrors.h"

namespace kestrin::ItemErrors {

// Takes the field's name and not its value, so the text that could not be encrypted does not end
// up in the message.
platform::Error valueNotEncrypted(const std::string& fieldName) {
    return platform::Error::withDescription(
        kDomain, kValueNotEncrypted,
        "The value of " + fieldName + " cannot be encrypted: the data key of the item is not available");
}

platform::Error noSuchField(const std::string& fieldName) {
    return platform::Error::withDescription(kDomain, kNoSuchField, "The item has no field named " + fieldName);
}

platform::Error duplicateField(const std::string& fieldName) {
    return platform::Error::withDescription(
        kDomain, kDuplicateField, "Unexpected error setting value: more than one value for Fieldname " + fieldName);
}

platform::Error itemNotAvailable() {
    return platform::Error::withDescription(kDomain, kItemNotAvailable, "The item is not available");
}

// Only the cause's description goes into the new text. Its domain and code are not carried over,
// so code that must branch on them has to look at the cause before it is wrapped.
platform::Error saveFailed(const platform::Error& cause) {
    return platform::Error::withDescription(kDomain, kSaveFailed,
                                            "The change could not be saved: " + cause.localizedDescription());
}

platform::Error batchMixesStores() {
    return platform::Error::withDescription(kDomain, kBatchMixesStores,
                                            "The items of one batch commit must belong to one store");
}

platform::Error batchFilesNotWritten(const platform::Error& cause) {
    return platform::Error::withDescription(kDomain, kBatchFilesNotWritten,
                                            "The items' files could not be written: " + cause.localizedDescription());
}

}  // namespace kestrin::ItemErrors
