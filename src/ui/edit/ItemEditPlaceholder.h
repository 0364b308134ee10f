#pragma once

#include <string>

#include "platform/foundation/Value.h"

namespace kestrin {

// The placeholders of the item editor's fields, taken from the card
// template's own placeholder texts: the text is reduced (lower case, no
// spaces) and rewritten into the localisation key of the card template text
// it came from, then translated. Pure functions.
class ItemEditPlaceholder {
public:
    // The localisation key for a template placeholder text: lower-cased, spaces
    // removed, then the known fragments replaced one after another.
    static std::string localizationKey(const std::string& placeholder);
    // The template placeholder of a field: the "placeHolder" of the "mainView"
    // of the last entry of the structure whose "fieldName" equals the name
    // ignoring case; "" when none.
    static std::string templatePlaceholder(const platform::Value& xibStructure, const std::string& fieldName);
    // The translated placeholder shown in the editor ("" when the template has none).
    static std::string placeholderForField(const platform::Value& xibStructure, const std::string& fieldName);
};

}  // namespace kestrin
