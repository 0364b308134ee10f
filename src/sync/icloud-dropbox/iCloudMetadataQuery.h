#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sync/icloud-dropbox/iCloudMetadataItem.h"

namespace kestrin {

// A live query over the files of the app's cloud container (the ubiquitous
// data scope) whose path matches a pattern, as the platform's metadata
// query runs it. Its notifications come on the main thread.
class iCloudMetadataQuery {
public:
    // The attributes the status of an item is read from, in this order.
    static constexpr const char* kGroupingAttributes[] = {
        "NSMetadataUbiquitousItemDownloadingStatusKey", "NSMetadataUbiquitousItemIsDownloadingKey",
        "NSMetadataUbiquitousItemIsUploadedKey",        "NSMetadataUbiquitousItemIsUploadingKey",
        "NSMetadataUbiquitousItemHasUnresolvedConflictsKey", "NSMetadataItemURLKey",
    };

    virtual ~iCloudMetadataQuery() = default;

    // Starts the query for the files whose path is like `pathPattern` ("*"
    // stands for any text): `didFinishGathering` once the first results are
    // in, `didUpdate` after each later change.
    virtual void startQuery(const std::string& pathPattern, std::function<void()> didFinishGathering,
                            std::function<void()> didUpdate) = 0;
    // Stops the query; no notification follows.
    virtual void stopQuery() = 0;
    // While disabled, the results stay as they are.
    virtual void disableUpdates() = 0;
    virtual void enableUpdates() = 0;
    // The current results, in the query's order.
    virtual std::vector<iCloudMetadataItem> results() const = 0;
    // The files that left the results in the update being delivered (empty
    // outside one, and for the gathering).
    virtual std::vector<iCloudMetadataItem> updateRemovedItems() const { return {}; }
    // The files that joined the results or changed any attribute in the
    // update being delivered, in the query's order; nothing when the query
    // cannot say (its reader then takes the complete results).
    virtual std::optional<std::vector<iCloudMetadataItem>> updateChangedItems() const { return std::nullopt; }
};

}  // namespace kestrin
