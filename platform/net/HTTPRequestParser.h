#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/net/HTTPRequestHead.h"

namespace platform {

// Reads the head of one HTTP/1.x request (request line and header fields)
// from bytes that arrive in any pieces. Everything is bounded: the length of
// a line, the number of fields and the size of the whole head; a head that
// breaks a bound or the grammar ends in an error with the status to answer.
// The body is not read here: `feed` stops right after the blank line.
// Absolute targets, chunked bodies and conflicting lengths are refused.
// One parser per request; not thread-safe.
class HTTPRequestParser {
public:
    struct Limits {
        std::size_t maxLineLength = 8192;
        std::size_t maxHeaderCount = 64;
        std::size_t maxHeadSize = 32768;
    };
    enum class State { Incomplete, Complete, Failed };

    HTTPRequestParser() = default;
    explicit HTTPRequestParser(Limits limits) : limits_(limits) {}

    // Takes the next bytes; `consumed` is how many belonged to the head (the
    // rest, after Complete, is the start of the body or of the next request).
    State feed(std::string_view bytes, std::size_t& consumed);

    State state() const { return state_; }
    // The head, once Complete.
    const HTTPRequestHead& head() const { return head_; }
    // The status to answer, once Failed (400, 414, 431, 501).
    int errorStatus() const { return errorStatus_; }

    // "%XX" sequences decoded; false for a bad escape or a NUL byte.
    static bool percentDecode(std::string_view text, std::string& out);

private:
    State fail(int status);
    State takeLine(std::string_view line);
    State parseRequestLine(std::string_view line);
    State parseHeaderLine(std::string_view line);
    State finishHead();

    Limits limits_;
    State state_ = State::Incomplete;
    int errorStatus_ = 0;
    std::string line_;
    std::size_t headSize_ = 0;
    bool requestLineSeen_ = false;
    HTTPRequestHead head_;
};

}  // namespace platform
