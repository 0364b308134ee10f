#pragma once

#include <string>
#include <string_view>

namespace platform {

// Text put into an HTML page or mail.
class HTMLText {
public:
    // The text with "&", "<", ">", '"' and "'" written as character
    // references, safe inside elements and quoted attributes. Pure.
    static std::string escaped(std::string_view text);
};

}  // namespace platform
