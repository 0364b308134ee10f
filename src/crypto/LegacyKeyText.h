#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kestrin {

// The text that legacy master keys are made of: each derived byte becomes the
// character with that code (bytes above 127 as the Latin-1 characters, written
// in UTF-8), which is how the platform's lenient ASCII decoding reads them.
// Keys of legacy files depend on this rule; it must not change.
std::string legacyKeyText(std::span<const uint8_t> derived);

}  // namespace kestrin
