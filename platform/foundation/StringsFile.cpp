/*
 * Turns the text of a string table into a map with one forward pass over the characters. A cursor
 * class hands out quoted strings and single expected characters, stepping over spaces and comments
 * before each of them, and parse() chains these calls as key, '=', value, ';' until the text ends
 * or a call fails.
 */
#include "platform/foundation/StringsFile.h"

#include <cctype>
#include <optional>

#include "platform/foundation/ByteCodec.h"

namespace platform {
namespace {

class Reader {
public:
    // Keeps a reference to the text, which must outlive the Reader.
    explicit Reader(const std::string& text) : text_(text) {}

    void skipSpaceAndComments() {
        for (;;) {
            while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
            // compare() throws for a position past the size but accepts the size itself, so every
            // step must leave pos_ at most at the end.
            if (text_.compare(pos_, 2, "/*") == 0) {
                const auto end = text_.find("*/", pos_ + 2);
                // An unclosed comment swallows the rest of the text.
                pos_ = end == std::string::npos ? text_.size() : end + 2;
            } else if (text_.compare(pos_, 2, "//") == 0) {
                const auto end = text_.find('\n', pos_);
                pos_ = end == std::string::npos ? text_.size() : end + 1;
            } else {
                return;
            }
        }
    }

    bool atEnd() const { return pos_ >= text_.size(); }

    bool expect(char c) {
        skipSpaceAndComments();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        // On a mismatch the cursor stays at the character found, after any space and comments
        // skipped.
        return false;
    }

    std::optional<std::string> quoted() {
        if (!expect('"')) return std::nullopt;
        std::string out;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"') return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size()) return std::nullopt;
            const char e = text_[pos_++];
            switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'u': case 'U': {
                    if (pos_ + 4 > text_.size()) return std::nullopt;
                    unsigned code = 0;
                    for (int i = 0; i < 4; ++i) {
                        const int digit = ByteCodec::hexDigitValue(text_[pos_++]);
                        if (digit < 0) return std::nullopt;
                        code = code * 16 + static_cast<unsigned>(digit);
                    }
                    appendUtf8(out, code);
                    break;
                }
                default: out += e; break;
            }
        }
        return std::nullopt;
    }

private:
    static void appendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    const std::string& text_;
    size_t pos_ = 0;
};

}  // namespace

std::map<std::string, std::string> StringsFile::parse(const std::string& text) {
    std::map<std::string, std::string> table;
    Reader reader(text);
    for (;;) {
        reader.skipSpaceAndComments();
        if (reader.atEnd()) break;
        auto key = reader.quoted();
        if (!key || !reader.expect('=')) break;
        auto value = reader.quoted();
        if (!value || !reader.expect(';')) break;
        // Stored only once the ';' has been read; a repeated key takes the later value.
        table[*key] = *value;
    }
    return table;
}

}  // namespace platform
