/*
 * Turns a call by name into a JSON POST, after refusing a name that could not stand as a single
 * function segment; sending, answer parsing and the completion are left to BackendRequest.
 */
#include "platform/backend/BackendCloudFunction.h"

#include "platform/dispatch/DispatchQueue.h"

namespace platform {

void BackendCloudFunction::callFunctionInBackground(const std::string& name, const nlohmann::json& parameters,
                                                    Completion completion,
                                                    const std::optional<BackendCredential>& credential) {
    // The function's name becomes one path segment.
    if (!BackendRequest::isPlainSegment(name) || name.find('.') != std::string::npos) {
        // Queued rather than called here, so the completion never runs inside this call; a name
        // such as "a.b" ends here.
        DispatchQueue::main()->async([completion = std::move(completion)] {
            if (completion) completion(nullptr, BackendError::make(kBackendErrorInvalidAnswer, "No such function."));
        });
        return;
    }
    BackendRequest::postJSON("/functions/" + name, parameters, std::move(completion), credential);
}

}  // namespace platform
