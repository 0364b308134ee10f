/*
 * Builds a template's type dictionary in layers: the type's description first, then the item's own
 * entries, and last the removal of the keys that are not wanted.
 */
#include "items/templates/ITEM+Type.h"
#include "store/ITEM+File_Representation.h"
#include "store/ITEM.h"
#include "store/TYPE.h"

namespace kestrin::Type {

std::optional<std::string> uniqueIdentifier(const ITEM& item) {
    auto type = item.TYPE_REL();
    return type ? type->NAME() : std::nullopt;
}

const std::vector<std::string>& unecessaryKeys() {
    static const std::vector<std::string> keys = {"ORDER",     "IS_DEFAULT", "ENCRYPT_DEVICE", "ENC_ITEM_NAME",
                                                  "ALL_ORDER", "FAV_ORDER",  "STATUS",         "HAS_CUSTOM_BACKGROUND"};
    return keys;
}

std::optional<platform::Value> typeToDicitonnary(const ITEM& item) {
    // A name can only come from a present type, so TYPE_REL() can be dereferenced below.
    if (!uniqueIdentifier(item)) return std::nullopt;
    platform::Value dictionary = platform::Value::Dictionary{};
    if (auto description = item.TYPE_REL()->DESCRIPTION()) dictionary.set("CONFIG_TYPE_DESCRIPTION", *description);
    const platform::Value own = File_Representation::toDictionary(item);
    // Copied after the description, so an item entry under the same key would win.
    if (const auto* entries = own.dictionary())
        for (const auto& [key, value] : *entries) dictionary.set(key, value);
    // Removal comes last because these keys arrive with the item's entries.
    for (const auto& key : unecessaryKeys()) dictionary.erase(key);
    return dictionary;
}

}  // namespace kestrin::Type
