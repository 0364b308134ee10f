#include "platform/foundation/PropertyList.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include <plist/plist.h>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyListScalarText.h"
#include "platform/foundation/PropertyListTree.h"
#include "platform/foundation/XMLPropertyListReader.h"
#include "platform/foundation/XMLPropertyListWriter.h"

namespace platform {
namespace {

// Owns one libplist node tree.
struct PlistDeleter {
    void operator()(void* node) const {
        if (node) plist_free(static_cast<plist_t>(node));
    }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Owns a buffer malloc'ed by libplist.
struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

plist_t toPlist(const Value& value) {
    switch (value.type()) {
        case Value::Type::Null:
            return nullptr;
        case Value::Type::Dictionary: {
            plist_t dict = plist_new_dict();
            for (const auto& [key, item] : *value.dictionary()) {
                if (plist_t node = toPlist(item)) plist_dict_set_item(dict, key.c_str(), node);
            }
            return dict;
        }
        case Value::Type::Array: {
            plist_t array = plist_new_array();
            for (const auto& item : *value.array()) {
                if (plist_t node = toPlist(item)) plist_array_append_item(array, node);
            }
            return array;
        }
        case Value::Type::String:
            return plist_new_string(value.string()->c_str());
        case Value::Type::Data: {
            const Bytes& bytes = *value.data();
            return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        case Value::Type::Date: {
            // Property-list dates count from 2001; the library keeps seconds and microseconds.
            const auto parts = PropertyListScalarText::dateParts(*value.date());
            return plist_new_date(parts.seconds, parts.micros);
        }
        case Value::Type::Integer:
            // Eight-byte integers are written signed, so negative values survive.
            return plist_new_uint(static_cast<uint64_t>(*value.integer()));
        case Value::Type::Real:
            return plist_new_real(*value.real());
        case Value::Type::Boolean:
            return plist_new_bool(*value.boolean() ? 1 : 0);
    }
    return nullptr;
}

constexpr const char* kForeignType =
    "The data couldn\xE2\x80\x99t be read because it holds a value of a type that is not accepted.";

const char* textRefusal(std::string_view text) { return PropertyListTree::textRefusal(text); }

// Turns a parsed tree into values. `refused` is set to the reason when a
// text or a key cannot be a value (see textRefusal), or when the limits
// refuse the tree.
Value fromPlist(plist_t node, int depth, const PropertyList::ReadLimits& limits, const char*& refused) {
    if (refused || !node) return {};
    // A hostile file could nest without end; a property list of the app never
    // goes near the default depth.
    if (depth > limits.maxDepth) {
        if (limits.plainTypesOnly || limits.maxDepth < 512) refused = PropertyListTree::kNestedTooDeeply;
        return {};
    }
    if (limits.plainTypesOnly) {
        switch (plist_get_node_type(node)) {
            case PLIST_DICT: case PLIST_ARRAY: case PLIST_STRING: case PLIST_DATA: case PLIST_DATE:
            case PLIST_UINT: case PLIST_REAL: case PLIST_BOOLEAN:
                break;
            default:
                refused = kForeignType;
                return {};
        }
    }
    switch (plist_get_node_type(node)) {
        case PLIST_DICT: {
            Value::Dictionary dict;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            if (!it) return Value(dict);
            for (;;) {
                char* key = nullptr;
                plist_t item = nullptr;
                // Keys have no pointer-and-length accessor, and the key accessor
                // stops the process on a key holding U+0000: read() refuses such
                // input before the tree is walked.
                plist_dict_next_item(node, it, &key, &item);
                if (!item) {
                    std::free(key);
                    break;
                }
                std::unique_ptr<char, FreeDeleter> owned(key);
                if (key) {
                    if (const char* why = textRefusal(key)) {
                        refused = why;
                        break;
                    }
                }
                Value child = fromPlist(item, depth + 1, limits, refused);
                if (key && !child.isNull()) dict[key] = std::move(child);
            }
            std::free(it);
            return Value(std::move(dict));
        }
        case PLIST_ARRAY: {
            Value::Array array;
            const uint32_t count = plist_array_get_size(node);
            array.reserve(count);
            for (uint32_t i = 0; i < count; ++i) {
                Value child = fromPlist(plist_array_get_item(node, i), depth + 1, limits, refused);
                if (!child.isNull()) array.push_back(std::move(child));
            }
            return Value(std::move(array));
        }
        case PLIST_STRING: {
            // Read with its length: the copying accessor stops the process on
            // a text holding U+0000.
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            if (!text) return Value(std::string());
            if (const char* why = textRefusal(std::string_view(text, length))) {
                refused = why;
                return {};
            }
            return Value(std::string(text, length));
        }
        case PLIST_DATA: {
            char* bytes = nullptr;
            uint64_t length = 0;
            plist_get_data_val(node, &bytes, &length);
            std::unique_ptr<char, FreeDeleter> owned(bytes);
            Bytes data(reinterpret_cast<uint8_t*>(bytes), reinterpret_cast<uint8_t*>(bytes) + (bytes ? length : 0));
            return Value(std::move(data));
        }
        case PLIST_DATE: {
            int32_t sec = 0;
            int32_t usec = 0;
            plist_get_date_val(node, &sec, &usec);
            // The library truncates the seconds toward zero and hands back
            // the size of the fraction: before 2001 the fraction counts back.
            // (Within the first second before 2001 the sign is lost: such a
            // date reads as the same fraction after it.)
            const double fraction = usec / 1e6;
            return Value(Date::fromTimeIntervalSinceReferenceDate(sec < 0 ? sec - fraction : sec + fraction));
        }
        case PLIST_UINT:
        case PLIST_UID: {
            uint64_t number = 0;
            if (plist_get_node_type(node) == PLIST_UID) plist_get_uid_val(node, &number);
            else plist_get_uint_val(node, &number);
            return Value(static_cast<long long>(number));
        }
        case PLIST_REAL: {
            double number = 0;
            plist_get_real_val(node, &number);
            return Value(number);
        }
        case PLIST_BOOLEAN: {
            uint8_t flag = 0;
            plist_get_bool_val(node, &flag);
            return Value(flag != 0);
        }
        default:
            return {};
    }
}

Error formatError(const std::string& why) { return PropertyListTree::formatError(why); }

}  // namespace

std::optional<Value> PropertyList::read(const Bytes& bytes, Error* error) { return read(bytes, ReadLimits{}, error); }

std::optional<Value> PropertyList::read(const Bytes& bytes, const ReadLimits& limits, Error* error) {
    // The documents the app writes are read without the library's tree; the
    // reader leaves every other document, and every refusal, to the library.
    // Every document is measured first (PropertyListTree::parse refuses the
    // same): the app's own reader builds values without a bound on their number.
    if (const char* why = PropertyListTree::shapeRefusal(bytes)) {
        fail(error, formatError(why));
        return std::nullopt;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (auto value = XMLPropertyListReader::read(text, limits.maxDepth)) return value;
    return readWithLibrary(bytes, limits, error);
}

std::optional<Value> PropertyList::readWithLibrary(const Bytes& bytes, const ReadLimits& limits, Error* error) {
    std::optional<PropertyListTree> tree = PropertyListTree::parse(bytes, error);
    if (!tree) return std::nullopt;
    const char* refused = nullptr;
    Value value = fromPlist(static_cast<plist_t>(tree->root().handle()), 0, limits, refused);
    if (refused) {
        fail(error, formatError(refused));
        return std::nullopt;
    }
    return value;
}

std::optional<Value> PropertyList::readFile(const std::filesystem::path& path, Error* error) {
    auto bytes = NSFileManager::contentsAtPath(path, error);
    if (!bytes) return std::nullopt;
    return read(*bytes, error);
}

Bytes PropertyList::write(const Value& value, Format format) {
    if (format == Format::Binary) return writeWithLibrary(value, format);
    // Reals and dates keep the library's own text form, written here as the
    // library writes it; what the native form leaves out (reals that are not
    // finite) is written by the library alone and its element taken from
    // that document.
    return XMLPropertyListWriter::write(value, [](const Value& leaf) {
        if (auto element = PropertyListScalarText::element(leaf)) return *element;
        const Bytes document = writeWithLibrary(leaf, Format::XML);
        const std::string_view text(reinterpret_cast<const char*>(document.data()), document.size());
        static constexpr std::string_view kOpen = "<plist version=\"1.0\">\n";
        static constexpr std::string_view kClose = "\n</plist>";
        const size_t start = text.find(kOpen);
        const size_t end = text.rfind(kClose);
        if (start == std::string_view::npos || end == std::string_view::npos || end < start + kOpen.size())
            return std::string();
        return std::string(text.substr(start + kOpen.size(), end - start - kOpen.size()));
    });
}

Bytes PropertyList::writeWithLibrary(const Value& value, Format format) {
    PlistPtr root(value.isNull() ? plist_new_dict() : toPlist(value));
    char* out = nullptr;
    uint32_t length = 0;
    if (format == Format::XML) plist_to_xml(static_cast<plist_t>(root.get()), &out, &length);
    else plist_to_bin(static_cast<plist_t>(root.get()), &out, &length);
    std::unique_ptr<char, FreeDeleter> owned(out);
    if (!out) return {};
    return Bytes(reinterpret_cast<uint8_t*>(out), reinterpret_cast<uint8_t*>(out) + length);
}

bool PropertyList::writeFile(const Value& value, const std::filesystem::path& path, Format format,
                             Error* error) {
    const Bytes bytes = write(value, format);
    if (bytes.empty()) return fail(error, formatError("The property list could not be written."));
    return NSFileManager::writeAtomically(path, bytes, NSFileManager::Protection::Complete, error);
}

}  // namespace platform
