#pragma once

#include <string>

#include "platform/foundation/NSBundle.h"

namespace kestrin {

// The string table's text for a key, for the shell's screens.
inline std::string L(const char* key) { return platform::NSLocalizedString(key); }

}  // namespace kestrin
