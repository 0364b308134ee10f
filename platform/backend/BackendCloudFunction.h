#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/backend/BackendAddress.h"
#include "platform/backend/BackendError.h"
#include "platform/backend/BackendRequest.h"
#include "platform/foundation/Error.h"

namespace platform {

// The backend service's cloud functions: a call sends the parameters as a
// JSON object by POST to "<address>/functions/<function name>" (BackendAddress)
// and reads the answer {"result": value} or {"code": number, "error": text}.
class BackendCloudFunction {
public:
    static constexpr const char* kServerURLKey = BackendAddress::kSettingKey;
    static constexpr std::size_t kMaxAnswerBytes = BackendRequest::kMaxAnswerBytes;

    // The result (null with an error), and the error: code 100 when the
    // service could not be reached, the service's own code and message when it
    // answered one, 107 for an answer that is not its JSON.
    using Completion = BackendRequest::JSONCompletion;

    // Calls the function without blocking, sending the credential when given;
    // the completion runs once, on the main queue. Callable from any thread.
    static void callFunctionInBackground(const std::string& name, const nlohmann::json& parameters,
                                         Completion completion,
                                         const std::optional<BackendCredential>& credential = std::nullopt);

    // The result of an answer's body and HTTP status (BackendRequest::parseAnswer).
    static bool parseAnswer(const std::string& body, long status, nlohmann::json* result, Error* error) {
        return BackendRequest::parseAnswer(body, status, result, error);
    }
};

}  // namespace platform
