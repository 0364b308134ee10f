#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

// Reads a "multipart/form-data" body incrementally, in pieces of any size,
// with the boundary named by the request's Content-Type. Each part's header
// block is bounded (size and line count); the bytes of a part are handed on
// as they arrive, without the CR LF and boundary line that close it. The
// body is well-formed only once the closing boundary ("--" after it) was
// read; anything else (no opening boundary, a header block too large or
// without a colon, garbage after a boundary) fails and the parser stays
// failed. One parser per request; not thread-safe.
class MultipartParser {
public:
    struct Part {
        std::vector<std::pair<std::string, std::string>> headers;  // names as sent, values trimmed
        // The first value of a header (names compared without case).
        std::optional<std::string> headerValue(const std::string& name) const;
    };
    struct Callbacks {
        std::function<void(const Part&)> partBegan;
        std::function<void(std::string_view)> partData;
        std::function<void()> partEnded;
    };
    enum class State { Preamble, AfterBoundary, PartHeaders, PartData, Done, Failed };

    static constexpr std::size_t kMaxHeaderBlock = 8192;
    static constexpr std::size_t kMaxHeaderLines = 16;
    static constexpr std::size_t kMaxPreamble = 4096;
    static constexpr std::size_t kMaxBoundary = 70;

    // The boundary parameter of a Content-Type value "multipart/form-data;
    // boundary=..." (quoted or not); nullopt when the type is another or the
    // boundary is missing, empty or longer than 70 characters.
    static std::optional<std::string> boundaryFromContentType(std::string_view contentType);

    MultipartParser(std::string boundary, Callbacks callbacks);

    // Takes the next bytes; answers the state after them.
    State feed(std::string_view bytes);
    State state() const { return state_; }
    bool isComplete() const { return state_ == State::Done; }

private:
    void step();
    bool parseHeaders(std::string_view block, Part& part);

    std::string delimiter_;  // "\r\n--" + boundary
    Callbacks callbacks_;
    State state_ = State::Preamble;
    std::string pending_;
    std::size_t preambleSeen_ = 0;
};

}  // namespace kestrin
