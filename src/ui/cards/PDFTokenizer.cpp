/*
 * Cuts a view of bytes into PDF tokens, one per call. next() skips space and comments, picks a
 * branch by the first character, hands strings to the two string readers and takes other tokens as
 * slices of the input. The methods share one read position and two flags. Once a cut or malformed
 * input sets a flag, next() answers nothing from then on, even after setPosition(). A token's text
 * points into the input, so those bytes must outlive it.
 */
#include "ui/cards/PDFTokenizer.h"

#include "platform/foundation/ByteCodec.h"

namespace kestrin {

// With at most 18 digits the largest value is 999999999999999999, which fits in 64 bits, so the
// loop needs no overflow check. Signs and decimal points are refused: "007" gives 7, but "+5" and
// "1.0" give nothing.
std::optional<uint64_t> PDFTokenizer::unsignedValue(const std::optional<PDFToken>& token) {
    if (!token || token->kind != PDFToken::Kind::Word || token->text.empty() || token->text.size() > 18)
        return std::nullopt;
    uint64_t value = 0;
    for (const char c : token->text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

bool PDFTokenizer::isWhiteSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool PDFTokenizer::isDelimiter(char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '/' || c == '%';
}

// The line end that closes a comment is left in place, and the next turn of the loop skips it as
// white space.
void PDFTokenizer::skipSpaceAndComments() {
    while (position_ < input_.size()) {
        const char c = input_[position_];
        if (isWhiteSpace(c)) {
            ++position_;
        } else if (c == '%') {
            while (position_ < input_.size() && input_[position_] != '\n' && input_[position_] != '\r') ++position_;
        } else {
            return;
        }
    }
}

// Runs next() ahead + 1 times and then puts the position back, so peek(0) is the coming token and
// peek(2) the third one.
std::optional<PDFToken> PDFTokenizer::peek(size_t ahead) {
    const size_t saved = position_;
    std::optional<PDFToken> token;
    for (size_t i = 0; i <= ahead; ++i) {
        token = next();
        if (!token) break;
    }
    // A cut or failure seen ahead stays: the caller will meet it anyway.
    position_ = saved;
    return token;
}

std::optional<PDFToken> PDFTokenizer::next() {
    if (failed_ || incomplete_) return std::nullopt;
    skipSpaceAndComments();
    if (position_ >= input_.size()) return std::nullopt;
    const size_t start = position_;
    PDFToken token;
    const char c = input_[position_];
    switch (c) {
        case '(':
            if (!readLiteralString(token)) return std::nullopt;
            token.kind = PDFToken::Kind::String;
            break;
        case '<':
            // A '<' as the last byte could begin either "<<" or a hex string, so this counts as a
            // cut, not as bad syntax.
            if (position_ + 1 >= input_.size()) {
                incomplete_ = true;
                return std::nullopt;
            }
            if (input_[position_ + 1] == '<') {
                position_ += 2;
                token.kind = PDFToken::Kind::DictOpen;
            } else {
                if (!readHexString(token)) return std::nullopt;
                token.kind = PDFToken::Kind::String;
            }
            break;
        case '>':
            if (position_ + 1 >= input_.size()) {
                incomplete_ = true;
                return std::nullopt;
            }
            if (input_[position_ + 1] != '>') {
                failed_ = true;
                return std::nullopt;
            }
            position_ += 2;
            token.kind = PDFToken::Kind::DictClose;
            break;
        case '[':
            ++position_;
            token.kind = PDFToken::Kind::ArrayOpen;
            break;
        case ']':
            ++position_;
            token.kind = PDFToken::Kind::ArrayClose;
            break;
        case ')':
            failed_ = true;
            return std::nullopt;
        default: {
            // The slash is itself a delimiter: without this step the loop below would stop at once
            // and take nothing.
            if (c == '/') ++position_;
            while (position_ < input_.size() && !isWhiteSpace(input_[position_]) &&
                   !isDelimiter(input_[position_]))
                ++position_;
            if (position_ >= input_.size()) {
                // More of the word may follow.
                position_ = start;
                // The position stays at the word's first byte, as it does when a string is cut. An
                // input ending in "obj" holds the word back, while "obj" and a line feed gives it.
                incomplete_ = true;
                return std::nullopt;
            }
            token.kind = c == '/' ? PDFToken::Kind::Name : PDFToken::Kind::Word;
            break;
        }
    }
    token.text = input_.substr(start, position_ - start);
    return token;
}

// Balanced parentheses belong to the string: "(a(b)c)" decodes to "a(b)c", as only the ')' that
// brings the depth to 0 ends it. The position moves only on that success.
bool PDFTokenizer::readLiteralString(PDFToken& token) {
    size_t at = position_ + 1;
    int depth = 1;
    std::string& out = token.bytes;
    while (at < input_.size()) {
        const char c = input_[at++];
        if (c == '(') {
            ++depth;
            out += c;
        } else if (c == ')') {
            if (--depth == 0) {
                position_ = at;
                return true;
            }
            out += c;
        } else if (c == '\r') {
            // An end of line in a string reads as one line feed.
            if (at < input_.size() && input_[at] == '\n') ++at;
            out += '\n';
        } else if (c != '\\') {
            out += c;
        } else {
            if (at >= input_.size()) break;
            const char e = input_[at++];
            switch (e) {
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                // A backslash before a line end joins the two lines: nothing is added, and a CR LF
                // pair goes as one.
                case '\r':
                    if (at < input_.size() && input_[at] == '\n') ++at;
                    break;
                case '\n': break;
                default:
                    if (e >= '0' && e <= '7') {
                        int value = e - '0';
                        // Takes up to two more octal digits: "\053" gives 5, then 5 * 8 + 3 = 43,
                        // a plus sign. "\777" is 511, cut to 255 by the mask.
                        for (int i = 0; i < 2 && at < input_.size() && input_[at] >= '0' && input_[at] <= '7'; ++i)
                            value = value * 8 + (input_[at++] - '0');
                        out += static_cast<char>(value & 0xFF);
                    } else {
                        // Other escaped characters stand for themselves, so an escaped parenthesis
                        // is added without changing the depth.
                        out += e;
                    }
            }
        }
    }
    incomplete_ = true;
    return false;
}

bool PDFTokenizer::readHexString(PDFToken& token) {
    size_t at = position_ + 1;
    // Holds the first digit of a pair until the second comes; -1 means none is waiting.
    int high = -1;
    while (at < input_.size()) {
        const char c = input_[at++];
        if (c == '>') {
            // An odd last digit is read as if a 0 followed: "<4A7>" gives the bytes 4A and 70.
            if (high >= 0) token.bytes += static_cast<char>(high << 4);
            position_ = at;
            return true;
        }
        if (isWhiteSpace(c)) continue;
        const int value = platform::ByteCodec::hexDigitValue(c);
        if (value < 0) {
            failed_ = true;
            return false;
        }
        if (high < 0) {
            high = value;
        } else {
            token.bytes += static_cast<char>((high << 4) | value);
            high = -1;
        }
    }
    incomplete_ = true;
    return false;
}

}  // namespace kestrin
