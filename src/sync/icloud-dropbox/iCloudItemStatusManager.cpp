/*
 * Turns the file states reported by a metadata query into one status per item and announces the
 * differences. A refresh for a category drops the old query and table, then starts a query whose
 * first gathering and later updates each rebuild the whole table. Results are grouped by item and
 * file type, conflicts are handed to the resolver on the way, and the groups are reduced to a
 * status by priority. Each new table is compared with the one before it, so it must be complete,
 * including items in sync.
 */
#include "sync/icloud-dropbox/iCloudItemStatusManager.h"

#include <algorithm>

#include "items/ItemStatusManager.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Value.h"
#include "sync/icloud-dropbox/NSURL+iCloudPaths.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

bool isTrue(const std::optional<bool>& attribute) { return attribute.value_or(false); }

// The latest version of the file is not local (an unreported status is
// taken as local).
bool needsDownload(const iCloudMetadataItem& file) {
    // Any reported value other than current counts, so a local but outdated file needs a download
    // too.
    return file.downloadingStatus && *file.downloadingStatus != iCloudMetadataItem::kDownloadingStatusCurrent;
}

template <typename Test>
bool anyFile(const iCloudItemStatusManager::ItemFiles& files, Test test) {
    return std::any_of(files.begin(), files.end(), [&](const auto& entry) { return test(entry.second); });
}

}  // namespace

iCloudItemStatusManager::iCloudItemStatusManager(QueryFactory makeQuery, CategoryFolderLookup categoryFolder,
                                                 const MetadataItemSync& conflictResolver)
    : makeQuery_(std::move(makeQuery)),
      categoryFolder_(std::move(categoryFolder)),
      conflictResolver_(conflictResolver) {}

iCloudItemStatusManager::~iCloudItemStatusManager() {
    // The query's callbacks hold a plain pointer to this manager, so it is stopped before the
    // members go.
    if (query_) query_->stopQuery();
}

void iCloudItemStatusManager::refreshStatusForCategory(const std::string& categoryID) {
    platform::assertMainQueue();
    // Comes before the folder check, so a category without a folder doesn't leave the previous
    // one's statuses behind.
    stopQuery();
    const auto folder = categoryFolder_ ? categoryFolder_(categoryID) : std::nullopt;
    std::error_code error;
    // With the error argument a failed lookup gives false instead of throwing, and no query is
    // started.
    if (!folder || !fs::is_directory(*folder, error)) return;
    startQueryWithSearchCriteria(searchCriterawithCatID(categoryID));
}

int iCloudItemStatusManager::iCloudStatusForItem(const std::string& itemID) const {
    platform::assertMainQueue();
    // There is no table until the first gathering ends, nor after a stop; items read 100 in both
    // cases.
    if (!currentiCloudCatStatus_) return iCloudItemStatusOK;
    const auto found = currentiCloudCatStatus_->find(itemID);
    return found == currentiCloudCatStatus_->end() ? iCloudItemStatusOK : found->second;
}

void iCloudItemStatusManager::stopQuery() {
    platform::assertMainQueue();
    if (query_) {
        query_->disableUpdates();
        query_->stopQuery();
    }
    query_.reset();
    // Items fall back to 100 without a notification; whoever stops the query has to redraw badges
    // itself if needed.
    currentiCloudCatStatus_.reset();
}

void iCloudItemStatusManager::startQueryWithSearchCriteria(const std::string& fragment) {
    platform::assertMainQueue();
    if (query_ || !makeQuery_) return;
    query_ = makeQuery_();
    // Having no query isn't remembered as a failure: the next start asks the factory again.
    if (!query_) return;
    // Category "7" gives the pattern "*c_7/i_*", which matches files inside that category's item
    // folders and leaves out its own info file and icon.
    query_->startQuery("*" + fragment + "*", [this] { initItemStatus(); }, [this] { refreshItemStatus(); });
}

std::string iCloudItemStatusManager::searchCriterawithCatID(const std::string& categoryID) {
    return "c_" + categoryID + "/i_";
}

void iCloudItemStatusManager::initItemStatus() {
    platform::assertMainQueue();
    currentiCloudCatStatus_ = getItemsStatus();
    // Items at 100 are skipped because they already read 100 before the table existed.
    for (const auto& [itemID, status] : *currentiCloudCatStatus_)
        if (status != iCloudItemStatusOK) sendUpdateForItem(itemID);
}

void iCloudItemStatusManager::refreshItemStatus() {
    platform::assertMainQueue();
    // Copied before the member is replaced, as the comparison needs both tables. If there was
    // none, an empty one stands in and the result is the same as after a first gathering.
    const StatusTable previous = currentiCloudCatStatus_.value_or(StatusTable{});
    currentiCloudCatStatus_ = getItemsStatus();
    sendNotificationForChangesBetweenNewStatus(*currentiCloudCatStatus_, previous);
}

iCloudItemStatusManager::StatusTable iCloudItemStatusManager::getItemsStatus() {
    platform::assertMainQueue();
    if (!query_) return {};
    // Updates are held back so the results stay put during the loop, and resumed only once the
    // table is built.
    query_->disableUpdates();
    std::map<std::string, ItemFiles> items;
    for (const auto& result : query_->results()) {
        const auto itemID = itemIDForURL(result.url);
        // Results that belong to no item are ignored.
        if (!itemID) continue;
        if (isTrue(result.hasUnresolvedConflicts)) solveConflictInKeepingCurrentVersionForURL(result);
        // The reported state is stored unchanged, even if the conflict was just resolved, so the
        // item still reads 40 in this table and can change only with a later update. A second
        // result of the same file type replaces the first.
        items[*itemID][fileTypeForURL(result.url)] = result;
    }
    StatusTable table = aggregateInfoAtItemLevel(items);
    query_->enableUpdates();
    return table;
}

iCloudItemStatusManager::StatusTable iCloudItemStatusManager::aggregateInfoAtItemLevel(
    const std::map<std::string, ItemFiles>& items) {
    StatusTable table;
    for (const auto& [itemID, files] : items) {
        int status = iCloudItemStatusOK;
        // The order is the priority, not the numeric order. An item with one file downloading and
        // another not uploaded matches 32 and 33 and gets 32. Active transfers come first because
        // a file being downloaded usually isn't current either and would otherwise show as 31.
        for (int candidate : {iCloudItemStatusDownloading, iCloudItemStatusUploading, iCloudItemStatusInConflict,
                              iCloudItemStatusNeedToBeDownloaded, iCloudItemStatusToBeUploaded}) {
            if (itemInfoIs(files, candidate)) {
                status = candidate;
                break;
            }
        }
        // Items at 100 are stored as well, so that a later change from 100 is found when the
        // tables are compared.
        table[itemID] = status;
    }
    return table;
}

bool iCloudItemStatusManager::itemInfoIs(const ItemFiles& files, int status) {
    switch (status) {
        case iCloudItemStatusDownloading:
            return anyFile(files, [](const auto& file) { return isTrue(file.isDownloading); });
        case iCloudItemStatusUploading:
            return anyFile(files, [](const auto& file) { return isTrue(file.isUploading); });
        case iCloudItemStatusInConflict:
            return anyFile(files, [](const auto& file) { return isTrue(file.hasUnresolvedConflicts); });
        case iCloudItemStatusNeedToBeDownloaded: return anyFile(files, needsDownload);
        case iCloudItemStatusToBeUploaded: return itemInfoNeedToBeUploaded(files);
        // 100 isn't a state of a single file but the absence of the others, so asking for it gives
        // false.
        default: return false;
    }
}

bool iCloudItemStatusManager::itemInfoNeedToBeUploaded(const ItemFiles& files) {
    // An unreported attribute is taken as uploaded.
    return anyFile(files, [](const auto& file) { return !file.isUploaded.value_or(true); });
}

int iCloudItemStatusManager::fileTypeForURL(const fs::path& url) { return iCloudPaths::fileType(url); }

std::optional<std::string> iCloudItemStatusManager::itemIDForURL(const fs::path& url) {
    return iCloudPaths::itemIDForURL(url);
}

void iCloudItemStatusManager::solveConflictInKeepingCurrentVersionForURL(const iCloudMetadataItem& item) const {
    conflictResolver_.solveConflictIfNecessary(item);
}

void iCloudItemStatusManager::sendUpdateForItem(const std::string& itemID) const {
    platform::Value info;
    info.set(kItemIDKey, platform::Value(itemID));
    platform::NSNotificationCenter::defaultCenter().postNotificationName(ItemStatusManager::kStatusItemChangedNotification, nullptr,
                                                                         info);
}

void iCloudItemStatusManager::sendNotificationForChangesBetweenNewStatus(const StatusTable& status,
                                                                         const StatusTable& previous) const {
    // With a previous table {a: 32, b: 100} and a new one {a: 100, c: 33}, this loop announces a
    // as changed and b as gone, and the next loop announces c.
    for (const auto& [itemID, before] : previous) {
        const auto now = status.find(itemID);
        if (now == status.end() || now->second != before) sendUpdateForItem(itemID);
    }
    // An item new to the results is announced like after the first
    // gathering, so that a badge drawn before it was known does not stay
    // stale.
    for (const auto& [itemID, now] : status)
        if (now != iCloudItemStatusOK && !previous.contains(itemID)) sendUpdateForItem(itemID);
}

}  // namespace kestrin
