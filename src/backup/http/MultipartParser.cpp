/*
 * Splits a multipart body into parts with a state machine that works on a buffer of unconsumed
 * bytes. feed appends to the buffer and step consumes as much as it can: text before the first
 * boundary, the rest of a boundary line, a header block, then data up to the next boundary. Parts
 * reach the owner through the callbacks, in the order partBegan, partData any number of times,
 * partEnded. Because a boundary may be cut between two feeds, a tail that could begin one stays in
 * the buffer.
 */
#include "backup/http/MultipartParser.h"

#include <strings.h>

namespace kestrin {

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

bool isBoundaryChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("'()+_,-./:=? ").find(c) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> MultipartParser::Part::headerValue(const std::string& name) const {
    for (const auto& [field, value] : headers) {
        // The sizes are compared first because strncasecmp looks at name.size() characters only
        // and would also accept a longer field that begins with the name.
        if (field.size() == name.size() && strncasecmp(field.c_str(), name.c_str(), name.size()) == 0) return value;
    }
    return std::nullopt;
}

std::optional<std::string> MultipartParser::boundaryFromContentType(std::string_view contentType) {
    auto semicolon = contentType.find(';');
    // The size check turns the prefix match into an exact one: "multipart/form-database" has the
    // prefix but not the length.
    if (!startsWithNoCase(trimmed(contentType.substr(0, semicolon)), "multipart/form-data") ||
        trimmed(contentType.substr(0, semicolon)).size() != std::string_view("multipart/form-data").size()) {
        return std::nullopt;
    }
    while (semicolon != std::string_view::npos) {
        contentType.remove_prefix(semicolon + 1);
        semicolon = contentType.find(';');
        std::string_view parameter = trimmed(contentType.substr(0, semicolon));
        // semicolon already points at the next parameter, so continue moves on, or ends the loop
        // when there is none.
        if (!startsWithNoCase(parameter, "boundary=")) continue;
        parameter.remove_prefix(9);
        if (parameter.size() >= 2 && parameter.front() == '"' && parameter.back() == '"') {
            parameter = parameter.substr(1, parameter.size() - 2);
        }
        // Checked after the quotes are gone, so "" counts as empty and a quoted value may not end
        // in a blank.
        if (parameter.empty() || parameter.size() > kMaxBoundary || parameter.back() == ' ') return std::nullopt;
        for (char c : parameter) {
            if (!isBoundaryChar(c)) return std::nullopt;
        }
        return std::string(parameter);
    }
    return std::nullopt;
}

MultipartParser::MultipartParser(std::string boundary, Callbacks callbacks)
    : delimiter_("\r\n--" + boundary), callbacks_(std::move(callbacks)) {
    // The first boundary may open the body without a line break before it.
    pending_ = "\r\n";
}

MultipartParser::State MultipartParser::feed(std::string_view bytes) {
    if (state_ == State::Failed) return state_;
    if (state_ == State::Done) return state_;  // the epilogue is ignored
    pending_.append(bytes);
    step();
    return state_;
}

// A break leaves only the switch, so the loop goes on with the bytes left over and one feed can
// pass through several parts. A return means that more bytes are needed or that parsing has ended.
void MultipartParser::step() {
    for (;;) {
        switch (state_) {
            case State::Preamble: {
                const auto at = pending_.find(delimiter_);
                if (at == std::string::npos) {
                    // Keep only what could still begin the delimiter.
                    const std::size_t keep = std::min(pending_.size(), delimiter_.size() - 1);
                    // Only dropped bytes are counted, since the kept ones are searched again. With
                    // a 5-byte delimiter and 10 bytes pending, 6 are counted and 4 kept; a
                    // delimiter then found at offset 1 adds 1 more.
                    preambleSeen_ += pending_.size() - keep;
                    pending_.erase(0, pending_.size() - keep);
                    if (preambleSeen_ > kMaxPreamble) state_ = State::Failed;
                    return;
                }
                preambleSeen_ += at;
                if (preambleSeen_ > kMaxPreamble) {
                    state_ = State::Failed;
                    return;
                }
                pending_.erase(0, at + delimiter_.size());
                state_ = State::AfterBoundary;
                break;
            }
            // The delimiter was matched as a plain run of bytes, so this state checks what follows
            // it: with boundary "B", a line "--Bx" ends the part and then fails here.
            case State::AfterBoundary: {
                // "--" closes the body; else optional blanks, then CR LF.
                if (pending_.size() < 2) return;
                if (pending_.compare(0, 2, "--") == 0) {
                    state_ = State::Done;
                    pending_.clear();
                    return;
                }
                std::size_t blanks = 0;
                while (blanks < pending_.size() && (pending_[blanks] == ' ' || pending_[blanks] == '\t')) ++blanks;
                // Bounds the blanks so that an endless run of them cannot grow the buffer.
                if (blanks > 64) {
                    state_ = State::Failed;
                    return;
                }
                // The line break may be cut: two blanks and a CR are 3 bytes where 4 are needed,
                // so wait.
                if (pending_.size() < blanks + 2) return;
                if (pending_.compare(blanks, 2, "\r\n") != 0) {
                    state_ = State::Failed;
                    return;
                }
                pending_.erase(0, blanks + 2);
                state_ = State::PartHeaders;
                break;
            }
            case State::PartHeaders: {
                // An empty header block is allowed: the part begins with CR LF.
                std::size_t end = std::string::npos;
                std::size_t skip = 0;
                if (pending_.compare(0, 2, "\r\n") == 0) {
                    end = 0;
                    skip = 2;
                } else if (pending_.size() >= 2) {
                    end = pending_.find("\r\n\r\n");
                    skip = 4;
                }
                if (end == std::string::npos || pending_.size() < 2) {
                    // Without this bound, a block that never ends would be buffered whole.
                    if (pending_.size() > kMaxHeaderBlock) state_ = State::Failed;
                    return;
                }
                // One large feed can bring an oversized block together with its end, which the
                // check above does not see.
                if (end > kMaxHeaderBlock) {
                    state_ = State::Failed;
                    return;
                }
                Part part;
                // Must run before the erase, as it reads a view into pending_; the part receives
                // its own copies of the strings.
                if (!parseHeaders(std::string_view(pending_).substr(0, end), part)) {
                    state_ = State::Failed;
                    return;
                }
                pending_.erase(0, end + skip);
                state_ = State::PartData;
                if (callbacks_.partBegan) callbacks_.partBegan(part);
                break;
            }
            case State::PartData: {
                const auto at = pending_.find(delimiter_);
                if (at == std::string::npos) {
                    // With delimiter "\r\n--B" and "data\r\n--" pending, 4 of the 8 bytes are kept
                    // and "data" is given out. If "B" comes next, the delimiter is found at 0 and
                    // the part ends with no further data.
                    const std::size_t keep = std::min(pending_.size(), delimiter_.size() - 1);
                    const std::size_t give = pending_.size() - keep;
                    // The view points into pending_, which is erased right after, so a callback
                    // must use or copy the bytes before it returns.
                    if (give > 0 && callbacks_.partData) callbacks_.partData(std::string_view(pending_).substr(0, give));
                    pending_.erase(0, give);
                    return;
                }
                if (at > 0 && callbacks_.partData) callbacks_.partData(std::string_view(pending_).substr(0, at));
                pending_.erase(0, at + delimiter_.size());
                if (callbacks_.partEnded) callbacks_.partEnded();
                state_ = State::AfterBoundary;
                break;
            }
            case State::Done:
            case State::Failed:
                return;
        }
    }
}

bool MultipartParser::parseHeaders(std::string_view block, Part& part) {
    std::size_t lines = 0;
    while (!block.empty()) {
        const auto end = block.find("\r\n");
        const std::string_view line = block.substr(0, end);
        block = end == std::string_view::npos ? std::string_view() : block.substr(end + 2);
        if (++lines > kMaxHeaderLines) return false;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) return false;
        for (char c : line) {
            // Unsigned, so that bytes from 0x80 up, as in UTF-8 file names, are not taken for
            // control characters where char is signed.
            const auto byte = static_cast<unsigned char>(c);
            if ((byte < 0x20 && byte != '\t') || byte == 0x7f) return false;
        }
        part.headers.emplace_back(std::string(trimmed(line.substr(0, colon))), std::string(trimmed(line.substr(colon + 1))));
    }
    return true;
}

}  // namespace kestrin
