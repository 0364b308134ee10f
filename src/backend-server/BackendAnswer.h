#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace kestrin::backend {

// What the service answers a call: an HTTP status and the JSON body
// {"result": value} or {"code": number, "error": message}.
struct BackendAnswer {
    // The service's error codes.
    static constexpr long kObjectNotFound = 101;
    static constexpr long kInvalidRequest = 107;
    static constexpr long kScriptFailed = 141;
    static constexpr long kTooLarge = 413;
    static constexpr long kStorageFull = 162;  // HTTP 507
    static constexpr long kInternal = 1;

    int status = 200;
    nlohmann::json body;

    static BackendAnswer result(nlohmann::json value) { return {200, {{"result", std::move(value)}}}; }
    static BackendAnswer failure(int status, long code, const std::string& message) {
        return {status, {{"code", code}, {"error", message}}};
    }
    bool succeeded() const { return status >= 200 && status < 300; }
};

}  // namespace kestrin::backend
