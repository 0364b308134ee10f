/*
 * Copies text byte by byte, replacing five markup characters; UTF-8 sequences pass unchanged, as
 * their bytes never equal ASCII ones. "a<b" becomes "a&lt;b".
 */
#include "platform/foundation/HTMLText.h"

namespace platform {

std::string HTMLText::escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace platform
