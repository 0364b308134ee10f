#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Error.h"

namespace platform {

// The domain of the backend's errors, and the code of a connection failure.
inline constexpr const char* BackendErrorDomain = "BackendErrorDomain";
inline constexpr long kBackendErrorConnectionFailed = 100;
// An answer that is not the service's JSON (or is too large).
inline constexpr long kBackendErrorInvalidAnswer = 107;

// The backend service's cloud functions: a call sends the parameters as a
// JSON object by POST to "<address>/<function name>" and reads the answer
// {"result": value} or {"code": number, "error": text}. The address is the
// device's setting under kServerURLKey (https, or http to this machine only),
// kDefaultServerURL when unset. Answers are bounded by kMaxAnswerBytes before
// they are parsed.
class BackendCloudFunction {
public:
    static constexpr const char* kServerURLKey = "BackendServerURL";
    static constexpr const char* kDefaultServerURL = "https://backend.kestrin.invalid/functions";
    static constexpr std::size_t kMaxAnswerBytes = 1024 * 1024;
    static constexpr double kTimeoutSeconds = 20.0;

    // The result (null with an error), and the error: code 100 when the
    // service could not be reached, the service's own code when it answered
    // one, 107 for an answer that is not its JSON.
    using Completion = std::function<void(const nlohmann::json& result, const std::optional<Error>& error)>;

    // Calls the function without blocking; the completion runs once, on the
    // main queue. Callable from any thread.
    static void callFunctionInBackground(const std::string& name, const nlohmann::json& parameters,
                                         Completion completion);

    // The address calls go to (the setting, else the default), without a final "/".
    static std::string serverURL();

    // The result of an answer's body and HTTP status; false with the error
    // above otherwise. Pure: the parser of what the service sends.
    static bool parseAnswer(const std::string& body, long status, nlohmann::json* result, Error* error);
};

}  // namespace platform
