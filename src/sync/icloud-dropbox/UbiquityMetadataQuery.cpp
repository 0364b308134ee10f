/*
 * Runs one platform metadata query over the container and hands its results on as
 * iCloudMetadataItem values. Starting builds the predicate, the query and two observers that
 * forward to the caller's callbacks, and `query_` is set only once the query has started. That
 * member therefore tells whether a query runs: without it the readers return nothing and the
 * update switches do nothing. Stopping releases all three, and the destructor does the same.
 */
#include "sync/icloud-dropbox/UbiquityMetadataQuery.h"

#include <algorithm>

#include "platform/coredata/NSPredicate.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"
#include "platform/ubiquity/NSMetadataItem.h"
#include "platform/ubiquity/NSMetadataQuery.h"

namespace kestrin {

namespace {

const char* downloadingStatusText(platform::NSMetadataItem::DownloadingStatus status) {
    switch (status) {
        case platform::NSMetadataItem::DownloadingStatus::NotDownloaded:
            return iCloudMetadataItem::kDownloadingStatusNotDownloaded;
        case platform::NSMetadataItem::DownloadingStatus::Downloaded:
            return iCloudMetadataItem::kDownloadingStatusDownloaded;
        case platform::NSMetadataItem::DownloadingStatus::Current:
            return iCloudMetadataItem::kDownloadingStatusCurrent;
    }
    // Reached only by a value outside the enumerators; it counts as not downloaded. Without a
    // default case the compiler can warn when an enumerator is added.
    return iCloudMetadataItem::kDownloadingStatusNotDownloaded;
}

}  // namespace

UbiquityMetadataQuery::UbiquityMetadataQuery(std::shared_ptr<platform::UbiquitySyncAgent> agent)
    : agent_(std::move(agent)) {}

UbiquityMetadataQuery::~UbiquityMetadataQuery() { stopQuery(); }

void UbiquityMetadataQuery::startQuery(const std::string& pathPattern, std::function<void()> didFinishGathering,
                                       std::function<void()> didUpdate) {
    platform::assertMainQueue();
    // While a query runs, a second call drops its pattern and callbacks, and the first ones stay
    // in use. To change them, call stopQuery first.
    if (query_ || !agent_) return;
    platform::Error error;
    // The key and the pattern are passed as arguments, so quotes or percent signs in the pattern
    // are not parsed as predicate syntax. The wildcards of `like` still work in it: * stands for
    // any run of characters, ? for one.
    auto predicate = platform::NSPredicate::predicateWithFormat(
        "%K like %@",
        {platform::NSPredicateArgument(platform::Value(platform::NSMetadataItemPathKey)),
         platform::NSPredicateArgument(platform::Value(pathPattern))},
        &error);
    if (!predicate) {
        DDLogError("The container query could not be made: {}", error.localizedDescription());
        return;
    }
    auto query = platform::NSMetadataQuery::make(agent_);
    query->setSearchScopes({platform::NSMetadataQueryUbiquitousDataScope});
    query->setPredicate(std::move(predicate));
    query->setGroupingAttributes({std::begin(kGroupingAttributes), std::end(kGroupingAttributes)});
    auto& center = platform::NSNotificationCenter::defaultCenter();
    // Both observers are in place before the query starts, so its first notification cannot slip
    // past them. They are tied to this query object, which keeps the notifications of other
    // queries away from the callbacks.
    gathered_ = center.addObserverForName(
        platform::NSMetadataQueryDidFinishGatheringNotification, query.get(),
        [gathered = std::move(didFinishGathering)](const platform::NSNotification&) {
            if (gathered) gathered();
        });
    updated_ = center.addObserverForName(platform::NSMetadataQueryDidUpdateNotification, query.get(),
                                         [updated = std::move(didUpdate)](const platform::NSNotification&) {
                                             if (updated) updated();
                                         });
    if (!query->startQuery()) {
        DDLogError("The container query could not start");
        // The observers of the failed query are dropped and `query_` stays null, so a later
        // startQuery can try again.
        gathered_.reset();
        updated_.reset();
        return;
    }
    query_ = std::move(query);
}

void UbiquityMetadataQuery::stopQuery() {
    // The observers go first, so that stopping the query can no longer reach the callbacks. Each
    // step tolerates a null member, which makes a repeated stop harmless.
    gathered_.reset();
    updated_.reset();
    if (query_) query_->stopQuery();
    query_.reset();
}

void UbiquityMetadataQuery::disableUpdates() {
    // Without a running query the call is lost, not remembered for one started later.
    if (query_) query_->disableUpdates();
}

void UbiquityMetadataQuery::enableUpdates() {
    if (query_) query_->enableUpdates();
}

std::vector<iCloudMetadataItem> UbiquityMetadataQuery::results() const {
    std::vector<iCloudMetadataItem> items;
    // An empty list can mean that no query runs as well as that no file matches.
    if (!query_) return items;
    items.reserve(query_->resultCount());
    for (const auto& result : query_->results())
        if (result) items.push_back(itemFromMetadataItem(*result));
    return items;
}

std::vector<iCloudMetadataItem> UbiquityMetadataQuery::updateRemovedItems() const {
    std::vector<iCloudMetadataItem> items;
    if (!query_) return items;
    for (const auto& result : query_->updateRemovedItems())
        if (result) items.push_back(itemFromMetadataItem(*result));
    return items;
}

std::optional<std::vector<iCloudMetadataItem>> UbiquityMetadataQuery::updateChangedItems() const {
    // Nullopt means that no query runs; an update without added or changed files gives an empty
    // list instead.
    if (!query_) return std::nullopt;
    const auto& added = query_->updateAddedItems();
    const auto& changed = query_->updateChangedItems();
    // The sort moves only paths and plain pointers, and the conversion comes after it. The
    // pointers belong to the query's two lists, which must stay unchanged until the last loop is
    // done.
    std::vector<std::pair<std::string, const platform::NSMetadataItem*>> items;
    items.reserve(added.size() + changed.size());
    for (const auto* list : {&added, &changed})
        for (const auto& result : *list)
            if (result) items.emplace_back(result->path(), result.get());
    // With b/2.txt added and a/1.txt and c.txt changed, the order becomes a/1.txt, b/2.txt, c.txt.
    // Paths compare by character codes, so capitals come before small letters. A path found in
    // both lists is kept twice.
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<iCloudMetadataItem> converted;
    converted.reserve(items.size());
    for (const auto& entry : items) converted.push_back(itemFromMetadataItem(*entry.second));
    return converted;
}

iCloudMetadataItem UbiquityMetadataQuery::itemFromMetadataItem(const platform::NSMetadataItem& item) {
    const auto& attributes = item.attributes();
    iCloudMetadataItem converted;
    converted.path = item.path();
    converted.url = attributes.url;
    converted.contentChangeDate = attributes.contentChangeDate;
    // The status becomes one of iCloudMetadataItem's own texts, so readers of the item need not
    // know the platform's enumeration.
    converted.downloadingStatus = downloadingStatusText(attributes.downloadingStatus);
    converted.isDownloading = attributes.isDownloading;
    converted.isUploaded = attributes.isUploaded;
    converted.isUploading = attributes.isUploading;
    converted.hasUnresolvedConflicts = attributes.hasUnresolvedConflicts;
    converted.percentDownloaded = attributes.percentDownloaded;
    converted.percentUploaded = attributes.percentUploaded;
    return converted;
}

}  // namespace kestrin
