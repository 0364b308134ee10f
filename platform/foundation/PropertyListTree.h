#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"

namespace platform {

// A property list parsed by libplist and read where it lies: a reader that
// needs a few entries of a large file takes them from the parsed tree instead
// of turning the whole tree into values first. parse() accepts exactly the
// bytes PropertyList::read accepts before it converts (PropertyList::read is
// built on it); texts and keys are checked as they are read, with the same
// rules. Not copyable; movable (nodes stay valid across a move).
class PropertyListTree {
public:
    // A node of the tree, valid while its tree lives. A null node (absent
    // entry) answers nothing.
    class Node {
    public:
        Node() = default;
        explicit operator bool() const { return node_ != nullptr; }
        bool isDictionary() const;
        // Entries of a dictionary; 0 for any other node.
        std::size_t count() const;
        // The value under `key` in a dictionary; a null node when the key is
        // absent or this is no dictionary.
        Node operator[](const char* key) const;
        // Calls `visit` with each entry of a dictionary, in the file's order,
        // until it answers false. Answers whether the walk went through:
        // false when `visit` stopped it or a key is no valid text (the walk
        // stops there).
        bool forEachEntry(const std::function<bool(std::string_view key, Node value)>& visit) const;
        // The text of a text node, where it lies; nothing for another node or
        // for a text no value can carry (see textRefusal).
        std::optional<std::string_view> text() const;
        // The bytes of a data node, where they lie; nothing for another node.
        std::optional<std::span<const uint8_t>> data() const;
        // The library's node, for the converters inside this layer.
        void* handle() const { return node_; }

    private:
        friend class PropertyListTree;
        explicit Node(void* node) : node_(node) {}
        void* node_ = nullptr;
    };

    // Parses XML or binary property-list bytes; nothing and an error (code
    // PropertyList::kReadCorruptError) for anything else. Never crashes on
    // bad input.
    static std::optional<PropertyListTree> parse(const Bytes& bytes, Error* error = nullptr);

    Node root() const { return Node(root_.get()); }

    // Why a text of a parsed tree cannot be a value; nullptr when it can.
    // Texts hold no U+0000 (no value of the app can carry it) and are valid
    // UTF-8 (the XML reader passes any bytes through, which no list written
    // from them could carry back).
    static const char* textRefusal(std::string_view text);
    // Why a document must not be read, measured before anything is built
    // from it (see PropertyListShape); nullptr when it may be read.
    static const char* shapeRefusal(const Bytes& bytes);
    // The reason given for a document nested deeper than its reader allows.
    static constexpr const char* kNestedTooDeeply =
        "The data couldn\xE2\x80\x99t be read because its values are nested too deeply.";
    // The error of bytes that are no usable property list, with its reason.
    static Error formatError(const std::string& why);

private:
    struct Free {
        void operator()(void* node) const;
    };
    explicit PropertyListTree(void* root) : root_(root) {}
    std::unique_ptr<void, Free> root_;
};

}  // namespace platform
