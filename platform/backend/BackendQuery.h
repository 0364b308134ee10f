#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend/BackendObject.h"
#include "platform/foundation/Error.h"

namespace platform {

// Fetches of records of the backend service by class and identifier.
class BackendQuery {
public:
    using Completion = std::function<void(const std::shared_ptr<BackendObject>& object, const std::optional<Error>& error)>;

    // Fetches one record; the completion runs on the main queue with the
    // record, or with null and the service's error (101 when there is none).
    // The credential, when given, is sent and kept by the record fetched (its
    // later saves send it); the service shows the whole record only to its
    // write secret.
    static void getObjectInBackgroundWithId(const std::string& className, const std::string& objectId,
                                            Completion completion,
                                            const std::optional<BackendCredential>& credential = std::nullopt);
};

}  // namespace platform
