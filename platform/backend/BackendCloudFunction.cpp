#include "platform/backend/BackendCloudFunction.h"

#include <memory>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/net/NSURLError.h"
#include "platform/net/NSURLSession.h"

namespace platform {

namespace {

Error backendError(long code, const std::string& description) {
    return Error::withDescription(BackendErrorDomain, code, description);
}

// Transport failures that leave the service unreached; any other failure
// (a refused address, an answer too large) is not a connection failure.
bool isConnectionFailure(const Error& error) {
    switch (error.code) {
    case NSURLErrorTimedOut:
    case NSURLErrorCannotFindHost:
    case NSURLErrorCannotConnectToHost:
    case NSURLErrorNetworkConnectionLost:
    case NSURLErrorSecureConnectionFailed:
    case NSURLErrorUnknown: return true;
    default: return false;
    }
}

}  // namespace

std::string BackendCloudFunction::serverURL() {
    std::string url = NSUserDefaults::standardUserDefaults()->stringForKey(kServerURLKey).value_or("");
    if (url.empty()) url = kDefaultServerURL;
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

bool BackendCloudFunction::parseAnswer(const std::string& body, long status, nlohmann::json* result, Error* error) {
    if (body.size() > kMaxAnswerBytes) return fail(error, backendError(kBackendErrorInvalidAnswer, "The answer is too large."));
    nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) {
        return fail(error, backendError(kBackendErrorInvalidAnswer, "The answer is not the service's JSON."));
    }
    if (auto code = answer.find("code"); code != answer.end()) {
        const auto text = answer.find("error");
        const std::string description =
            text != answer.end() && text->is_string() ? text->get<std::string>() : "The service refused the call.";
        const long number = code->is_number_integer() ? code->get<long>() : kBackendErrorInvalidAnswer;
        return fail(error, backendError(number, description));
    }
    const auto value = answer.find("result");
    if (status < 200 || status >= 300 || value == answer.end()) {
        return fail(error, backendError(kBackendErrorInvalidAnswer, "The service answered " + std::to_string(status) + "."));
    }
    if (result) *result = *value;
    return true;
}

void BackendCloudFunction::callFunctionInBackground(const std::string& name, const nlohmann::json& parameters,
                                                    Completion completion) {
    auto finish = [completion = std::move(completion)](nlohmann::json result, std::optional<Error> error) {
        DispatchQueue::main()->async([completion, result = std::move(result), error = std::move(error)] {
            if (completion) completion(result, error);
        });
    };
    // The function's name becomes one path segment: letters, digits, "_" and "-" only.
    const bool plainName = !name.empty() && name.find_first_not_of(
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") == std::string::npos;
    if (!plainName) return finish(nullptr, backendError(kBackendErrorInvalidAnswer, "No such function."));

    NSURLRequest request(serverURL() + "/" + name, NSURLRequestCachePolicy::ReloadIgnoringLocalCacheData,
                         kTimeoutSeconds);
    request.httpMethod = "POST";
    request.httpBody = parameters.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    request.headers["Content-Type"] = "application/json; charset=utf-8";
    request.headers["Accept"] = "application/json";
    request.maxBodyBytes = kMaxAnswerBytes;
    auto task = NSURLSession::sharedSession()->dataTaskWithRequest(
        std::move(request), DispatchQueue::global(),
        [finish](const Bytes& data, const NSHTTPURLResponse& response, const std::optional<Error>& error) {
            if (error) {
                const long code = isConnectionFailure(*error) ? kBackendErrorConnectionFailed : kBackendErrorInvalidAnswer;
                return finish(nullptr, backendError(code, error->localizedDescription()));
            }
            nlohmann::json result;
            Error parseError;
            if (!parseAnswer(std::string(data.begin(), data.end()), response.statusCode, &result, &parseError)) {
                return finish(nullptr, parseError);
            }
            finish(std::move(result), std::nullopt);
        });
    task->resume();
}

}  // namespace platform
