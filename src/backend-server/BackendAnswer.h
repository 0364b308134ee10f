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
    static constexpr long kForbidden = 119;
    static constexpr long kScriptFailed = 141;
    static constexpr long kTooManyRequests = 155;
    static constexpr long kWrongKey = 160;
    static constexpr long kShareDestroyed = 161;
    static constexpr long kStorageFull = 162;
    static constexpr long kTooLarge = 413;
    static constexpr long kInternal = 1;

    int status = 200;
    nlohmann::json body;

    static BackendAnswer result(nlohmann::json value) { return {200, {{"result", std::move(value)}}}; }
    static BackendAnswer failure(int status, long code, const std::string& message) {
        return {status, {{"code", code}, {"error", message}}};
    }
    static BackendAnswer forbidden(
        const std::string& message = "Only the sender of the share or a holder of its access key can do this.") {
        return failure(403, kForbidden, message);
    }
    bool succeeded() const { return status >= 200 && status < 300; }
};

}  // namespace kestrin::backend
