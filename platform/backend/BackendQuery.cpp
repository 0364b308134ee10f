/*
 * Fetches one record: class and identifier are checked, joined into a path and sent as a GET, and
 * the answer is turned into a BackendObject. The completion gets either a record or null with an
 * error, and may itself be empty.
 */
#include "platform/backend/BackendQuery.h"

#include "platform/backend/BackendError.h"
#include "platform/backend/BackendRequest.h"
#include "platform/dispatch/DispatchQueue.h"

namespace platform {

void BackendQuery::getObjectInBackgroundWithId(const std::string& className, const std::string& objectId,
                                               Completion completion,
                                               const std::optional<BackendCredential>& credential) {
    // Both names go into the path unescaped, so an identifier such as "a/b" would address another
    // path; it is refused here before a request is made.
    if (!BackendRequest::isPlainSegment(className) || !BackendRequest::isPlainSegment(objectId)) {
        // Queued rather than called in place, so this refusal also reaches the completion on the
        // main queue, whichever thread asked.
        DispatchQueue::main()->async([completion = std::move(completion)] {
            if (completion) completion(nullptr, BackendError::make(kBackendErrorObjectNotFound, "No such record."));
        });
        return;
    }
    BackendRequest::getJSON("/classes/" + className + "/" + objectId,
                            [className, completion, credential](const nlohmann::json& result,
                                                                const std::optional<Error>& error) {
                                if (error) {
                                    if (completion) completion(nullptr, error);
                                    return;
                                }
                                auto object = BackendObject::fromService(className, result);
                                if (!object) {
                                    if (completion)
                                        completion(nullptr, BackendError::make(kBackendErrorInvalidAnswer,
                                                                               "The service sent no record."));
                                    return;
                                }
                                // A write secret in the answer has already become the object's
                                // credential and wins; the caller's credential only fills the gap.
                                if (credential && !object->credential()) object->setCredential(credential);
                                if (completion) completion(object, std::nullopt);
                            },
                            credential);
}

}  // namespace platform
