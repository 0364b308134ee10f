#pragma once

#include <memory>

#include "sync/icloud-dropbox/MetadataItemSync.h"
#include "sync/icloud-dropbox/iCloudItemStatusManager.h"

namespace kestrin {

// The synchronisation badges of the items of a cloud document store: one
// item status manager for the process, refreshed for each category made
// current, answering the status that an item's controller shows for an item
// of such a store. While installed, the current-category manager and the item
// controllers go to it; they are left without it when this object goes.
// Main thread.
class iCloudItemStatusBadges {
public:
    // Over the app's cloud container: the container's metadata query, its
    // file versions (losing versions kept in the device's conflicts folder),
    // and the category folders of the cloud document store of the signed-in
    // account.
    static std::unique_ptr<iCloudItemStatusBadges> makeForApp();

    iCloudItemStatusBadges(iCloudItemStatusManager::QueryFactory makeQuery,
                           iCloudItemStatusManager::CategoryFolderLookup categoryFolder,
                           std::shared_ptr<iCloudFileVersions> versions, ConflictsFolder conflicts);
    ~iCloudItemStatusBadges();
    iCloudItemStatusBadges(const iCloudItemStatusBadges&) = delete;
    iCloudItemStatusBadges& operator=(const iCloudItemStatusBadges&) = delete;

    // Hooks the manager into the current-category manager and the item
    // controllers, and refreshes it for the category current now.
    void install();

    iCloudItemStatusManager& manager() { return *manager_; }

private:
    void uninstall();

    std::shared_ptr<iCloudFileVersions> versions_;
    std::unique_ptr<MetadataItemSync> conflictResolver_;
    std::unique_ptr<iCloudItemStatusManager> manager_;
    bool installed_ = false;
};

}  // namespace kestrin
