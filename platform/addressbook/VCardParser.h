#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/addressbook/ABRecord.h"

namespace platform {

// Reads the people of a vCard text (versions 2.1 to 4.0): each
// BEGIN:VCARD ... END:VCARD block gives one person with its "FN" name and
// its "EMAIL" values (group prefixes and parameters ignored, escapes undone,
// folded lines joined). Outside input: never fails, keeps what it can read,
// and stops at the bounds below.
class VCardParser {
public:
    // Larger texts are read up to this size only.
    static constexpr std::size_t kMaxTextBytes = 1u << 20;
    static constexpr std::size_t kMaxPeople = 10000;
    static constexpr std::size_t kMaxEmailsPerPerson = 64;
    static constexpr std::size_t kMaxValueBytes = 1024;

    struct Result {
        std::vector<ABRecord> people;
        // Blocks left out: not closed, or over a bound.
        std::size_t skippedBlocks = 0;
    };

    static Result parse(std::string_view text);
};

}  // namespace platform
