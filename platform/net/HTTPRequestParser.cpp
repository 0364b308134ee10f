/*
 * Turns the bytes of a request head into its fields, line by line, as a small state machine. feed
 * gathers bytes in line_ until a newline, then takeLine hands the line on: the first non-empty one
 * as the request line, later ones as header fields, and a blank one as the end. A step that finds
 * an error calls fail, which sets the state that ends feed's loop. Once Complete or Failed, the
 * parser takes no more bytes.
 */
#include "platform/net/HTTPRequestParser.h"

#include <strings.h>

#include <charconv>

namespace platform {

namespace {

bool isTokenChar(char c) {
    if (c >= 'a' && c <= 'z') return true;
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= '0' && c <= '9') return true;
    switch (c) {
        case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
        case '-': case '.': case '^': case '_': case '`': case '|': case '~':
            return true;
        default:
            return false;
    }
}

// An empty text is no token, which also refuses an empty method or field name.
bool isToken(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!isTokenChar(c)) return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The sizes are compared first, since a view has no closing NUL to stop the comparison.
bool sameText(std::string_view a, const char* b) {
    const std::string_view other(b);
    return a.size() == other.size() && strncasecmp(a.data(), b, a.size()) == 0;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool HTTPRequestParser::percentDecode(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Both digits must be there: "%41" passes at i = 0 with size 3 and gives 4 * 16 + 1 =
            // 65, "A"; "%4" is refused.
            if (i + 2 >= text.size()) return false;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) return false;
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        if (c == '\0') return false;
        out.push_back(c);
    }
    return true;
}

// Emptying line_ takes the text away from the views that the parse steps hold, so a caller returns
// at once after it.
HTTPRequestParser::State HTTPRequestParser::fail(int status) {
    state_ = State::Failed;
    errorStatus_ = status;
    line_.clear();
    return state_;
}

HTTPRequestParser::State HTTPRequestParser::feed(std::string_view bytes, std::size_t& consumed) {
    consumed = 0;
    while (state_ == State::Incomplete && consumed < bytes.size()) {
        const std::string_view rest = bytes.substr(consumed);
        const auto newline = rest.find('\n');
        const std::size_t take = newline == std::string_view::npos ? rest.size() : newline + 1;
        // Counted before the checks and for blank lines too, so a run of empty lines cannot go on
        // without end.
        headSize_ += take;
        // The 2 leaves room for the line end: with a limit of 8192, up to 8194 bytes may gather.
        // The check comes before the append, so line_ never grows past it.
        if (line_.size() + take > limits_.maxLineLength + 2) {
            return fail(requestLineSeen_ ? 431 : 414);
        }
        if (headSize_ > limits_.maxHeadSize) return fail(431);
        line_.append(rest.substr(0, take));
        consumed += take;
        if (newline == std::string_view::npos) break;
        std::string_view line(line_);
        line.remove_suffix(1);  // "\n"
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        takeLine(line);
        line_.clear();
    }
    return state_;
}

HTTPRequestParser::State HTTPRequestParser::takeLine(std::string_view line) {
    if (!requestLineSeen_) {
        // Empty lines before the request line are tolerated.
        if (line.empty()) return state_;
        return parseRequestLine(line);
    }
    if (line.empty()) return finishHead();
    return parseHeaderLine(line);
}

HTTPRequestParser::State HTTPRequestParser::parseRequestLine(std::string_view line) {
    requestLineSeen_ = true;
    const auto firstSpace = line.find(' ');
    if (firstSpace == std::string_view::npos) return fail(400);
    const auto secondSpace = line.find(' ', firstSpace + 1);
    // Exactly two spaces are allowed: in "GET /a HTTP/1.1" they stand at 3 and 6, so the target is
    // the 2 characters from 4.
    if (secondSpace == std::string_view::npos || line.find(' ', secondSpace + 1) != std::string_view::npos) {
        return fail(400);
    }
    const std::string_view method = line.substr(0, firstSpace);
    const std::string_view target = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    const std::string_view version = line.substr(secondSpace + 1);
    if (!isToken(method)) return fail(400);
    if (version == "HTTP/1.1") {
        head_.versionMinor = 1;
    } else if (version == "HTTP/1.0") {
        head_.versionMinor = 0;
    } else if (version.substr(0, 5) == "HTTP/") {
        return fail(505);
    } else {
        return fail(400);
    }
    // Only origin-form targets: a path from the root.
    if (target.empty() || target.front() != '/') return fail(400);
    for (char c : target) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) return fail(400);
    }
    // Without a query, find_first_of gives npos and the whole target is decoded. Cutting comes
    // before decoding, so an encoded "%3F" stays part of the path.
    const auto query = target.find_first_of("?#");
    if (!percentDecode(target.substr(0, query), head_.path)) return fail(400);
    head_.method = std::string(method);
    head_.target = std::string(target);
    return state_;
}

HTTPRequestParser::State HTTPRequestParser::parseHeaderLine(std::string_view line) {
    // Folded continuation lines are obsolete and refused.
    if (line.front() == ' ' || line.front() == '\t') return fail(400);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return fail(400);
    const std::string_view name = line.substr(0, colon);
    // A blank before the colon is no token character, so "Host : a" is refused.
    if (!isToken(name)) return fail(400);
    const std::string_view value = trimmed(line.substr(colon + 1));
    for (char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f) return fail(400);
    }
    if (head_.headers.size() >= limits_.maxHeaderCount) return fail(431);
    if (sameText(name, "Content-Length")) {
        std::uint64_t length = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
        // The whole value must be digits that fit 64 bits: "+5", "5, 5" and an overflowing number
        // are refused.
        if (value.empty() || error != std::errc() || end != value.data() + value.size()) return fail(400);
        // The same length may be declared twice; two different ones would leave the body's end
        // unclear.
        if (head_.contentLength && *head_.contentLength != length) return fail(400);
        head_.contentLength = length;
    }
    // Only bodies of a declared length are read.
    if (sameText(name, "Transfer-Encoding")) return fail(501);
    head_.headers.emplace_back(std::string(name), std::string(value));
    return state_;
}

HTTPRequestParser::State HTTPRequestParser::finishHead() {
    state_ = State::Complete;
    return state_;
}

}  // namespace platform
