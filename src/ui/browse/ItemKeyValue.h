#pragma once

#include <functional>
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
// "fileSize", "itemSize", "groupedItemSize". An unknown key has no value.
// Main thread (the item decrypts its values there).
class ItemKeyValue {
public:
    using Value = std::variant<std::monostate, double, std::string, platform::Date>;
    // The strength level (0 none .. 5) of a password and the label of a level.
    using StrengthLevel = std::function<int(const std::string& password)>;
    using StrengthDescription = std::function<std::string(int level)>;

    static Value valueForKey(ItemInterationController& item, const std::string& key);
    // The value as text (numbers without decimals); none when it has no value.
    static std::optional<std::string> textForKey(ItemInterationController& item, const std::string& key);
    // Orders two values: no value first, then numbers, texts, dates; -1, 0, 1.
    static int compare(const Value& a, const Value& b, bool caseInsensitive);

    // The password tools install their checker; until then a plain estimate
    // from length and kinds of characters is used.
    static void setStrengthChecker(StrengthLevel level, StrengthDescription description);
    static int securityLevelForPassword(const std::optional<std::string>& password);
    static std::string securityLevelDescription(int level);
};

}  // namespace kestrin
