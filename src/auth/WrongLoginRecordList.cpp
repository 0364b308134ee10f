/*
 * Turns the bytes of the break-in list into checked records and back. Input that is oversized,
 * unreadable or not an array is rejected whole, while a malformed entry costs only itself and is
 * counted. Photo names pass a UUID shape test before they are handed out.
 */
#include "auth/WrongLoginRecordList.h"

#include <cctype>

#include "platform/foundation/PropertyList.h"

namespace kestrin {
namespace {

using platform::Value;

// The record as read, or nothing when a known key has the wrong type.
std::optional<Value> checkedRecord(const Value& entry) {
    if (!entry.dictionary()) return std::nullopt;
    // The date is mandatory, unlike the three texts below: an entry without one is dropped even
    // when its code and photo name are good.
    if (!entry[WrongLoginRecordList::kDateKey].date()) return std::nullopt;
    for (const char* key :
         {WrongLoginRecordList::kPasswordKey, WrongLoginRecordList::kUUIDKey, WrongLoginRecordList::kPhotoKey}) {
        const Value& v = entry[key];
        if (!v.isNull() && !v.string()) return std::nullopt;
    }
    return entry;
}

}  // namespace

std::optional<WrongLoginRecordList::Parsed> WrongLoginRecordList::parse(const platform::Bytes& bytes) {
    if (bytes.size() > kMaxFileBytes) return std::nullopt;
    auto list = platform::PropertyList::read(bytes);
    if (!list || !list->array()) return std::nullopt;
    Parsed parsed;
    for (const auto& entry : *list->array()) {
        if (auto record = checkedRecord(entry)) parsed.records.push_back(std::move(*record));
        else ++parsed.skipped;
    }
    return parsed;
}

platform::Bytes WrongLoginRecordList::serialize(const std::vector<Value>& records) {
    Value::Array list(records.begin(), records.end());
    return platform::PropertyList::write(Value(std::move(list)), platform::PropertyList::Format::XML);
}

bool WrongLoginRecordList::isUUIDForm(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Dashes follow groups of 8, 4, 4 and 4 digits: index 8, then 8 + 1 + 4 = 13, 18 and 23,
        // which leaves 24 to 35 for the last twelve.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // The cast is needed because isxdigit is undefined for the negative values a plain char
        // can hold.
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

std::optional<std::string> WrongLoginRecordList::photoName(const Value& record) {
    const std::string* name = record[kPhotoKey].string();
    if (!name || !isUUIDForm(*name)) return std::nullopt;
    return *name;
}

}  // namespace kestrin
