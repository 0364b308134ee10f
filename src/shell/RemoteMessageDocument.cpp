/*
 * Turns downloaded bytes into a checked document or into one error. parse tests the size, then the
 * JSON syntax, then the fields, going down through readMessage to readId and readText. These
 * helpers report a bad field by throwing Fault, which parse catches and turns into a
 * platform::Error, so a caller never receives a half-read document. Optional fields treat JSON
 * null like a missing key.
 */
#include "shell/RemoteMessageDocument.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <nlohmann/json.hpp>

namespace kestrin {

namespace {

using Json = nlohmann::ordered_json;

// A fault found while reading; carries the text of the error.
struct Fault {
    std::string what;
};

// The pointer leads into `object` and is good only while that value lives. It is null for a
// missing key, but not for a key that holds JSON null, so callers must test the value as well.
const Json* member(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::optional<bool> optionalBool(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value || value->is_null()) return std::nullopt;
    if (!value->is_boolean()) throw Fault{std::string("\"") + key + "\" is not a boolean"};
    return value->get<bool>();
}

std::optional<std::string> optionalString(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value || value->is_null()) return std::nullopt;
    if (!value->is_string()) throw Fault{std::string("\"") + key + "\" is not a text"};
    return value->get<std::string>();
}

bool isWebLink(const std::string& url) {
    std::string head = url.substr(0, 8);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    const size_t prefix = head.rfind("https://", 0) == 0 ? 8 : head.rfind("http://", 0) == 0 ? 7 : 0;
    if (prefix == 0 || url.size() == prefix) return false;
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

void readId(const Json& message, RemoteMessage& out) {
    const Json* value = member(message, "id");
    if (!value || value->is_null()) return;
    if (value->is_number_integer()) {
        // Checked before the conversion to a signed number, which could not hold it:
        // 9223372036854775808 is the first value refused.
        if (value->is_number_unsigned() && value->get<uint64_t>() > uint64_t(INT64_MAX)) throw Fault{"\"id\" is too large"};
        out.numericId = value->get<int64_t>();
        out.id = platform::Value(static_cast<long long>(out.numericId));
        return;
    }
    if (!value->is_string()) throw Fault{"\"id\" is neither an integer nor a text of digits"};
    const std::string text = value->get<std::string>();
    const std::optional<int64_t> number = RemoteMessageDocument::digitsValue(text);
    if (!number) throw Fault{"\"id\" is neither an integer nor a text of digits"};
    out.numericId = *number;
    // The text stays as received while numericId holds its value: "007" is kept as "007" and
    // counts as 7.
    out.id = platform::Value(text);
}

RemoteMessage::Text readText(const std::string& language, const Json& value) {
    if (!value.is_object()) throw Fault{"the texts of \"" + language + "\" are not an object"};
    RemoteMessage::Text text;
    text.title = optionalString(value, "title");
    text.description = optionalString(value, "description");
    text.cancelButton = optionalString(value, "cancelButton");
    text.urlButton = optionalString(value, "urlButton");
    text.entryCount = value.size();
    return text;
}

std::optional<RemoteMessage> readMessage(const Json& document, const char* key) {
    const Json* value = member(document, key);
    if (!value || value->is_null()) return std::nullopt;
    if (!value->is_object()) throw Fault{std::string("\"") + key + "\" is not an object"};
    RemoteMessage message;
    message.sendAlertToUsers = optionalBool(*value, "sendAlertToUsers").value_or(false);
    message.isNotification = optionalBool(*value, "is_notification").value_or(false);
    readId(*value, message);
    // An empty address counts as no link, not as a fault.
    if (auto url = optionalString(*value, "url"); url && !url->empty()) {
        if (!isWebLink(*url)) throw Fault{"\"url\" is not an http or https address"};
        message.url = std::move(url);
    }
    if (const Json* info = member(*value, "localizedInfo"); info && !info->is_null()) {
        if (!info->is_object()) throw Fault{"\"localizedInfo\" is not an object"};
        // ordered_json keeps the keys in the document's order. That matters because the search for
        // a language takes the first entry that fits.
        for (const auto& [language, texts] : info->items()) {
            message.localizedInfo.emplace_back(language, readText(language, texts));
        }
    }
    return message;
}

platform::Error invalid(const std::string& what) {
    return platform::Error::withDescription(RemoteMessageDocument::kErrorDomain,
                                            RemoteMessageDocument::kInvalidDocumentError,
                                            "The message document is not valid: " + what + ".");
}

}  // namespace

std::optional<int64_t> RemoteMessageDocument::digitsValue(const std::string& text) {
    // The digits are checked first because from_chars would accept a leading minus sign. Its range
    // error then catches what is too long: "9223372036854775807" is the largest value accepted.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int64_t number = 0;
    const auto [end, result] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (result != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

std::optional<RemoteMessageDocument> RemoteMessageDocument::parse(const platform::Bytes& data, platform::Error* error) {
    if (data.size() > kMaxBytes) {
        platform::fail(error, invalid("it is too large"));
        return std::nullopt;
    }
    // With exceptions switched off, bad syntax gives a discarded value instead of a throw.
    Json json = Json::parse(data.begin(), data.end(), nullptr, false);
    if (json.is_discarded()) {
        platform::fail(error, invalid("it is not JSON"));
        return std::nullopt;
    }
    try {
        if (!json.is_object()) throw Fault{"its top level is not an object"};
        RemoteMessageDocument document;
        const Json* build = member(json, "lastAppStoreBuildAvailable");
        // This field is required: missing, null or of another type, it is a fault, unlike the two
        // messages below.
        if (!build || !build->is_string()) throw Fault{"\"lastAppStoreBuildAvailable\" is not a text"};
        document.lastAppStoreBuildAvailable = build->get<std::string>();
        document.alert = readMessage(json, "alert");
        document.alertBeta = readMessage(json, "alertBeta");
        return document;
    } catch (const Fault& fault) {
        platform::fail(error, invalid(fault.what));
        return std::nullopt;
    }
}

}  // namespace kestrin
