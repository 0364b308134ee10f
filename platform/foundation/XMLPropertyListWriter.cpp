#include "platform/foundation/XMLPropertyListWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>


namespace platform {

namespace {

// The library indents a Base64 body by its depth, up to eight tabs, and
// narrows its lines by eight characters per tab from 76.
constexpr size_t kMaxDataIndent = 8;
constexpr size_t kDataLineWidth = 76;

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Base64 of bytes into `to` (room for the whole encoding); answers its length.
size_t encodeLine(std::span<const uint8_t> bytes, char* to) {
    char* at = to;
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t n = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        *at++ = kBase64Alphabet[(n >> 18) & 63];
        *at++ = kBase64Alphabet[(n >> 12) & 63];
        *at++ = kBase64Alphabet[(n >> 6) & 63];
        *at++ = kBase64Alphabet[n & 63];
    }
    if (const size_t rest = bytes.size() - i; rest > 0) {
        const uint32_t n = (uint32_t{bytes[i]} << 16) | (rest == 2 ? uint32_t{bytes[i + 1]} << 8 : 0);
        *at++ = kBase64Alphabet[(n >> 18) & 63];
        *at++ = kBase64Alphabet[(n >> 12) & 63];
        *at++ = rest == 2 ? kBase64Alphabet[(n >> 6) & 63] : '=';
        *at++ = '=';
    }
    return static_cast<size_t>(at - to);
}

class Writer {
public:
    Writer(std::string& out, const XMLPropertyListWriter::LeafWriter& leaf) : out_(out), leaf_(leaf) {}

    void node(const Value& value, size_t depth) {
        switch (value.type()) {
            case Value::Type::Null:
                return;
            case Value::Type::Dictionary:
                return dictionary(*value.dictionary(), depth);
            case Value::Type::Array:
                return array(*value.array(), depth);
            case Value::Type::String:
                return string(*value.string(), depth);
            case Value::Type::Data:
                return data(*value.data(), depth);
            case Value::Type::Integer:
                indent(depth);
                out_ += "<integer>";
                out_ += std::to_string(*value.integer());
                out_ += "</integer>\n";
                return;
            case Value::Type::Boolean:
                indent(depth);
                out_ += *value.boolean() ? "<true/>\n" : "<false/>\n";
                return;
            case Value::Type::Real:
            case Value::Type::Date:
                indent(depth);
                out_ += leaf_(value);
                out_ += '\n';
                return;
        }
    }

    void key(const std::string& text, size_t depth) {
        indent(depth);
        out_ += "<key>";
        escaped(text);
        out_ += "</key>\n";
    }

    void string(const std::string& text, size_t depth) {
        indent(depth);
        out_ += "<string>";
        escaped(text);
        out_ += "</string>\n";
    }

    void data(std::span<const uint8_t> bytes, size_t depth) {
        indent(depth);
        out_ += "<data>\n";
        const size_t bodyIndent = std::min(depth, kMaxDataIndent);
        // Every width is a multiple of four: a line holds whole groups of
        // three bytes, so each line is encoded on its own, straight into place.
        const size_t width = kDataLineWidth - 8 * bodyIndent;
        const size_t perLine = width / 4 * 3;
        const size_t lines = (bytes.size() + perLine - 1) / perLine;
        size_t at = out_.size();
        out_.resize(at + (bytes.size() + 2) / 3 * 4 + lines * (bodyIndent + 1));
        for (size_t from = 0; from < bytes.size(); from += perLine) {
            std::fill_n(out_.begin() + static_cast<std::ptrdiff_t>(at), bodyIndent, '\t');
            at += bodyIndent;
            at += encodeLine(bytes.subspan(from, std::min(perLine, bytes.size() - from)), out_.data() + at);
            out_[at++] = '\n';
        }
        indent(depth);
        out_ += "</data>\n";
    }

private:
    void indent(size_t depth) { out_.append(depth, '\t'); }

    // Texts end at a U+0000, as the library reads them as C strings.
    void escaped(const std::string& text) {
        const std::string_view view(text.c_str(), std::strlen(text.c_str()));
        // The runs between markup characters are copied whole.
        size_t from = 0;
        for (size_t at = 0; at < view.size(); ++at) {
            const char c = view[at];
            const char* entity = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : nullptr;
            if (!entity) continue;
            out_.append(view.substr(from, at - from));
            out_ += entity;
            from = at + 1;
        }
        out_.append(view.substr(from));
    }

    void dictionary(const Value::Dictionary& entries, size_t depth) {
        const bool empty = std::all_of(entries.begin(), entries.end(), [](const auto& e) { return e.second.isNull(); });
        indent(depth);
        if (empty) {
            out_ += "<dict/>\n";
            return;
        }
        out_ += "<dict>\n";
        for (const auto& [key, item] : entries) {
            if (item.isNull()) continue;
            this->key(key, depth + 1);
            node(item, depth + 1);
        }
        indent(depth);
        out_ += "</dict>\n";
    }

    void array(const Value::Array& items, size_t depth) {
        const bool empty = std::all_of(items.begin(), items.end(), [](const Value& v) { return v.isNull(); });
        indent(depth);
        if (empty) {
            out_ += "<array/>\n";
            return;
        }
        out_ += "<array>\n";
        for (const auto& item : items) node(item, depth + 1);
        indent(depth);
        out_ += "</array>\n";
    }

    std::string& out_;
    const XMLPropertyListWriter::LeafWriter& leaf_;
};

// The element writers need no leaf writer: reals and dates never reach them.
const XMLPropertyListWriter::LeafWriter kNoLeaf;

}  // namespace

void XMLPropertyListWriter::appendKey(std::string& out, const std::string& key, size_t depth) {
    Writer(out, kNoLeaf).key(key, depth);
}

void XMLPropertyListWriter::appendString(std::string& out, const std::string& text, size_t depth) {
    Writer(out, kNoLeaf).string(text, depth);
}

void XMLPropertyListWriter::appendData(std::string& out, std::span<const uint8_t> bytes, size_t depth) {
    Writer(out, kNoLeaf).data(bytes, depth);
}

Bytes XMLPropertyListWriter::write(const Value& value, const LeafWriter& leaf) {
    // The text grows in a buffer kept by the thread from one document to the
    // next, so that writing many documents costs one allocation each (the
    // answer) rather than one per doubling of the text; a buffer grown past
    // kKeptCapacity is let go at the end.
    static constexpr size_t kKeptCapacity = 64 * 1024;
    static thread_local std::string buffer;
    std::string out = std::move(buffer);
    out.clear();
    out.reserve(4096);
    out += XMLPropertyListWriter::kHeader;
    Writer writer(out, leaf);
    if (value.isNull())
        writer.node(Value(Value::Dictionary{}), 0);
    else
        writer.node(value, 0);
    out += XMLPropertyListWriter::kFooter;
    Bytes document(out.begin(), out.end());
    // What the document held is wiped before the buffer is kept or freed:
    // property lists may carry sealed values and names.
    std::fill(out.begin(), out.end(), '\0');
    if (out.capacity() <= kKeptCapacity) buffer = std::move(out);
    return document;
}

}  // namespace platform
