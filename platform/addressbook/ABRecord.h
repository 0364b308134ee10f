#pragma once

#include <string>
#include <vector>

namespace platform {

// The property of a person's e-mail addresses, for the people picker.
inline constexpr int kABPersonEmailProperty = 4;

// One person of the address book: the formatted name and the e-mail
// addresses, in the order the card lists them.
struct ABRecord {
    std::string name;
    std::vector<std::string> emails;
};

}  // namespace platform
