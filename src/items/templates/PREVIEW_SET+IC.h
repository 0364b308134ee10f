#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace kestrin {
class ItemInterationController;
class PREVIEW_SET;
class PreviewFactory;
}  // namespace kestrin

// Template-set operations on a PREVIEW_SET of the configuration store.
namespace kestrin::IC {

std::string englishTitle(const PREVIEW_SET& set);
// NAME localised.
std::string title(const PREVIEW_SET& set);
// Every template of the set, offered or not.
size_t previewCount(const PREVIEW_SET& set);
// Controllers of the set's templates in the user's list of `templates`, in that list's order.
std::vector<std::shared_ptr<ItemInterationController>> itemICs(PreviewFactory& templates,
                                                               const std::shared_ptr<PREVIEW_SET>& set);
// {"title": NAME, "iconFile": ICON}.
platform::Value toDictionary(const PREVIEW_SET& set);

}  // namespace kestrin::IC
