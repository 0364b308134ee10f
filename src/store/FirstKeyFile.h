#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kestrin {

class DataKeyFactory;

// Writes the key file of a new vault: one new data key for this device (made
// by `dataKeys`, which writes the file), under the master key of the passcode and type. Refuses a key file that exists (it
// holds a vault's only data keys) and reports that, like a write failure, as a
// critical error under `context`. Answers whether the file was written; a
// master key that cannot be made answers NO without a report.
bool createFirstKeyFile(const DataKeyFactory& dataKeys, const std::filesystem::path& keyFile, const std::optional<std::string>& password,
                        const std::optional<std::string>& passwordType, const std::string& context);

}  // namespace kestrin
