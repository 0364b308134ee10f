/*
 * Builds the errors that category operations answer with, each pairing one code of the header with
 * the shared domain and an English text; callers tell failures apart by domain and code.
 */
#include "items/CategoryErrors.h"

namespace kestrin::CategoryErrors {

platform::Error categoryNotAvailable() {
    return platform::Error::withDescription(kDomain, kCategoryNotAvailable, "The category is not available.");
}
// The argument lands inside the sentence, so pass a bare noun: "icon file" gives "The icon file
// could not be written."
platform::Error fileNotWritten(const std::string& what) {
    return platform::Error::withDescription(kDomain, kFileNotWritten, "The " + what + " could not be written.");
}
platform::Error storeNotSaved() {
    return platform::Error::withDescription(kDomain, kStoreNotSaved, "The category could not be saved.");
}
platform::Error invalidTarget() {
    return platform::Error::withDescription(kDomain, kInvalidTarget, "The category cannot go to that store.");
}
platform::Error moveIncomplete() {
    return platform::Error::withDescription(kDomain, kMoveIncomplete,
                                            "The category could not be moved completely; it was kept in place.");
}

}  // namespace kestrin::CategoryErrors
