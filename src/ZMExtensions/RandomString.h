#pragma once

#include <string>

// Random texts over fixed alphabets, each character drawn on its own and
// uniformly from the system's random source.
namespace zm {

inline constexpr const char* kHexAlphabet = "abcdef0123456789";
inline constexpr const char* kAlphaNumericAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
inline constexpr const char* kDigitAlphabet = "0123456789";

// `length` characters drawn from the UTF-16 code units of `letters`. A
// length of 0 or less, or an empty alphabet, gives the empty text.
std::string randomString(long length, const std::string& letters);
std::string randomHexStringWithLength(long length);
std::string randomAlphaNumericStringWithLength(long length);
std::string randomDigitStringWithLength(long length);

}  // namespace zm
