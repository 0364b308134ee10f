#pragma once

#include <optional>
#include <string>
#include <variant>

#include "platform/foundation/Date.h"

namespace kestrin {

class ItemInterationController;

// Reads an item's value by the key a display mode names, for sorting,
// grouping and second lines: "order", "favoriteOrder", "title", "mainLogin",
// "mainPassword", "mainPasswordSecurityLevel",
// "mainPasswordSecurityLevelDescription", "lastModifDate",
// "lastModificationDateShortFormat", "lastGroupedModificationDate",
// "fileSize", "itemSize", "groupedItemSize". An unknown key has no value. The
// strength keys read the item's own rating, so lists and the item agree.
// Main thread (the item decrypts its values there).
class ItemKeyValue {
public:
    using Value = std::variant<std::monostate, double, std::string, platform::Date>;
    static Value valueForKey(ItemInterationController& item, const std::string& key);
    // The value as text (numbers without decimals); none when it has no value.
    static std::optional<std::string> textForKey(ItemInterationController& item, const std::string& key);
    // Orders two values: no value first, then numbers, texts, dates; -1, 0, 1.
    static int compare(const Value& a, const Value& b, bool caseInsensitive);
};

}  // namespace kestrin
