#pragma once

#include <string>

#include "platform/foundation/Value.h"

// Reads of the standard user defaults with the caller's default for an absent
// key. Main thread.
namespace util {
// The stored object's boolean value, or `defaultValue` when the key is absent.
bool boolForKeyWithDefaultValue(const std::string& key, bool defaultValue);
// The stored object, or `defaultValue` when the key is absent.
platform::Value objectForKeyWithDefaultValue(const std::string& key, const platform::Value& defaultValue);
}  // namespace util
