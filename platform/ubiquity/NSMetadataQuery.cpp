/*
 * Runs a live search as a series of passes and reports how the results change. scheduleGather
 * copies what a pass needs on the main queue; the query's serial queue updates the scan, joins it
 * with the agent's known files and applies the predicate; deliver, back on the main queue,
 * replaces the results and posts. The flags passRunning_, changeWaiting_ and disabled_ decide
 * whether a change starts a pass or waits. The tree watch is set up on a global queue, and
 * WatchWindow tells whether a walk began before it was there.
 */
#include "platform/ubiquity/NSMetadataQuery.h"

#include <algorithm>
#include <utility>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "platform/ubiquity/MetadataPredicateEvaluator.h"
#include "platform/ubiquity/UbiquityItemAttributes.h"
#include "platform/ubiquity/UbiquityLocalScan.h"
#include "platform/ubiquity/UbiquitySyncAgent.h"
#include "platform/ubiquity/UbiquityTreeWatcher.h"

namespace platform {

// Touched only by passes on the serial query queue, so it needs no lock. A pass holds its own
// reference and can finish after the query is gone.
struct NSMetadataQuery::Scan {
    // The fixed part of the limit in update, which also grows with the tree: with 16000 files it
    // is 256 + 1000, so 1256 paths are refreshed one by one and 1257 cause a walk. A path named by
    // both the watcher and the agent counts twice.
    static constexpr size_t kMaxRefreshedPaths = 256;
    bool walked = false;
    UbiquityLocalScan::Files files;
    std::shared_ptr<const UbiquitySyncAgent::KnownFiles> known;

    // Brings the files up to date: the paths the watcher names, and those
    // whose state with the agent changed since the last pass (its downloads
    // write them); everything when there is no earlier walk or the watcher
    // cannot say.
    void update(const std::filesystem::path& root, const UbiquityTreeWatcher::Changes& changes,
                std::shared_ptr<const UbiquitySyncAgent::KnownFiles> nowKnown) {
        if (!walked || !changes) {
            files = UbiquityLocalScan::walk(root);
            walked = true;
            known = std::move(nowKnown);
            return;
        }
        std::vector<std::string> paths(changes->begin(), changes->end());
        // Compares the pointers, not the contents: the same snapshot object as last time skips the
        // merge.
        if (nowKnown != known) {
            static const UbiquitySyncAgent::KnownFiles none;
            const auto& before = known ? *known : none;
            const auto& after = nowKnown ? *nowKnown : none;
            auto b = before.begin();
            auto a = after.begin();
            // Needs both snapshots in path order. With a and b before, and an altered b and a new
            // c after, the paths a, b and c are all refreshed.
            while (b != before.end() || a != after.end()) {
                if (a == after.end() || (b != before.end() && b->first < a->first)) {
                    paths.push_back(b->first);
                    ++b;
                } else if (b == before.end() || a->first < b->first) {
                    paths.push_back(a->first);
                    ++a;
                } else {
                    if (!(a->second == b->second)) paths.push_back(a->first);
                    ++a, ++b;
                }
            }
        }
        known = std::move(nowKnown);
        // A refresh opens every folder on its path: past a share of the
        // container, one walk costs less.
        if (paths.size() > kMaxRefreshedPaths + files.size() / 16) files = UbiquityLocalScan::walk(root);
        else
            for (const auto& path : paths) UbiquityLocalScan::refresh(root, path, files);
    }
};

namespace {

constexpr const char* kDocumentsFolder = "Documents";

Value pathsOf(const std::vector<std::shared_ptr<const NSMetadataItem>>& items) {
    Value::Array paths;
    paths.reserve(items.size());
    for (const auto& item : items) paths.emplace_back(item->path());
    return Value(std::move(paths));
}

// The key the results are ordered by.
const std::string& pathOf(const NSMetadataItem& item) { return item.attributes().url.native(); }

bool inDocuments(const std::string& path) {
    // The length is 9, so "Documents/a.txt" passes, while "Documents" itself and
    // "DocumentsOld/a.txt" do not.
    const size_t length = std::char_traits<char>::length(kDocumentsFolder);
    return path.size() > length && path.compare(0, length, kDocumentsFolder) == 0 && path[length] == '/';
}

}  // namespace

// The mutex puts walkBegins and watchInPlace in one definite order: either the walk is marked as
// unwatched, or it starts with the watch already there.
struct NSMetadataQuery::WatchWindow {
    Mutex mutex;
    bool watching KESTRIN_GUARDED_BY(mutex) = false;
    bool walkedUnwatched KESTRIN_GUARDED_BY(mutex) = false;

    // Query queue, as a whole walk begins.
    void walkBegins() {
        MutexLock lock(mutex);
        if (!watching) walkedUnwatched = true;
    }
    // Global queue, once the watch is in place.
    void watchInPlace() {
        MutexLock lock(mutex);
        watching = true;
    }
    // Main queue: whether a walk missed what the watch could not yet see.
    bool takeMissedWalk() {
        MutexLock lock(mutex);
        // Clearing the mark as it is read makes one missed walk ask for one extra pass, not more.
        return std::exchange(walkedUnwatched, false);
    }
};

std::shared_ptr<NSMetadataQuery> NSMetadataQuery::make(std::shared_ptr<UbiquitySyncAgent> agent,
                                                       WatchStart watchStart) {
    if (!watchStart)
        watchStart = [](const std::filesystem::path& root, std::function<void()> changed) {
            return std::shared_ptr<UbiquityTreeWatcher>(
                UbiquityTreeWatcher::watch(root, std::move(changed), 0.05, nullptr, true));
        };
    // The constructor is private, so make_shared cannot reach it. The query must be owned by a
    // shared_ptr because startQuery and scheduleGather call shared_from_this.
    return std::shared_ptr<NSMetadataQuery>(new NSMetadataQuery(std::move(agent), std::move(watchStart)));
}

NSMetadataQuery::NSMetadataQuery(std::shared_ptr<UbiquitySyncAgent> agent, WatchStart watchStart)
    : agent_(std::move(agent)),
      watchStart_(std::move(watchStart)),
      watchWindow_(std::make_shared<WatchWindow>()),
      scan_(std::make_shared<Scan>()),
      queue_(DispatchQueue::serial("NSMetadataQuery")) {}

NSMetadataQuery::~NSMetadataQuery() { stopQuery(); }

// Scopes and predicate are read as a pass is scheduled: a change made after the start takes effect
// with the next pass and does not ask for one.
void NSMetadataQuery::setSearchScopes(std::vector<std::string> scopes) { scopes_ = std::move(scopes); }

void NSMetadataQuery::setPredicate(std::shared_ptr<const NSPredicate> predicate) { predicate_ = std::move(predicate); }

bool NSMetadataQuery::startQuery() {
    assertMainQueue();
    // stopped_ is not cleared again, so a stopped query cannot be restarted; make a new one.
    if (started_ || stopped_ || scopes_.empty() || !agent_) return false;
    started_ = true;
    gathering_ = true;
    std::weak_ptr<NSMetadataQuery> weak = shared_from_this();
    // Hops to the main queue, where the query's flags are used without a lock. The weak reference
    // keeps the query from being held alive by the observers it owns itself.
    auto changed = [weak] {
        DispatchQueue::main()->async([weak] {
            if (auto query = weak.lock()) query->containerDidChange();
        });
    };
    // Observed before the first pass reads the agent's files: a change in between reaches the main
    // queue after this method, finds the pass running and is kept in changeWaiting_.
    agentObservation_ = agent_->observeChanges(changed);
    // The watch of a large tree is set up beside the gathering, not before it.
    DispatchQueue::global()->async(
        [weak, root = agent_->containerURL(), changed, watchStart = watchStart_, window = watchWindow_] {
            std::shared_ptr<UbiquityTreeWatcher> watcher = watchStart(root, changed);
            // Told here rather than in the main queue block below, so that a walk beginning
            // between the two is not taken for a missed one.
            if (watcher) window->watchInPlace();
            DispatchQueue::main()->async([weak, watcher, window] {
                auto query = weak.lock();
                // Without a watcher the query still works: the agent's changes start the passes,
                // and each pass walks the whole tree.
                if (!query || query->stopped_ || !watcher) return;
                query->watcher_ = watcher;
                // The watcher's first take says nothing: the pass asked here
                // walks the whole tree.
                if (window->takeMissedWalk()) query->containerDidChange();
            });
        });
    NSNotificationCenter::defaultCenter().postNotificationName(NSMetadataQueryDidStartGatheringNotification, this);
    scheduleGather();
    return true;
}

// A pass already on the query queue is not cancelled; deliver sees stopped_ and drops its items.
// The last results stay readable.
void NSMetadataQuery::stopQuery() {
    if (stopped_) return;
    stopped_ = true;
    gathering_ = false;
    watcher_.reset();
    agentObservation_.reset();
}

void NSMetadataQuery::disableUpdates() { ++disabled_; }

void NSMetadataQuery::enableUpdates() {
    // Disables nest: after two of them the first enable leaves the count at 1 and the results
    // still fixed. An enable too many is ignored.
    if (disabled_ > 0) --disabled_;
    // While a pass is running the waiting change is left to deliver, which looks at changeWaiting_
    // when it ends.
    if (disabled_ == 0 && changeWaiting_ && !passRunning_ && !stopped_) {
        changeWaiting_ = false;
        scheduleGather();
    }
}

void NSMetadataQuery::containerDidChange() {
    if (stopped_ || !started_) return;
    // The running pass has already taken its changes, so a later one needs another pass. Ten
    // changes during one pass set the same flag and cost one more pass.
    if (passRunning_ || disabled_ > 0 || gathering_) {
        changeWaiting_ = true;
        return;
    }
    scheduleGather();
}

// Callers make sure that no pass is running. Everything the pass uses is copied or shared here, so
// the query queue does not read the query's members.
void NSMetadataQuery::scheduleGather() {
    passRunning_ = true;
    // gathering_ stays set until the first delivery, so only the first pass is delivered as the
    // gathering.
    const bool first = gathering_;
    std::weak_ptr<NSMetadataQuery> weak = shared_from_this();
    const auto root = agent_->containerURL();
    const auto known = agent_->knownFiles();
    // Any list without the data scope searches "Documents" only.
    const bool documentsOnly =
        std::find(scopes_.begin(), scopes_.end(), NSMetadataQueryUbiquitousDataScope) == scopes_.end();
    const auto predicate = predicate_;
    // Until the watcher is in place nothing says what changed: a whole walk.
    UbiquityTreeWatcher::Changes changes = watcher_ ? watcher_->takeChanges() : std::nullopt;
    queue_->async([weak, root, known, documentsOnly, predicate, first, scan = scan_, window = watchWindow_,
                   changes = std::move(changes)] {
        // Marked before the walk starts: marked afterwards, a watch put in place halfway would
        // hide what the walk had already passed by.
        if (!changes) window->walkBegins();
        // The scan is brought up to date even when deliver later discards the items, so changes
        // taken from the watcher are not lost.
        scan->update(root, changes, known);
        const auto& local = scan->files;
        static const UbiquitySyncAgent::KnownFiles none;
        const auto& files = known ? *known : none;
        Items items;
        items.reserve(std::max(local.size(), files.size()));
        auto consider = [&](const std::string& path, const UbiquitySyncAgent::KnownFile* file,
                            const UbiquityLocalScan::LocalFile* copy) {
            if (documentsOnly && !inDocuments(path)) return;
            auto attributes = UbiquityItemAttributes::make(root, path, file, copy);
            if (!attributes) return;
            auto item = std::make_shared<const NSMetadataItem>(std::move(*attributes));
            if (!predicate || MetadataPredicateEvaluator::evaluate(predicate->root(), *item))
                items.push_back(std::move(item));
        };
        // Both lists are in path order: one merge.
        auto l = local.begin();
        auto k = files.begin();
        // A path only on the device has no agent entry, one only with the agent has no local copy,
        // and one in both is considered once with both. The items come out in path order, which
        // the merge in deliver relies on.
        while (l != local.end() || k != files.end()) {
            if (k == files.end() || (l != local.end() && l->first < k->first)) {
                consider(l->first, nullptr, &l->second);
                ++l;
            } else if (l == local.end() || k->first < l->first) {
                consider(k->first, &k->second, nullptr);
                ++k;
            } else {
                consider(l->first, &k->second, &l->second);
                ++l, ++k;
            }
        }
        DispatchQueue::main()->async([weak, items = std::move(items), first]() mutable {
            if (auto query = weak.lock()) query->deliver(std::move(items), first);
        });
    });
}

// The first pass is delivered even while updates are disabled, and its items are not reported as
// added. Later passes are compared with results_, and one that finds no difference posts nothing.
void NSMetadataQuery::deliver(Items items, bool first) {
    passRunning_ = false;
    if (stopped_) return;
    auto& center = NSNotificationCenter::defaultCenter();
    if (first) {
        results_ = std::move(items);
        gathering_ = false;
        center.postNotificationName(NSMetadataQueryDidFinishGatheringNotification, this);
    } else if (disabled_ > 0) {
        // Fixed while disabled: this pass is done again once enabled.
        changeWaiting_ = true;
        return;
    } else {
        // Both lists are in path order: one merge.
        Items added, changed, removed;
        auto b = results_.begin();
        auto n = items.begin();
        // From a, b, d to an altered b, c, d: a is removed, b changed, c added, and d is passed
        // over.
        while (b != results_.end() || n != items.end()) {
            if (n == items.end() || (b != results_.end() && pathOf(**b) < pathOf(**n))) {
                removed.push_back(*b++);
            } else if (b == results_.end() || pathOf(**n) < pathOf(**b)) {
                added.push_back(*n++);
            } else {
                // The new item is reported, so observers read the new attributes; a removed one
                // can only be the old item.
                if (!(*b)->sameAttributesAs(**n)) changed.push_back(*n);
                ++b, ++n;
            }
        }
        // Replaced after the merge, which still iterates over the old list, and before the post,
        // so that observers see the new results.
        results_ = std::move(items);
        if (!added.empty() || !changed.empty() || !removed.empty()) {
            added_ = std::move(added);
            changed_ = std::move(changed);
            removed_ = std::move(removed);
            // All three keys are set, with an empty array where nothing happened.
            Value::Dictionary info;
            info[NSMetadataQueryUpdateAddedItemsKey] = pathsOf(added_);
            info[NSMetadataQueryUpdateChangedItemsKey] = pathsOf(changed_);
            info[NSMetadataQueryUpdateRemovedItemsKey] = pathsOf(removed_);
            center.postNotificationName(NSMetadataQueryDidUpdateNotification, this, Value(std::move(info)));
            added_.clear();
            changed_.clear();
            removed_.clear();
        }
    }
    // Checked again because an observer may have stopped the query or disabled updates during the
    // notification.
    if (changeWaiting_ && disabled_ == 0 && !stopped_) {
        changeWaiting_ = false;
        scheduleGather();
    }
}

}  // namespace platform
