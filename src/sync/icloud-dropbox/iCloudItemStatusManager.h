#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "sync/icloud-dropbox/MetadataItemSync.h"
#include "sync/icloud-dropbox/iCloudItemStatus.h"
#include "sync/icloud-dropbox/iCloudMetadataItem.h"
#include "sync/icloud-dropbox/iCloudMetadataQuery.h"

namespace kestrin {

// The synchronisation badge of the items of the current category of the
// cloud document store: a metadata query over the category's files in the
// container gives each file's state, the states of an item's files make the
// item's status, and "StatusItemChanged" ({"itemID": item}) is posted when an
// item's status changes. One category is watched at a time; conflicts met on
// the way are resolved in favour of the current version (the losing ones kept
// aside). Main thread.
class iCloudItemStatusManager {
public:
    static constexpr const char* kItemIDKey = "itemID";

    // Per item: its files by file type, each as the query reported it.
    using ItemFiles = std::map<int, iCloudMetadataItem>;
    using StatusTable = std::map<std::string, int>;
    using QueryFactory = std::function<std::unique_ptr<iCloudMetadataQuery>()>;
    // The category's folder in the linked cloud document store; nothing
    // without a linked store or when the folder is not on the device.
    using CategoryFolderLookup = std::function<std::optional<std::filesystem::path>(const std::string& categoryID)>;

    // The resolver must outlive the manager.
    iCloudItemStatusManager(QueryFactory makeQuery, CategoryFolderLookup categoryFolder,
                            const MetadataItemSync& conflictResolver);
    ~iCloudItemStatusManager();
    iCloudItemStatusManager(const iCloudItemStatusManager&) = delete;
    iCloudItemStatusManager& operator=(const iCloudItemStatusManager&) = delete;

    // Stops the query of the previous category (every item reads 100 at
    // once) and starts one for this category when its folder exists.
    void refreshStatusForCategory(const std::string& categoryID);
    // The item's status; 100 when the table does not hold it.
    int iCloudStatusForItem(const std::string& itemID) const;
    // Stops and forgets the query and the table.
    void stopQuery();
    // Starts a query for the files whose path holds the fragment, unless one runs.
    void startQueryWithSearchCriteria(const std::string& fragment);
    // "c_<category>/i_".
    static std::string searchCriterawithCatID(const std::string& categoryID);

    // After the first gathering: the new table, and "StatusItemChanged" for
    // every item whose status is not 100.
    void initItemStatus();
    // After each update: the new table, and "StatusItemChanged" for every
    // item of the previous table whose status changed or that left it, and
    // for every new item whose status is not 100.
    void refreshItemStatus();
    // One pass over the query's results (updates disabled meanwhile): the
    // item documents grouped per item, conflicts resolved, then aggregated.
    StatusTable getItemsStatus();

    // Per item, first match wins: 32 a file is downloading, 34 one is
    // uploading, 40 one has unresolved conflicts, 31 one is not downloaded
    // or not the latest version, 33 one is not uploaded, else 100.
    static StatusTable aggregateInfoAtItemLevel(const std::map<std::string, ItemFiles>& items);
    // Whether at least one file is in the state of the status (for 32, 34
    // and 40 its attribute is true; 31 and 33 as in the aggregation); NO for
    // any other value.
    static bool itemInfoIs(const ItemFiles& files, int status);
    // Whether at least one file is not uploaded.
    static bool itemInfoNeedToBeUploaded(const ItemFiles& files);
    static int fileTypeForURL(const std::filesystem::path& url);
    static std::optional<std::string> itemIDForURL(const std::filesystem::path& url);

    void solveConflictInKeepingCurrentVersionForURL(const iCloudMetadataItem& item) const;
    void sendUpdateForItem(const std::string& itemID) const;
    void sendNotificationForChangesBetweenNewStatus(const StatusTable& status, const StatusTable& previous) const;

    bool hasQuery() const { return query_ != nullptr; }
    const std::optional<StatusTable>& currentiCloudCatStatus() const { return currentiCloudCatStatus_; }

private:
    QueryFactory makeQuery_;
    CategoryFolderLookup categoryFolder_;
    const MetadataItemSync& conflictResolver_;
    std::unique_ptr<iCloudMetadataQuery> query_;
    std::optional<StatusTable> currentiCloudCatStatus_;
};

}  // namespace kestrin
