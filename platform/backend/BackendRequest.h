#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/backend/BackendCredential.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"

namespace platform {

// One call of the backend service over the URL session, relative to
// BackendAddress. JSON answers are {"result": value} or {"code": number,
// "error": text}, bounded by kMaxAnswerBytes before they are parsed. Every
// completion and progress report runs on the main queue; a progress report
// is an integer percentage from 0 to 100, reported only when it grows.
// Callable from any thread. A call given a credential sends it in its header
// (BackendCredential::headerName); it is never logged.
class BackendRequest {
public:
    static constexpr std::size_t kMaxAnswerBytes = 1024 * 1024;
    // The largest file the client sends or takes.
    static constexpr std::size_t kMaxFileBytes = std::size_t{512} * 1024 * 1024;
    static constexpr double kTimeoutSeconds = 20.0;
    static constexpr double kFileTimeoutSeconds = 600.0;

    using JSONCompletion = std::function<void(const nlohmann::json& result, const std::optional<Error>& error)>;
    using DataCompletion = std::function<void(const Bytes& data, const std::optional<Error>& error)>;
    using Progress = std::function<void(int percent)>;

    using Credential = std::optional<BackendCredential>;

    // POSTs a JSON object to the path ("/functions/name", say).
    static void postJSON(const std::string& path, const nlohmann::json& body, JSONCompletion completion,
                         const Credential& credential = std::nullopt);
    // GETs the JSON answer of the path.
    static void getJSON(const std::string& path, JSONCompletion completion,
                        const Credential& credential = std::nullopt);
    // POSTs bytes to the path and reads its JSON answer.
    static void postData(const std::string& path, Bytes body, Progress progress, JSONCompletion completion,
                         const Credential& credential = std::nullopt);
    // GETs the bytes at the path (a JSON error answer when the status is not 2xx).
    static void getData(const std::string& path, Progress progress, DataCompletion completion,
                        const Credential& credential = std::nullopt);

    // The result of an answer's body and HTTP status; false with the error
    // otherwise: the service's own code and message when it answered one, 107
    // for an answer that is not its JSON; an error answer's "triesLeft" goes
    // into the error's user information (BackendError::triesLeft). Pure: the
    // parser of what the service sends.
    static bool parseAnswer(const std::string& body, long status, nlohmann::json* result, Error* error);
    // True for a path segment the client may send: letters, digits, ".", "_" and "-", not "." or "..".
    static bool isPlainSegment(const std::string& segment);
};

}  // namespace platform
