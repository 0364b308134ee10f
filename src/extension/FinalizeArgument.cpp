/*
 * Builds the value handed to the page's script and writes it as JSON, skipping what is not known
 * instead of sending empty entries.
 */
#include "extension/FinalizeArgument.h"

#include <nlohmann/json.hpp>

namespace kestrin::extension {

namespace {

platform::Value field(const std::string& value, const std::optional<std::string>& name, const char* type) {
    platform::Value::Dictionary entry;
    // An unknown field name leaves the key out, so the script can tell it from an empty name.
    if (name) entry.emplace("name", *name);
    entry.emplace("value", value);
    entry.emplace("type", type);
    return platform::Value(std::move(entry));
}

}  // namespace

platform::Value FinalizeArgument::make(const std::optional<std::string>& login,
                                       const std::optional<std::string>& loginName,
                                       const std::optional<std::string>& password,
                                       const std::optional<std::string>& passwordName) {
    platform::Value::Array fields;
    if (login) fields.push_back(field(*login, loginName, "text"));
    if (password) fields.push_back(field(*password, passwordName, "password"));
    platform::Value::Dictionary argument;
    argument.emplace(kFieldsKey, platform::Value(std::move(fields)));
    return platform::Value(std::move(argument));
}

std::string FinalizeArgument::json(const platform::Value& argument) {
    // The ordered form keeps insertion order: login "ann" for field "user" gives
    // {"fields":[{"name":"user","value":"ann","type":"text"}]}.
    nlohmann::ordered_json fields = nlohmann::ordered_json::array();
    // An argument that is no dictionary, or has no list under the key, still gives {"fields":[]}.
    if (const platform::Value* list = argument.dictionary() ? &argument[kFieldsKey] : nullptr; list && list->array()) {
        for (const platform::Value& entry : *list->array()) {
            nlohmann::ordered_json out = nlohmann::ordered_json::object();
            for (const char* key : {"name", "value", "type"}) {
                if (const std::string* text = entry[key].string()) out[key] = *text;
            }
            fields.push_back(std::move(out));
        }
    }
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    root[kFieldsKey] = std::move(fields);
    // Compact output with non-ASCII text kept as UTF-8; invalid bytes become the replacement
    // character, where the default handler would throw.
    return root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace kestrin::extension
