#pragma once

#include <map>
#include <string>

namespace platform {

// Reads a string table in the form `"key" = "value";`, with /* */ and //
// comments and the escapes \" \\ \n \t \r \uXXXX. A malformed entry ends the
// parse; the entries before it are kept.
class StringsFile {
public:
    static std::map<std::string, std::string> parse(const std::string& text);
};

}  // namespace platform
