#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrin {

// The name under which an uploaded backup is stored, taken from the
// "Content-Disposition" header of the posted part.
class UploadFileName {
public:
    static constexpr std::size_t kMaxLength = 255;

    // The "filename" parameter (quoted or not), reduced to its last component
    // after both "/" and "\" (browsers on other systems send whole paths).
    // nullopt when the header names no file; "" for a form sent without one.
    static std::optional<std::string> fromContentDisposition(std::string_view header);

    // A name that may be stored: not "", "." or "..", no "/", "\", control
    // or NUL characters, at most 255 bytes, and one of the five backup
    // extensions ("vqbx", "vqbd", "vqbz", "vqbu", "vqbk", compared exactly).
    static bool isAcceptable(std::string_view name);
};

}  // namespace kestrin
