#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrin {

// One token of PDF object syntax. Strings come decoded (escapes resolved,
// hex turned to bytes); every other kind keeps its text as written.
struct PDFToken {
    enum class Kind { DictOpen, DictClose, ArrayOpen, ArrayClose, Name, String, Word };
    Kind kind = Kind::Word;
    std::string_view text;  // as written (for String: the whole literal)
    std::string bytes;      // String only: the decoded bytes
};

// Splits bytes into PDF tokens, skipping white space and comments. Words
// are numbers, keywords and any other run of regular characters (braces
// included). It never reads past its input: a token cut by the end (a word
// or name included, since more may follow) makes
// next() answer nothing with incomplete() set; malformed syntax (a stray
// '>', a bad hex digit) sets failed().
class PDFTokenizer {
public:
    explicit PDFTokenizer(std::string_view input, size_t position = 0) : input_(input), position_(position) {}

    // The next token; nothing at the end of input, when cut or on an error.
    std::optional<PDFToken> next();
    // The token `ahead` places on, without consuming anything (a cut or an
    // error met on the way is kept).
    std::optional<PDFToken> peek(size_t ahead = 0);

    std::string_view input() const { return input_; }
    size_t position() const { return position_; }
    void setPosition(size_t position) { position_ = position; }
    bool incomplete() const { return incomplete_; }
    bool failed() const { return failed_; }

    // The value of an unsigned integer word (at most 18 digits); nothing for any other token.
    static std::optional<uint64_t> unsignedValue(const std::optional<PDFToken>& token);
    static bool isWhiteSpace(char c);
    static bool isDelimiter(char c);

private:
    void skipSpaceAndComments();
    bool readLiteralString(PDFToken& token);
    bool readHexString(PDFToken& token);

    std::string_view input_;
    size_t position_;
    bool incomplete_ = false;
    bool failed_ = false;
};

}  // namespace kestrin
