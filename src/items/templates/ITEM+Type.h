#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace kestrin {
class ITEM;
}

// A template's type as a dictionary.
namespace kestrin::Type {

// The NAME of the template's type.
std::optional<std::string> uniqueIdentifier(const ITEM& item);
// The keys a type dictionary leaves out.
const std::vector<std::string>& unecessaryKeys();
// Nothing without a type name; else "CONFIG_TYPE_DESCRIPTION" (when the type
// has one) with the item's dictionary form, the unnecessary keys removed.
std::optional<platform::Value> typeToDicitonnary(const ITEM& item);

}  // namespace kestrin::Type
