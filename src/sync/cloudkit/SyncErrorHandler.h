#pragma once

#include <memory>

#include "platform/foundation/Error.h"
#include "sync/cloudkit/SyncSpaceReporter.h"

namespace kestrin {

class AAPLCloudManager;

// What a failure of the record service changes besides the row it concerns:
// a full account is reported, an expired change token forgotten, a critical
// failure logged. It never retries. Main thread.
class SyncErrorHandler {
public:
    SyncErrorHandler(std::shared_ptr<AAPLCloudManager> cloudManager, SyncSpaceReporter space)
        : cloudManager_(std::move(cloudManager)), space_(std::move(space)) {}

    void handleError(const platform::Error& error) const;

private:
    std::shared_ptr<AAPLCloudManager> cloudManager_;
    SyncSpaceReporter space_;
};

}  // namespace kestrin
