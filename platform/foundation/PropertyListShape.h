#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

// Measures how deeply a property list nests and how many values the library
// would build from it, before the library sees the bytes: the library builds
// and frees its tree by recursion, so a document nested a few hundred
// thousand levels deep stops the process, and a binary document whose
// objects refer to one another many times over expands into more values
// than memory holds. Reads the bytes once for XML and once over the object
// table for the binary form, in time and memory linear in their size (and
// bounded by the limits: a measure stops as soon as one is passed).
//
// The XML form is read the way the library reads it: processing
// instructions, comments, the document type (with its internal part) and
// character data are skipped, a tag ends at its first '<' or '>', and every
// `array` or `dict` tag that is not empty opens a level. A closing tag that
// does not close the innermost open level makes the document malformed (the
// library refuses such a document too). Where the library would refuse the
// bytes, the measure may count more than the library would build, never less.
class PropertyListShape {
public:
    // Nested containers (the root container counts one) a document may hold.
    static constexpr std::size_t kMaxDepth = 512;
    // Values (containers, keys and leaves) a document may hold once every
    // reference of a binary document is expanded.
    static constexpr std::size_t kMaxValues = std::size_t{1} << 20;
    // Bytes of a document.
    static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;

    enum class Verdict {
        Within,     // no limit is passed
        TooDeep,    // containers nest deeper than kMaxDepth
        TooMany,    // more than kMaxValues values
        TooLarge,   // more than kMaxBytes bytes
        Malformed,  // the bytes cannot be a document (a binary reference out of
                    // its table or a cycle, a mismatched closing tag)
    };

    // `bytes` is binary (it starts with "bplist00") or XML.
    static Verdict measure(std::span<const uint8_t> bytes);
    static Verdict measureXML(std::string_view text);
    static Verdict measureBinary(std::span<const uint8_t> bytes);
};

}  // namespace platform
