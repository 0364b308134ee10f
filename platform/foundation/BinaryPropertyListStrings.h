#pragma once

#include <cstdint>
#include <span>

namespace platform {

// Looks at the texts of a binary property list before it is handed to the
// property-list library, whose text accessors stop the process on a text or a
// dictionary key holding U+0000 and which silently cuts one-byte texts at it.
// Reads only the trailer, the offset table and the text objects it names, in
// time and memory linear in the size of the bytes; never parses anything else.
class BinaryPropertyListStrings {
public:
    enum class Verdict {
        Clean,       // no text object holds U+0000
        HoldsNul,    // some text object (a value or a key) holds U+0000
        Malformed,   // the trailer, the offset table or a text object lies outside the bytes
    };

    // `bytes` starts with the binary magic "bplist00".
    static Verdict scan(std::span<const uint8_t> bytes);
};

}  // namespace platform
