#pragma once

#include <string>

#include "platform/foundation/Error.h"

// The failures of category operations that the caller must hear of: a
// category change is either written to its file and its store or answered with
// one of these.
namespace kestrin::CategoryErrors {

inline constexpr const char* kDomain = "CategoryInteractionErrorDomain";

enum Code : long {
    // The category has no record, or its record or store is gone.
    kCategoryNotAvailable = 1,
    // The category file or the icon file could not be written.
    kFileNotWritten = 2,
    // The store refused to save the change.
    kStoreNotSaved = 3,
    // A move or copy target that cannot take the category (the same store, no database).
    kInvalidTarget = 4,
    // Part of a move failed; the source was kept.
    kMoveIncomplete = 5,
};

platform::Error categoryNotAvailable();
platform::Error fileNotWritten(const std::string& what);
platform::Error storeNotSaved();
platform::Error invalidTarget();
platform::Error moveIncomplete();

}  // namespace kestrin::CategoryErrors
