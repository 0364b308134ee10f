#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kestrin::backend {

// The JSON object of a request body: at most kMaxBytes, nested at most
// kMaxDepth deep. Pure: the parser of what clients send.
class BackendJSONBody {
public:
    static constexpr std::size_t kMaxBytes = 1024 * 1024;
    static constexpr int kMaxDepth = 32;

    // The object; nullopt for anything else (too large, too deep, not JSON, not an object).
    static std::optional<nlohmann::json> parseObject(std::string_view body);
};

}  // namespace kestrin::backend
