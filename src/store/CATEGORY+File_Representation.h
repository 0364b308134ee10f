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
class CATEGORY;
}

// The property-list form of a category: the file "category-info.plist" of
// its folder. Readers run on the thread of the object's context.
namespace kestrin::File_Representation {

inline const std::vector<std::string> kCATEGORYAttributesToIgnore = {"ENCRYPT_DEVICE", "creationDate"};
inline const std::vector<std::string> kCATEGORYRelationshipsToIgnore = {"ITEMS", "CATEGORY_TYPE_SECTION"};
// Written only for a smart view.
inline const std::vector<std::string> kCATEGORYAttributesToIgnoreInFile = {"smartview_type", "is_smartview",
                                                                           "search_text", "catID_search"};

// "class" = "CATEGORY" and every attribute that has a value (the smart-view
// attributes only for a smart view); no relationship.
platform::Value toDictionary(const CATEGORY& category);
// Applies a category form; answers whether anything changed. ENCRYPT_DEVICE
// and creationDate stay as they are. With `categoryID` (the name of the folder
// the form was read from) the identifier comes from it, never from the form.
// A form of another class shows "dict File is no CATEGORY" and changes nothing.
bool updateFromDictionary(CATEGORY& category, const platform::Value& form,
                          const std::optional<std::string>& categoryID = std::nullopt);
// A new category inserted into the context and filled from the form; null for
// a form of another class.
std::shared_ptr<CATEGORY> createCATEGORYFromDictionary(const platform::Value& form,
                                                       const std::shared_ptr<platform::NSManagedObjectContext>& context,
                                                       const std::optional<std::string>& categoryID = std::nullopt);

}  // namespace kestrin::File_Representation
