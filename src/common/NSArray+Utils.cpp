/*
 * Joins lists of texts and picks values out of arrays of dictionaries, each time in one pass that
 * keeps the order and leaves the input unchanged.
 */
#include "common/NSArray+Utils.h"

namespace Utils {

std::string concatenatedArrayString(const std::vector<std::string>& array) {
    std::string out;
    for (const std::string& text : array) out += text;
    return out;
}

std::string concatenatedArrayStringWithCharacter(const std::vector<std::string>& array,
                                                 const std::string& separator) {
    std::string out;
    for (const std::string& text : array) {
        out += text;
        out += separator;
    }
    return out;
}

platform::Value::Array arrayWithKey(const platform::Value::Array& array, const std::string& key) {
    platform::Value::Array values;
    for (const platform::Value& element : array) {
        const platform::Value& value = element[key];
        // Skipped elements leave no gap, so a position in the result need not match the position
        // in the input.
        if (!value.isNull()) values.push_back(value);
    }
    return values;
}

std::optional<platform::Value> objectWithKey(const platform::Value::Array& array, const std::string& key,
                                             const platform::Value& value) {
    // Without this check a null value would equal the null read from an element that lacks the
    // key, and that element would be returned.
    if (value.isNull()) return std::nullopt;
    for (const platform::Value& element : array) {
        if (element[key] == value) return element;
    }
    return std::nullopt;
}

std::string htmlList(const std::vector<std::string>& array) {
    std::string out;
    for (const std::string& text : array) out += text + "<br/>";
    return out;
}

}  // namespace Utils
