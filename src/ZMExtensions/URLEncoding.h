#pragma once

#include <string>

// Address texts as the library builds and opens them.
namespace zm {

// True when the text forms an absolute address: a scheme (a letter, then
// letters, digits, "+", "-" or "."), a colon, and only characters an address
// may hold (no spaces, no control or non-ASCII bytes, every "%" followed by
// two hexadecimal digits).
bool isValidURL(const std::string& text);

}  // namespace zm
