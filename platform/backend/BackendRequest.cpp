/*
 * Builds requests to the backend service, sends them over the shared URL session and turns what
 * comes back into a result or an Error. The JSON calls share one route: makeRequest, then
 * sendForJSON, which runs parseAnswer on a global queue and passes the outcome to the main queue
 * through onMain. getData is answered on the main queue directly and needs parseAnswer only for
 * statuses outside 2xx. Calls share no state here; the percentage counter belongs to one request's
 * reporter.
 */
#include "platform/backend/BackendRequest.h"

#include <atomic>
#include <memory>
#include <utility>

#include "platform/backend/BackendAddress.h"
#include "platform/backend/BackendError.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/net/NSURLError.h"
#include "platform/net/NSURLSession.h"

namespace platform {

namespace {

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

// Keeps the session's message but replaces its code with one of the backend's: a time-out becomes
// kBackendErrorConnectionFailed, while an answer over the size limit becomes
// kBackendErrorInvalidAnswer.
Error transportError(const Error& error) {
    const long code = isConnectionFailure(error) ? kBackendErrorConnectionFailed : kBackendErrorInvalidAnswer;
    return BackendError::make(code, error.localizedDescription());
}

// The values are moved into the queued block because they must outlive the caller. Callers name
// the types, since nullptr and std::nullopt alone would not say that a JSON value and an optional
// error are meant.
template <typename... Values>
void onMain(const std::function<void(const Values&...)>& completion, Values... values) {
    DispatchQueue::main()->async([completion, ... values = std::move(values)] {
        if (completion) completion(values...);
    });
}

// Turns byte counts into growing integer percentages on the main queue.
std::function<void(std::uint64_t, std::uint64_t)> percentReporter(BackendRequest::Progress progress) {
    if (!progress) return nullptr;
    // Starts below zero so that 0 percent counts as growth and is reported. It is shared because
    // copies of the returned function must go on from the same number.
    auto last = std::make_shared<std::atomic<int>>(-1);
    return [progress = std::move(progress), last](std::uint64_t done, std::uint64_t total) {
        // Without a total, done >= total would hold at once and 100 would be reported too early.
        if (total == 0) return;
        // Rounds down, so 299 of 300 bytes gives 99, and 100 appears only when all bytes are done.
        const int percent = static_cast<int>(done >= total ? 100 : done * 100 / total);
        int previous = last->load();
        // A failed exchange reloads the latest percentage into previous, so the loop ends once
        // another thread has reported the same or a higher one. Each percentage is thus queued at
        // most once.
        while (percent > previous) {
            if (last->compare_exchange_weak(previous, percent)) {
                DispatchQueue::main()->async([progress, percent] { progress(percent); });
                return;
            }
        }
    };
}

NSURLRequest makeRequest(const std::string& path, const std::string& method, double timeout, std::size_t maxBody,
                         const BackendRequest::Credential& credential) {
    NSURLRequest request(BackendAddress::baseURL() + path, NSURLRequestCachePolicy::ReloadIgnoringLocalCacheData,
                         timeout);
    request.httpMethod = method;
    request.headers["Accept"] = "application/json";
    // Bounds the answer, not the body being sent: an upload also passes the small JSON limit here.
    request.maxBodyBytes = maxBody;
    if (credential) request.headers[credential->headerName()] = credential->value;
    return request;
}

// Parsing runs on a global queue so that a large answer does not hold up the main queue; only the
// finished result or error is sent there.
void sendForJSON(NSURLRequest request, BackendRequest::JSONCompletion completion) {
    auto task = NSURLSession::sharedSession()->dataTaskWithRequest(
        std::move(request), DispatchQueue::global(),
        [completion = std::move(completion)](const Bytes& data, const NSHTTPURLResponse& response,
                                             const std::optional<Error>& error) {
            if (error) return onMain<nlohmann::json, std::optional<Error>>(completion, nullptr, transportError(*error));
            nlohmann::json result;
            Error parseError;
            if (!BackendRequest::parseAnswer(std::string(data.begin(), data.end()), response.statusCode, &result,
                                             &parseError)) {
                return onMain<nlohmann::json, std::optional<Error>>(completion, nullptr, parseError);
            }
            onMain<nlohmann::json, std::optional<Error>>(completion, std::move(result), std::nullopt);
        });
    task->resume();
}

}  // namespace

bool BackendRequest::isPlainSegment(const std::string& segment) {
    // Since "/", "?" and "%" are outside the list, a segment cannot add a path level, a query or
    // an escape. The two dot names consist of permitted characters but mean steps in a path, so
    // they are excluded by name.
    return !segment.empty() && segment != "." && segment != ".." &&
           segment.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-") ==
               std::string::npos;
}

bool BackendRequest::parseAnswer(const std::string& body, long status, nlohmann::json* result, Error* error) {
    if (body.size() > kMaxAnswerBytes) {
        return fail(error, BackendError::make(kBackendErrorInvalidAnswer, "The answer is too large."));
    }
    // The last argument turns exceptions off; malformed text then yields a discarded value, which
    // the next check catches.
    nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) {
        return fail(error, BackendError::make(kBackendErrorInvalidAnswer, "The answer is not the service's JSON."));
    }
    // Looked at before the HTTP status, so the service's own error survives: status 404 with code
    // 101 gives error 101, not the general message about the status. A code in a 2xx answer is a
    // failure too.
    if (auto code = answer.find("code"); code != answer.end()) {
        const auto text = answer.find("error");
        const std::string message =
            text != answer.end() && text->is_string() ? text->get<std::string>() : "The service refused the call.";
        // A code that is no integer still means refusal, only without a usable number.
        const long number = code->is_number_integer() ? code->get<long>() : kBackendErrorInvalidAnswer;
        Error refused = BackendError::make(number, message);
        if (const auto tries = answer.find(kBackendErrorTriesLeftKey);
            tries != answer.end() && tries->is_number_integer()) {
            const auto count = tries->get<long long>();
            // A count outside 0 to 1000 is dropped while the error itself is still returned. Zero
            // is kept, as it differs from having no count.
            if (count >= 0 && count <= 1000) refused.userInfo.set(kBackendErrorTriesLeftKey, static_cast<long>(count));
        }
        return fail(error, std::move(refused));
    }
    const auto value = answer.find("result");
    // Both a 2xx status and the key are required. A "result" that is JSON null passes, because
    // only the presence of the key is tested.
    if (status < 200 || status >= 300 || value == answer.end()) {
        return fail(error, BackendError::make(kBackendErrorInvalidAnswer,
                                              "The service answered " + std::to_string(status) + "."));
    }
    // The pointer may be null when a caller wants only the error, as getData does.
    if (result) *result = *value;
    return true;
}

void BackendRequest::postJSON(const std::string& path, const nlohmann::json& body, JSONCompletion completion,
                              const Credential& credential) {
    NSURLRequest request = makeRequest(path, "POST", kTimeoutSeconds, kMaxAnswerBytes, credential);
    // The default handler throws on text that is not valid UTF-8; this one puts the replacement
    // character in its place, so the call still goes out.
    request.httpBody = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    request.headers["Content-Type"] = "application/json; charset=utf-8";
    sendForJSON(std::move(request), std::move(completion));
}

void BackendRequest::getJSON(const std::string& path, JSONCompletion completion, const Credential& credential) {
    sendForJSON(makeRequest(path, "GET", kTimeoutSeconds, kMaxAnswerBytes, credential), std::move(completion));
}

void BackendRequest::postData(const std::string& path, Bytes body, Progress progress, JSONCompletion completion,
                              const Credential& credential) {
    // Checked before a request is built; the refusal takes the same way to the main queue as an
    // answer would.
    if (body.size() > kMaxFileBytes) {
        return onMain<nlohmann::json, std::optional<Error>>(
            completion, nullptr, BackendError::make(kBackendErrorInvalidAnswer, "The file is too large."));
    }
    NSURLRequest request = makeRequest(path, "POST", kFileTimeoutSeconds, kMaxAnswerBytes, credential);
    // Held by shared pointer, so copying the request does not copy a body that may reach
    // kMaxFileBytes.
    request.httpBodyBytes = std::make_shared<const Bytes>(std::move(body));
    request.headers["Content-Type"] = "application/octet-stream";
    request.progress = percentReporter(std::move(progress));
    sendForJSON(std::move(request), std::move(completion));
}

void BackendRequest::getData(const std::string& path, Progress progress, DataCompletion completion,
                             const Credential& credential) {
    NSURLRequest request = makeRequest(path, "GET", kFileTimeoutSeconds, kMaxFileBytes, credential);
    // Replaces the value from makeRequest: success brings raw bytes, but an error answer is still
    // JSON.
    request.headers["Accept"] = "application/octet-stream, application/json";
    request.progress = percentReporter(std::move(progress));
    // The answer comes to the main queue as it is: the bytes are handed over without a copy.
    auto task = NSURLSession::sharedSession()->dataTaskWithRequest(
        std::move(request), DispatchQueue::main(),
        [completion = std::move(completion)](const Bytes& data, const NSHTTPURLResponse& response,
                                             const std::optional<Error>& error) {
            if (!completion) return;
            if (error) return completion(Bytes{}, transportError(*error));
            if (response.statusCode < 200 || response.statusCode >= 300) {
                Error answerError;
                // This request accepts bodies up to kMaxFileBytes, so the size is checked before
                // the error body is copied into text.
                const std::string text = data.size() <= kMaxAnswerBytes ? std::string(data.begin(), data.end()) : "";
                if (parseAnswer(text, response.statusCode, nullptr, &answerError)) {
                    answerError = BackendError::make(kBackendErrorInvalidAnswer, "The service sent no file.");
                }
                return completion(Bytes{}, answerError);
            }
            completion(data, std::nullopt);
        });
    task->resume();
}

}  // namespace platform
