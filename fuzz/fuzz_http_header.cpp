// Header lines of HTTP answers from any server.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/net/HTTPHeaderLine.h"
#include "platform/net/NSHTTPURLResponse.h"

// Cuts the input at newlines, adds each line to one response's headers, then runs the lookups on
// what has built up.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::NSHTTPURLResponse response;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        const auto end = input.find('\n');
        // The newline stays with its line, so even a blank line is one byte long and the loop
        // advances.
        const std::string_view line = input.substr(0, end == std::string_view::npos ? input.size() : end + 1);
        platform::HTTPHeaderLine::add(line, response.headers);
        input.remove_prefix(line.size());
    }
    (void)response.textEncodingName();
    (void)response.valueForHTTPHeaderField("Content-Type");
    return 0;
}
