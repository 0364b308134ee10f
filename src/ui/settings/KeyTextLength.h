#pragma once

#include <cstddef>
#include <span>

namespace kestrin {

// The number of characters (UTF-16 units, as the text counts them) of key
// bytes read as UTF-8 text; 0 when the bytes are not valid UTF-8. Reads the
// bytes where they are: no copy of the key is made.
size_t keyTextLength(std::span<const unsigned char> key);

}  // namespace kestrin
