#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sync/icloud-dropbox/iCloudMetadataQuery.h"

namespace platform {
class NSMetadataItem;
class NSMetadataQuery;
class NotificationObserver;
class UbiquitySyncAgent;
}  // namespace platform

namespace kestrin {

// The metadata query of the device's copy of the cloud container: a
// platform query over every file of the container (the data scope) whose
// path is like the pattern, its gathering and update notifications passed on
// to the callbacks. Main thread. Not copyable.
class UbiquityMetadataQuery : public iCloudMetadataQuery {
public:
    // A query over the container that `agent` keeps.
    explicit UbiquityMetadataQuery(std::shared_ptr<platform::UbiquitySyncAgent> agent);
    ~UbiquityMetadataQuery() override;
    UbiquityMetadataQuery(const UbiquityMetadataQuery&) = delete;
    UbiquityMetadataQuery& operator=(const UbiquityMetadataQuery&) = delete;

    // A second start while one runs is ignored.
    void startQuery(const std::string& pathPattern, std::function<void()> didFinishGathering,
                    std::function<void()> didUpdate) override;
    void stopQuery() override;
    void disableUpdates() override;
    void enableUpdates() override;
    std::vector<iCloudMetadataItem> results() const override;
    std::vector<iCloudMetadataItem> updateRemovedItems() const override;
    // The added and the changed files of the update, in path order.
    std::optional<std::vector<iCloudMetadataItem>> updateChangedItems() const override;

    // The attributes of one platform result as the synchronisation reads them.
    static iCloudMetadataItem itemFromMetadataItem(const platform::NSMetadataItem& item);

private:
    std::shared_ptr<platform::UbiquitySyncAgent> agent_;
    std::shared_ptr<platform::NSMetadataQuery> query_;
    std::shared_ptr<platform::NotificationObserver> gathered_;
    std::shared_ptr<platform::NotificationObserver> updated_;
};

}  // namespace kestrin
