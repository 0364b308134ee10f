/*
 * Copies the tokens of one object body to a string while it tracks where it stands in the nested
 * dictionaries and arrays. A stack of frames tells keys from values, which is what lets rewrite
 * spot a top-level /Length, /Type or /Extensions and leave the same names alone deeper down.
 * Strings pass through the caller's cipher and come out as hex. A stream's length and two
 * positions go back in the result, so the caller can insert a new length and find the data. After
 * Incomplete the caller must start again with more input and an empty output.
 */
#include "ui/cards/PDFObjectRewriter.h"

#include <charconv>
#include <vector>

namespace kestrin {

namespace {

using Outcome = PDFObjectRewriter::Outcome;

// Adds one separator when the output does not already end in one, so neighbouring tokens such as
// "0" and "R" cannot run together. An empty output gets none.
void append(std::string& out, std::string_view text) {
    if (!out.empty() && out.back() != ' ' && out.back() != '\n') out += ' ';
    out.append(text);
}

void appendHex(std::string& out, std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    if (!out.empty() && out.back() != ' ' && out.back() != '\n') out += ' ';
    out += '<';
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    out += '>';
}

uint64_t toUnsigned(std::string_view text) {
    uint64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// One open dictionary or array. In a dictionary expectKey alternates, true before a key and false
// before its value; in an array it stays false.
struct Frame {
    bool dict = false;
    bool expectKey = false;
};

}  // namespace

// Eighteen digits stay below 10^18, which fits in 64 bits, so toUnsigned cannot overflow on
// accepted text. Signs, points and empty text are refused.
bool PDFObjectRewriter::isUnsigned(std::string_view text) {
    if (text.empty() || text.size() > 18) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

PDFObjectRewriter::Result PDFObjectRewriter::rewrite(PDFTokenizer& tokens, const StringCipher& encrypt,
                                                     bool isCatalog, std::string& out) {
    Result result;
    std::vector<Frame> stack;
    bool haveValue = false;
    bool topIsDict = false;
    // Size of the output just before the top container's closing token, the place where a length
    // entry can still be inserted.
    size_t topClose = 0;
    std::string discard;
    // Depth at which a dropped entry's value is being skipped (0: none).
    size_t droppingAt = 0;
    bool typeValueNext = false;
    auto fail = [&](Outcome outcome) {
        result.outcome = outcome;
        return result;
    };
    // Running out of tokens means Incomplete, which a longer read may cure, unless the tokenizer
    // itself reports a failure.
    auto cut = [&] { return fail(tokens.failed() ? Outcome::Malformed : Outcome::Incomplete); };

    for (;;) {
        auto token = tokens.next();
        if (!token) return cut();
        // Chosen before the token is handled, so the token that closes a dropped value still goes
        // to discard although droppingAt is cleared further down.
        std::string& sink = droppingAt ? discard : out;
        const bool topLevel = stack.empty();
        if (topLevel && token->kind == PDFToken::Kind::Word && (token->text == "endobj" || token->text == "stream")) {
            if (!haveValue) return fail(Outcome::Malformed);
            if (token->text == "endobj") {
                if (result.length) {
                    // Not a stream after all: the length entry goes back as it was.
                    const Length length = *result.length;
                    std::string entry = " /Length " + std::to_string(length.value) + (length.indirect ? " 0 R " : " ");
                    out.insert(topClose, entry);
                    result.length.reset();
                }
                result.outcome = Outcome::EndObj;
                return result;
            }
            if (!topIsDict || !result.length) return fail(Outcome::Malformed);
            // The data starts after one end of line (LF or CR LF).
            const std::string_view input = tokens.input();
            // With the word stream ending at offset 40 and CR LF after it, the data starts at 42.
            // Input that stops before the LF is Incomplete, and a CR without LF is Malformed.
            size_t at = tokens.position();
            if (at < input.size() && input[at] == '\r') ++at;
            if (at >= input.size()) return fail(Outcome::Incomplete);
            if (input[at] != '\n') return fail(Outcome::Malformed);
            ++at;
            result.lengthInsertAt = topClose;
            result.streamDataStart = at;
            result.outcome = Outcome::Stream;
            return result;
        }
        if (topLevel && haveValue) return fail(Outcome::Malformed);

        bool valueDone = false;
        switch (token->kind) {
            case PDFToken::Kind::DictOpen:
            case PDFToken::Kind::ArrayOpen: {
                if (!stack.empty() && stack.back().dict && stack.back().expectKey) return fail(Outcome::Malformed);
                if (stack.size() >= kMaxDepth) return fail(Outcome::Malformed);
                const bool dict = token->kind == PDFToken::Kind::DictOpen;
                append(sink, token->text);
                if (stack.empty()) {
                    topIsDict = dict;
                    // Written before any entry is read; the catalog's own /Extensions is dropped
                    // below, so the key does not appear twice.
                    if (dict && isCatalog) append(out, kCatalogExtension);
                }
                stack.push_back({dict, dict});
                break;
            }
            case PDFToken::Kind::DictClose:
            case PDFToken::Kind::ArrayClose: {
                const bool dict = token->kind == PDFToken::Kind::DictClose;
                if (stack.empty() || stack.back().dict != dict || (dict && !stack.back().expectKey))
                    return fail(Outcome::Malformed);
                if (stack.size() == 1) topClose = out.size();
                append(sink, token->text);
                stack.pop_back();
                valueDone = true;
                break;
            }
            case PDFToken::Kind::Name:
                if (!stack.empty() && stack.back().dict && stack.back().expectKey) {
                    stack.back().expectKey = false;
                    if (stack.size() == 1 && !droppingAt) {
                        if (token->text == "/Length") {
                            // Its value is read here: a count or a reference.
                            auto first = tokens.next();
                            if (!first) return cut();
                            if (first->kind != PDFToken::Kind::Word || !isUnsigned(first->text))
                                return fail(Outcome::Malformed);
                            Length length{false, toUnsigned(first->text)};
                            auto generation = tokens.peek(0);
                            auto keyword = tokens.peek(1);
                            // In "/Length 12 0 R" the two tokens after 12 are consumed and 12 is
                            // an object number; in "/Length 12 /Filter" they are left for the main
                            // loop and 12 is the byte count.
                            if (!tokens.failed() && generation && keyword &&
                                generation->kind == PDFToken::Kind::Word && isUnsigned(generation->text) &&
                                keyword->kind == PDFToken::Kind::Word && keyword->text == "R") {
                                tokens.next();
                                tokens.next();
                                length.indirect = true;
                            }
                            if (result.length) return fail(Outcome::Malformed);
                            result.length = length;
                            // The value has been consumed along with the key, so the dictionary
                            // waits for a key again without passing through valueDone.
                            stack.back().expectKey = true;
                            break;
                        }
                        if (isCatalog && token->text == "/Extensions") {
                            // Neither key nor value reaches the output; the next value completed
                            // at this level switches copying on again.
                            droppingAt = 1;
                            break;
                        }
                        typeValueNext = token->text == "/Type";
                    }
                    append(sink, token->text);
                    break;
                }
                if (typeValueNext && stack.size() == 1 && (token->text == "/XRef" || token->text == "/ObjStm"))
                    return fail(Outcome::Unsupported);
                append(sink, token->text);
                valueDone = true;
                break;
            case PDFToken::Kind::String: {
                if (!stack.empty() && stack.back().dict && stack.back().expectKey) return fail(Outcome::Malformed);
                if (!droppingAt) {
                    const auto sealed = encrypt(token->bytes);
                    if (!sealed) return fail(Outcome::CipherFailed);
                    appendHex(sink, *sealed);
                }
                valueDone = true;
                break;
            }
            case PDFToken::Kind::Word: {
                if (!stack.empty() && stack.back().dict && stack.back().expectKey) return fail(Outcome::Malformed);
                if (token->text == "endobj" || token->text == "stream" || token->text == "obj")
                    return fail(Outcome::Malformed);
                append(sink, token->text);
                // Without the lookahead, "/Pages 3 0 R" would finish its value at 3 and the
                // dictionary would meet 0 where it wants a key, which is Malformed.
                if (isUnsigned(token->text)) {
                    // A reference "N G R" is one value.
                    auto generation = tokens.peek(0);
                    auto keyword = tokens.peek(1);
                    if (generation && keyword && generation->kind == PDFToken::Kind::Word &&
                        isUnsigned(generation->text) && keyword->kind == PDFToken::Kind::Word &&
                        keyword->text == "R") {
                        append(sink, tokens.next()->text);
                        append(sink, tokens.next()->text);
                    }
                }
                valueDone = true;
                break;
            }
        }
        if (valueDone) {
            if (stack.empty()) {
                haveValue = true;
            } else if (stack.back().dict) {
                stack.back().expectKey = true;
                // Only a value finished directly in the top dictionary ends the /Type watch and
                // the dropping; a value finished deeper down leaves both as they are.
                if (stack.size() == 1) {
                    typeValueNext = false;
                    droppingAt = 0;
                }
            }
        }
    }
}

}  // namespace kestrin
