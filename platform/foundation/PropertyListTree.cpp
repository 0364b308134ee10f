/*
 * Turns bytes into a libplist tree and hands out light views into it. Parsing passes through gates
 * in a fixed order: length, shape, a search for U+0000 suited to the format, and only then the
 * library, because the later steps rely on what the earlier ones have ruled out. The tree object
 * owns the root, while nodes, texts and data are borrowed from it. UTF-8 is checked only when a
 * text or key is read, so a parsed tree may still hold entries that the accessors refuse.
 */
#include "platform/foundation/PropertyListTree.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <plist/plist.h>

#include "platform/foundation/BinaryPropertyListStrings.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListShape.h"
#include "platform/foundation/UnicodeText.h"

namespace platform {
namespace {

// The escapes spell the UTF-8 bytes of a curly apostrophe. A hex escape takes in every hex digit
// after it, so this works because 't' is none; a following letter from a to f would need a split
// literal.
constexpr const char* kWrongFormat =
    "The data couldn\xE2\x80\x99t be read because it isn\xE2\x80\x99t in the correct format.";
constexpr const char* kHoldsNul =
    "The data couldn\xE2\x80\x99t be read because a text in it holds the character U+0000, "
    "which a property list cannot carry.";
constexpr const char* kNotUTF8 =
    "The data couldn\xE2\x80\x99t be read because a text in it is not valid UTF-8.";
constexpr const char* kTooMany =
    "The data couldn\xE2\x80\x99t be read because it holds too many values.";
constexpr const char* kTooLarge = "The data couldn\xE2\x80\x99t be read because it is too large.";

plist_t nodeOf(void* node) { return static_cast<plist_t>(node); }

}  // namespace

const char* PropertyListTree::shapeRefusal(const Bytes& bytes) {
    switch (PropertyListShape::measure(bytes)) {
        case PropertyListShape::Verdict::Within: return nullptr;
        case PropertyListShape::Verdict::TooDeep: return PropertyListTree::kNestedTooDeeply;
        case PropertyListShape::Verdict::TooMany: return kTooMany;
        case PropertyListShape::Verdict::TooLarge: return kTooLarge;
        case PropertyListShape::Verdict::Malformed: return kWrongFormat;
    }
    return kWrongFormat;
}

// Freeing the root frees the nodes below it too, so no Node, text view or data span may be used
// after the tree is gone.
void PropertyListTree::Free::operator()(void* node) const {
    if (node) plist_free(nodeOf(node));
}

// U+0000 needs a test of its own because a zero byte is well-formed UTF-8.
const char* PropertyListTree::textRefusal(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return kHoldsNul;
    if (!unicode::isWellFormedUTF8(text)) return kNotUTF8;
    return nullptr;
}

Error PropertyListTree::formatError(const std::string& why) {
    return Error::withDescription(NSCocoaErrorDomain, PropertyList::kReadCorruptError, why);
}

std::optional<PropertyListTree> PropertyListTree::parse(const Bytes& bytes, Error* error) {
    // The library takes a 32-bit length, so a larger size would be cut short by the cast below.
    if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) {
        fail(error, formatError(kWrongFormat));
        return std::nullopt;
    }
    // The library builds and frees its tree by recursion and expands every
    // reference of a binary document: depth and size are measured first.
    if (const char* why = shapeRefusal(bytes)) {
        fail(error, formatError(why));
        return std::nullopt;
    }
    plist_t root = nullptr;
    const auto* text = reinterpret_cast<const char*>(bytes.data());
    const auto length = static_cast<uint32_t>(bytes.size());
    static constexpr char kBinaryMagic[] = "bplist00";
    // U+0000 is refused before the library sees the bytes: its accessors stop
    // the process on such a text. XML cannot carry that character at all.
    if (bytes.size() >= 8 && std::equal(kBinaryMagic, kBinaryMagic + 8, text)) {
        switch (BinaryPropertyListStrings::scan(bytes)) {
            case BinaryPropertyListStrings::Verdict::Clean:
                break;
            case BinaryPropertyListStrings::Verdict::HoldsNul:
                fail(error, formatError(kHoldsNul));
                return std::nullopt;
            case BinaryPropertyListStrings::Verdict::Malformed:
                fail(error, formatError(kWrongFormat));
                return std::nullopt;
        }
        plist_from_bin(text, length, &root);
    } else {
        if (std::memchr(text, 0, length)) {
            fail(error, formatError(kHoldsNul));
            return std::nullopt;
        }
        plist_from_xml(text, length, &root);
    }
    // The results of the two library calls are not looked at: a root that is still null is the one
    // sign of failure for both formats.
    if (!root) {
        fail(error, formatError(kWrongFormat));
        return std::nullopt;
    }
    return PropertyListTree(root);
}

bool PropertyListTree::Node::isDictionary() const {
    return node_ && plist_get_node_type(nodeOf(node_)) == PLIST_DICT;
}

std::size_t PropertyListTree::Node::count() const { return isDictionary() ? plist_dict_get_size(nodeOf(node_)) : 0; }

// A missing key or a node of another type gives a null node, on which this operator works again,
// so lookups can be chained, as in root()["a"]["b"], and tested once at the end.
PropertyListTree::Node PropertyListTree::Node::operator[](const char* key) const {
    if (!isDictionary()) return Node();
    return Node(plist_dict_get_item(nodeOf(node_), key));
}

// Answers true without calling `visit` when the node is no dictionary or no iterator could be
// made, so true alone does not show that an entry was seen.
bool PropertyListTree::Node::forEachEntry(const std::function<bool(std::string_view, Node)>& visit) const {
    if (!isDictionary()) return true;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(nodeOf(node_), &it);
    if (!it) return true;
    bool whole = true;
    for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        // Keys have no pointer-and-length accessor, and the key accessor stops
        // the process on a key holding U+0000: parse() refuses such input.
        plist_dict_next_item(nodeOf(node_), it, &key, &item);
        // The library allocates a copy of the key for each entry, and this frees it however the
        // round ends. The view given to `visit` is therefore good only during that call.
        std::unique_ptr<char, decltype(&std::free)> owned(key, &std::free);
        // A null item marks the end of the dictionary.
        if (!item) break;
        if (!key) continue;
        if (textRefusal(key) || !visit(std::string_view(key), Node(item))) {
            whole = false;
            break;
        }
    }
    std::free(it);
    return whole;
}

std::optional<std::string_view> PropertyListTree::Node::text() const {
    if (!node_ || plist_get_node_type(nodeOf(node_)) != PLIST_STRING) return std::nullopt;
    uint64_t length = 0;
    // Read with its length: the copying accessor stops the process on a text
    // holding U+0000.
    const char* text = plist_get_string_ptr(nodeOf(node_), &length);
    // A text node without characters answers an empty view, so callers can tell it from nothing,
    // which means a wrong type or a refused text.
    if (!text) return std::string_view();
    const std::string_view view(text, length);
    if (textRefusal(view)) return std::nullopt;
    return view;
}

std::optional<std::span<const uint8_t>> PropertyListTree::Node::data() const {
    if (!node_ || plist_get_node_type(nodeOf(node_)) != PLIST_DATA) return std::nullopt;
    uint64_t length = 0;
    const char* bytes = plist_get_data_ptr(nodeOf(node_), &length);
    // As with texts, an empty data node differs from a node that holds no data.
    if (!bytes) return std::span<const uint8_t>();
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes), length);
}

}  // namespace platform
