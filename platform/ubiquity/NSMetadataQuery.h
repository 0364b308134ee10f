#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/coredata/NSPredicate.h"
#include "platform/ubiquity/NSMetadataItem.h"

namespace platform {

class UbiquitySyncAgent;
class UbiquityTreeWatcher;
class DispatchQueue;

// Search scopes: every file of the container, or only those under its "Documents".
inline constexpr const char* NSMetadataQueryUbiquitousDataScope = "NSMetadataQueryUbiquitousDataScope";
inline constexpr const char* NSMetadataQueryUbiquitousDocumentsScope = "NSMetadataQueryUbiquitousDocumentsScope";

// Notifications, posted on the main queue with the query as object.
inline constexpr const char* NSMetadataQueryDidStartGatheringNotification =
    "NSMetadataQueryDidStartGatheringNotification";
inline constexpr const char* NSMetadataQueryDidFinishGatheringNotification =
    "NSMetadataQueryDidFinishGatheringNotification";
inline constexpr const char* NSMetadataQueryDidUpdateNotification = "NSMetadataQueryDidUpdateNotification";
// Keys of an update's user info: arrays of the items' paths (texts). The
// items themselves are updateAddedItems(), updateChangedItems() and
// updateRemovedItems() while the notification is delivered.
inline constexpr const char* NSMetadataQueryUpdateAddedItemsKey = "kMDQueryUpdateAddedItems";
inline constexpr const char* NSMetadataQueryUpdateChangedItemsKey = "kMDQueryUpdateChangedItems";
inline constexpr const char* NSMetadataQueryUpdateRemovedItemsKey = "kMDQueryUpdateRemovedItems";

// A live search over the device's copy of the cloud document container.
// Start it on the main thread: it gathers in the background and posts
// "NSMetadataQueryDidFinishGatheringNotification" on the main queue; then
// every change of the container (a file written, removed, downloaded,
// uploaded, in conflict) posts one "NSMetadataQueryDidUpdateNotification"
// naming the items added, changed and removed since the last one, and nothing
// else. Changes are coalesced: a burst gives one update. While updates are
// disabled, the results stay fixed and changes wait for enableUpdates().
//
// The predicate is evaluated on each item's attributes (NSMetadataItem's
// keys as key paths): "%K like %@" with NSMetadataItemPathKey and a pattern,
// "%K like '*'", ==, !=, BEGINSWITH, CONTAINS, ENDSWITH, IN, AND, OR, NOT.
// Results are in path order. Main thread only, except where said.
class NSMetadataQuery : public std::enable_shared_from_this<NSMetadataQuery> {
public:
    // Sets up the watch of the container's tree (called on a global queue,
    // beside the first gathering): UbiquityTreeWatcher::watch by default.
    using WatchStart = std::function<std::shared_ptr<UbiquityTreeWatcher>(const std::filesystem::path& root,
                                                                           std::function<void()> changed)>;
    // A query over the container that `agent` keeps.
    static std::shared_ptr<NSMetadataQuery> make(std::shared_ptr<UbiquitySyncAgent> agent,
                                                 WatchStart watchStart = {});
    ~NSMetadataQuery();
    NSMetadataQuery(const NSMetadataQuery&) = delete;
    NSMetadataQuery& operator=(const NSMetadataQuery&) = delete;

    void setSearchScopes(std::vector<std::string> scopes);
    const std::vector<std::string>& searchScopes() const { return scopes_; }
    // Items that do not match are left out; nullptr matches every file.
    void setPredicate(std::shared_ptr<const NSPredicate> predicate);
    std::shared_ptr<const NSPredicate> predicate() const { return predicate_; }
    // Kept for the callers that set them; results are not grouped.
    void setGroupingAttributes(std::vector<std::string> attributes) { groupingAttributes_ = std::move(attributes); }
    const std::vector<std::string>& groupingAttributes() const { return groupingAttributes_; }

    // Starts gathering; NO when already started or when no scope is set.
    bool startQuery();
    // Ends the query: no notification is posted after it. Idempotent.
    void stopQuery();
    bool isStarted() const { return started_; }
    bool isGathering() const { return gathering_; }
    bool isStopped() const { return stopped_; }

    void disableUpdates();
    // Every disable needs its enable; the last one delivers what waited.
    void enableUpdates();

    // The matching files as of the last notification, in path order.
    const std::vector<std::shared_ptr<const NSMetadataItem>>& results() const { return results_; }
    size_t resultCount() const { return results_.size(); }

    // The items of the update being delivered (empty outside one).
    const std::vector<std::shared_ptr<const NSMetadataItem>>& updateAddedItems() const { return added_; }
    const std::vector<std::shared_ptr<const NSMetadataItem>>& updateChangedItems() const { return changed_; }
    const std::vector<std::shared_ptr<const NSMetadataItem>>& updateRemovedItems() const { return removed_; }

private:
    NSMetadataQuery(std::shared_ptr<UbiquitySyncAgent> agent, WatchStart watchStart);
    using Items = std::vector<std::shared_ptr<const NSMetadataItem>>;
    // Any thread: asks for a fresh pass (coalesced with one already asked).
    void containerDidChange();
    void scheduleGather();
    // Main queue: a pass finished.
    void deliver(Items items, bool first);

    std::shared_ptr<UbiquitySyncAgent> agent_;
    std::vector<std::string> scopes_;
    std::shared_ptr<const NSPredicate> predicate_;
    std::vector<std::string> groupingAttributes_;
    bool started_ = false;
    bool gathering_ = false;
    bool stopped_ = false;
    int disabled_ = 0;
    bool changeWaiting_ = false;  // a change came while disabled or during a pass
    bool passRunning_ = false;
    Items results_;
    Items added_, changed_, removed_;
    std::shared_ptr<UbiquityTreeWatcher> watcher_;
    WatchStart watchStart_;
    // Whether the watch is in place, and whether a whole walk began before it
    // was: what changed then is in no watcher's changes, so the query walks
    // once more when the watch arrives. Shared with the queues.
    struct WatchWindow;
    std::shared_ptr<WatchWindow> watchWindow_;
    // The query queue's picture of the container, brought up to date on each
    // pass for what changed (the first pass, and any the watcher cannot say
    // what changed for, walk it whole).
    struct Scan;
    std::shared_ptr<Scan> scan_;
    std::shared_ptr<void> agentObservation_;
    std::shared_ptr<DispatchQueue> queue_;
};

}  // namespace platform
