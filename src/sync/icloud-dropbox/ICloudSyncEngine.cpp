#include "sync/icloud-dropbox/ICloudSyncEngine.h"

#include <cmath>
#include <iostream>
#include <set>
#include <span>

#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/log/DDLog.h"
#include "store/ContextObject+FileChanges.h"
#include "store/ContextObject.h"
#include "store/ContextSaveBatch.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "sync/icloud-dropbox/ContainerFileCopy.h"
#include "sync/icloud-dropbox/ContainerResultIndex.h"
#include "sync/icloud-dropbox/ContainerRelativePath.h"
#include "sync/icloud-dropbox/ICloudContainerRepair.h"
#include "sync/icloud-dropbox/NSMetadataItem+iCloud.h"
#include "sync/icloud-dropbox/NSURL+iCloudPaths.h"

namespace kestrin {

namespace fs = std::filesystem;
using Path = ContainerRelativePath;

namespace {

constexpr const char* kItemDocumentNames[] = {"item-info.plist", "icon", "file", "file2"};
constexpr const char* kCategoryFileNames[] = {"category-info.plist", "categoryIcon"};

platform::Date wholeSeconds(const platform::Date& date) {
    return platform::Date::fromTimeIntervalSince1970(std::floor(date.timeIntervalSince1970()));
}

// The category ("c_") or item ("i_") folder named by the prefix of the last
// component, when that component is a safe name.
bool hasFolderPrefix(const std::string& name, const char* prefix) {
    return Path::identifierAfterPrefix(name, prefix).has_value();
}

}  // namespace

ICloudSyncEngine::ICloudSyncEngine(const std::shared_ptr<ContextObject>& context, Services services)
    : associatedContext_(context), services_(std::move(services)), itemSync_(*services_.versions, services_.conflicts) {}

ICloudSyncEngine::~ICloudSyncEngine() {
    if (query_) query_->stopQuery();
    if (hackTimer_) hackTimer_->invalidate();
}

void ICloudSyncEngine::console(const std::string& line) const {
    if (services_.console) return services_.console(line);
    // Standard error: standard output carries the terminal front end's screens.
    std::cerr << (line + '\n') << std::flush;
}

// ---- Lifecycle ----

void ICloudSyncEngine::startSync(ProgressBlock progress, CompletionBlock completion) {
    platform::assertMainQueue();
    const unsigned generation = ++generation_;
    std::weak_ptr<ICloudSyncEngine> weak = weak_from_this();
    auto proceed = [weak, generation, progress = std::move(progress), completion = std::move(completion)]() mutable {
        auto self = weak.lock();
        if (!self || self->generation_ != generation) return;
        self->didLookUpContainer(std::move(progress), std::move(completion));
    };
    if (!services_.lookUpContainer) return proceed();
    services_.lookUpContainer(std::move(proceed));
}

void ICloudSyncEngine::didLookUpContainer(ProgressBlock progress, CompletionBlock completion) {
    // A second start replaces the first one's query and timer.
    if (query_) query_->stopQuery();
    query_.reset();
    gathered_ = false;
    startHackTimer();
    syncCompletion_ = std::move(completion);
    syncProgressBlock_ = std::move(progress);
    starting_ = true;
    firstPassDone_ = false;
    pendingDownloads_ = PendingDownloads();
    startFailure_ = StartFailure::None;
    syncStatus_.clear();
    auto context = store();
    if (!context) {
        DDLogError("iCloud Drive synchronisation: the store is gone");
        return failStart(StartFailure::NotStarted);
    }
    loadSavedStatus(*context);
    mergeDataFromLocalToRemote();
    initQuery();
}

void ICloudSyncEngine::loadSavedStatus(const ContextObject& context) {
    syncStatus_.clear();
    savedEntries_.clear();
    for (const auto& [path, date] : ICloudSyncStatusFile(context.syncStatusPath()).load()) {
        syncStatus_[path] = date;
        savedEntries_.insert(path);
    }
    statusLoaded_ = true;
}

void ICloudSyncEngine::endStart(bool result) {
    starting_ = false;
    if (downloadWait_) downloadWait_->invalidate();
    if (auto progress = std::move(syncProgressBlock_)) {
        syncProgressBlock_ = nullptr;
        if (result) progress(1.0);
    }
    if (auto completion = std::move(syncCompletion_)) {
        syncCompletion_ = nullptr;
        completion(result);
    }
}

void ICloudSyncEngine::failStart(StartFailure failure) {
    startFailure_ = failure;
    endStart(false);
}

void ICloudSyncEngine::advanceStart(const std::function<bool()>& forgetArrived,
                                    const std::vector<const iCloudMetadataItem*>& sorted) {
    if (!starting_) return;
    bool arrived = true;
    if (!firstPassDone_) {
        firstPassDone_ = true;
        pendingDownloads_ = PendingDownloads(sorted);
    } else {
        arrived = forgetArrived();
    }
    if (pendingDownloads_.empty()) return endStartAfterStoreWork();
    if (services_.networkAvailable && !services_.networkAvailable()) {
        DDLogError("iCloud Drive synchronisation: {} files cannot be downloaded, the network is off",
                   pendingDownloads_.size());
        return failStart(StartFailure::NetworkUnavailable);
    }
    console("Sync : waiting for " + std::to_string(pendingDownloads_.size()) + " files to download");
    if (arrived) armDownloadWait();
}

void ICloudSyncEngine::armDownloadWait() {
    if (downloadWait_) downloadWait_->invalidate();
    std::weak_ptr<ICloudSyncEngine> weak = weak_from_this();
    const unsigned generation = generation_;
    downloadWait_ = platform::NSTimer::scheduledTimerWithTimeInterval(
        services_.downloadWaitSeconds, false, [weak, generation](platform::NSTimer&) {
            auto self = weak.lock();
            if (!self || self->generation_ != generation || !self->starting_) return;
            const bool offline = self->services_.networkAvailable && !self->services_.networkAvailable();
            DDLogError("iCloud Drive synchronisation: {} files were not downloaded in time",
                       self->pendingDownloads_.size());
            self->failStart(offline ? StartFailure::NetworkUnavailable : StartFailure::DownloadsIncomplete);
        });
}

void ICloudSyncEngine::endStartAfterStoreWork() {
    starting_ = false;
    if (downloadWait_) downloadWait_->invalidate();
    auto context = store();
    auto moc = context ? context->moc() : nullptr;
    if (!moc) return endStart(true);
    // The store applies what the passes copied in blocks queued on its
    // context: this one runs after them.
    std::weak_ptr<ICloudSyncEngine> weak = weak_from_this();
    const unsigned generation = generation_;
    moc->performBlock([weak, generation] {
        auto self = weak.lock();
        if (self && self->generation_ == generation) self->endStart(true);
    });
}

void ICloudSyncEngine::initQuery() {
    const auto root = services_.containerRoot ? services_.containerRoot() : std::nullopt;
    if (!root || !services_.makeQuery) {
        console("iCloud Drive synchronisation: no iCloud container, no query");
        return failStart(StartFailure::NotStarted);
    }
    query_ = services_.makeQuery();
    if (!query_) return failStart(StartFailure::NotStarted);
    std::weak_ptr<ICloudSyncEngine> weak = weak_from_this();
    query_->startQuery(
        "*",
        [weak] {
            if (auto self = weak.lock()) self->queryDidNotify(true);
        },
        [weak] {
            if (auto self = weak.lock()) self->queryDidNotify(false);
        });
}

void ICloudSyncEngine::queryDidNotify(bool gathering) {
    if (!query_) return;
    // The completion may let the store drop its engine: it lives to the end of the pass.
    auto keepAlive = shared_from_this();
    if (gathering) gathered_ = true;
    // The results stay fixed while the pass runs; what changes meanwhile
    // comes with the next update.
    query_->disableUpdates();
    const auto removed = gathering ? std::vector<iCloudMetadataItem>{} : query_->updateRemovedItems();
    // An update is taken from what it changed when the query says so: the
    // engine keeps what it needs of the complete results between passes.
    auto changed = gathering ? std::nullopt : query_->updateChangedItems();
    if (changed)
        processChanges(*changed, removed, [this] { return query_ ? query_->results() : std::vector<iCloudMetadataItem>{}; });
    else
        processQuery(query_->results(), removed, gathering);
    if (query_) query_->enableUpdates();
}

void ICloudSyncEngine::stopSync() {
    platform::assertMainQueue();
    ++generation_;
    if (query_) query_->stopQuery();
    stopHackTimer();
    starting_ = false;
    if (downloadWait_) downloadWait_->invalidate();
    syncCompletion_ = nullptr;
    syncProgressBlock_ = nullptr;
}

// ---- Timer ----

void ICloudSyncEngine::startHackTimer() {
    stopHackTimer();
    updateSyncInfo();
    std::weak_ptr<ICloudSyncEngine> weak = weak_from_this();
    hackTimer_ = platform::NSTimer::scheduledTimerWithTimeInterval(kMinHackTime, true, [weak](platform::NSTimer&) {
        if (auto self = weak.lock()) self->updateSyncInfo();
    });
}

void ICloudSyncEngine::stopHackTimer() {
    if (hackTimer_) hackTimer_->invalidate();
}

bool ICloudSyncEngine::isTimerRunning() const { return hackTimer_ && hackTimer_->isValid(); }

void ICloudSyncEngine::updateSyncInfo() {
    if (!lastSyncDate_) return;
    if (lastSyncDate_->dateByAddingTimeInterval(kMinHackTime) <= platform::Date::now())
        console("Update sync hack timer\n");
}

// ---- The query pass ----

bool ICloudSyncEngine::metadatItemHasChangedSinceLastUpdade(const iCloudMetadataItem& item) const {
    const auto path = iCloudMetadata::itemUniqueID(item);
    const auto found = syncStatus_.find(path);
    if (found == syncStatus_.end()) return true;
    const auto date = iCloudMetadata::modificationDate(item);
    if (!date) return true;
    // The status file keeps whole seconds: an entry read from it matches the
    // date to the second, one recorded since the start matches it exactly.
    if (savedEntries_.count(path)) return wholeSeconds(*date) != found->second;
    return *date != found->second;
}

void ICloudSyncEngine::metadataItemHasBeenSynced(const iCloudMetadataItem& item) {
    if (const auto date = iCloudMetadata::modificationDate(item)) {
        const auto path = iCloudMetadata::itemUniqueID(item);
        syncStatus_[path] = *date;
        savedEntries_.erase(path);
    }
    syncStatusNeedToBeSaved_ = true;
}

void ICloudSyncEngine::processQuery(const std::vector<iCloudMetadataItem>& results,
                                    const std::vector<iCloudMetadataItem>& removed, bool gathering) {
    index_.reset(results);
    unapplied_.clear();
    std::vector<const iCloudMetadataItem*> candidates;
    candidates.reserve(results.size());
    for (const auto& item : results) candidates.push_back(&item);
    const auto sorted = applyCandidates(candidates, false, removed, [&results] { return results; }, gathering);
    advanceStart([this, &results] { return pendingDownloads_.update(results); }, sorted);
    keepUnapplied(results);
    saveStatusIfNeeded();
}

void ICloudSyncEngine::processChanges(const std::vector<iCloudMetadataItem>& changed,
                                      const std::vector<iCloudMetadataItem>& removed,
                                      const std::function<std::vector<iCloudMetadataItem>()>& results) {
    for (const auto& item : removed) {
        index_.remove(item);
        unapplied_.erase(iCloudMetadata::itemUniqueID(item));
    }
    for (const auto& item : changed) {
        index_.add(item);
        unapplied_.insert_or_assign(iCloudMetadata::itemUniqueID(item), item);
    }
    // The files left unapplied by the earlier passes, with what changed: a
    // result outside them was applied (or recorded as an echo) in its
    // present version, and the change test would pass it over.
    std::vector<const iCloudMetadataItem*> candidates;
    candidates.reserve(unapplied_.size());
    for (const auto& entry : unapplied_) candidates.push_back(&entry.second);
    const auto sorted = applyCandidates(candidates, true, removed, results);
    advanceStart([this, &changed, &removed] { return pendingDownloads_.update(changed, removed); }, sorted);
    forgetApplied();
    saveStatusIfNeeded();
}

std::vector<const iCloudMetadataItem*> ICloudSyncEngine::applyCandidates(
    const std::vector<const iCloudMetadataItem*>& candidates, bool bySlot,
    const std::vector<iCloudMetadataItem>& removed, const std::function<std::vector<iCloudMetadataItem>()>& results,
    bool firstGathering) {
    lastSyncDate_ = platform::Date::now();
    std::map<std::string, const iCloudMetadataItem*> keys;
    FileGroups categories;
    FileGroups items;
    // The files the handlers look at.
    std::vector<const iCloudMetadataItem*> sorted;
    for (const iCloudMetadataItem* candidate : candidates) {
        const auto& item = *candidate;
        if (iCloudMetadata::comesFromOldiCloudContainer(item)) continue;
        const auto waiting = syncWaintingItem_.find(iCloudMetadata::itemUniqueID(item));
        if (waiting != syncWaintingItem_.end()) {
            // The echo of the app's own write: recorded when its date is not
            // the one the push recorded, and no longer waited for either way
            // (a later change of the file is another device's).
            if (metadatItemHasChangedSinceLastUpdade(item)) metadataItemHasBeenSynced(item);
            syncWaintingItem_.erase(waiting);
        }
        auto slot = ContainerResultIndex::slotOf(item);
        if (!slot) continue;
        // A later result of the same slot replaces an earlier one.
        if (bySlot && !index_.standsForItsSlot(iCloudMetadata::itemUniqueID(item), *slot)) continue;
        switch (slot->kind) {
            case ContainerResultIndex::Kind::Item:
                items[slot->id][slot->name] = &item;
                sorted.push_back(&item);
                break;
            case ContainerResultIndex::Kind::Category:
                categories[slot->id][slot->name] = &item;
                sorted.push_back(&item);
                break;
            case ContainerResultIndex::Kind::Key:
                keys[slot->id] = &item;
                if (services_.deviceID.empty() || slot->id != services_.deviceID) sorted.push_back(&item);
                break;
        }
    }
    // The counts are those of the complete results.
    console("Sync : Categories " + std::to_string(bySlot ? index_.categoryCount() : categories.size()) +
            " - Items count: " + std::to_string(bySlot ? index_.itemCount() : items.size()));
    {
        // The store saves once for the files of the pass, before the start
        // can complete.
        ContextSaveBatch saves(store());
        processKeysUpdates(keys);
        processCategoriesUpdates(categories);
        processItemUpdates(items);
        if (!removed.empty()) processDeletions(removed, results());
        if (firstGathering) processDeletionsWhileAway(results());
        finishPassCopies();
    }
    return sorted;
}

void ICloudSyncEngine::keepUnapplied(const std::vector<iCloudMetadataItem>& results) {
    std::map<std::string, iCloudMetadataItem> left;
    for (const auto& item : results)
        if (!iCloudMetadata::comesFromOldiCloudContainer(item) && metadatItemHasChangedSinceLastUpdade(item))
            left.insert_or_assign(iCloudMetadata::itemUniqueID(item), item);
    unapplied_ = std::move(left);
}

void ICloudSyncEngine::forgetApplied() {
    for (auto entry = unapplied_.begin(); entry != unapplied_.end();) {
        const auto& item = entry->second;
        if (!iCloudMetadata::comesFromOldiCloudContainer(item) && metadatItemHasChangedSinceLastUpdade(item))
            ++entry;
        else
            entry = unapplied_.erase(entry);
    }
}

void ICloudSyncEngine::finishPassCopies() {
    const bool durable = passCopies_.finish();
    if (!durable)
        for (const auto& path : passCopied_) {
            syncStatus_.erase(path);
            savedEntries_.erase(path);
        }
    passCopied_.clear();
}

void ICloudSyncEngine::saveStatusIfNeeded() {
    if (!syncStatusNeedToBeSaved_) return;
    if (auto context = store()) ICloudSyncStatusFile(context->syncStatusPath()).save(syncStatus_);
    syncStatusNeedToBeSaved_ = false;
}

std::optional<fs::path> ICloudSyncEngine::syncFileIfNecessary(const iCloudMetadataItem& item) {
    if (!metadatItemHasChangedSinceLastUpdade(item)) return std::nullopt;
    auto context = store();
    if (!context) return std::nullopt;
    bool refused = false;
    auto local = itemSync_.syncFile(item, context->directoryPath(), passCopies_, &refused);
    // A refused version is recorded as applied: it is not read again, nor
    // reported again, until another version replaces it.
    if (refused) metadataItemHasBeenSynced(item);
    if (!local) return std::nullopt;
    metadataItemHasBeenSynced(item);
    passCopied_.push_back(iCloudMetadata::itemUniqueID(item));
    return local;
}

void ICloudSyncEngine::processKeysUpdates(const std::map<std::string, const iCloudMetadataItem*>& keys) {
    auto context = store();
    if (!context) return;
    for (const auto& [deviceID, item] : keys) {
        // This device's own record is written here only: a copy from the
        // container never replaces it.
        if (!services_.deviceID.empty() && deviceID == services_.deviceID) continue;
        if (auto local = syncFileIfNecessary(*item)) FileChanges::keyDidUpdateAtUrl(context, *local);
    }
}

std::optional<fs::path> ICloudSyncEngine::syncFilesInOrder(const Files& files, std::span<const char* const> names) {
    std::optional<fs::path> last;
    for (const char* name : names) {
        const auto found = files.find(name);
        if (found == files.end()) continue;
        if (auto local = syncFileIfNecessary(*found->second)) last = local;
    }
    return last;
}

void ICloudSyncEngine::processCategoriesUpdates(const FileGroups& categories) {
    auto context = store();
    if (!context) return;
    for (const auto& entry : categories)
        if (auto url = syncFilesInOrder(entry.second, kCategoryFileNames))
            FileChanges::categoryDidUpdateAtUrl(context, *url);
}

void ICloudSyncEngine::processItemUpdates(const FileGroups& items) {
    auto context = store();
    if (!context) return;
    // The store is told once per item, with the last file copied.
    for (const auto& entry : items)
        if (auto url = syncFilesInOrder(entry.second, kItemDocumentNames)) FileChanges::itemDidUpdateAtUrl(context, *url);
}

void ICloudSyncEngine::processDeletions(const std::vector<iCloudMetadataItem>& removed,
                                        const std::vector<iCloudMetadataItem>& results) {
    auto context = store();
    if (!context) return;
    // The container reports files: a category or item folder is gone when
    // one of its files left and no file of it is left in the results.
    const auto remaining = foldersHoldingFiles(results);
    std::vector<fs::path> folders;
    std::set<std::string> seen;
    for (const auto& item : removed) {
        if (iCloudMetadata::comesFromOldiCloudContainer(item)) continue;
        const fs::path path = iCloudMetadata::itemUniqueID(item);
        // The item folder first, then its category folder, from the innermost out.
        std::vector<fs::path> candidates;
        for (auto folder = path; !folder.empty() && folder != folder.parent_path(); folder = folder.parent_path()) {
            const auto name = folder.filename().string();
            if (hasFolderPrefix(name, Path::kItemPrefix) || hasFolderPrefix(name, Path::kCategoryPrefix))
                candidates.push_back(folder);
            if (name == Path::kRootUserDocument) break;
        }
        // A category folder that is gone takes its items with it.
        for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
            if (remaining.count(it->string())) continue;
            if (seen.insert(it->string()).second) folders.push_back(*it);
            break;
        }
    }
    for (const auto& folder : folders) {
        const auto local = iCloudPaths::urlIntoContext(folder, context->directoryPath());
        if (local) deleteFromStore(context, *local);
    }
}

std::set<std::string> ICloudSyncEngine::foldersHoldingFiles(const std::vector<iCloudMetadataItem>& results) {
    std::set<std::string> folders;
    for (const auto& item : results) {
        fs::path path = iCloudMetadata::itemUniqueID(item);
        for (auto parent = path.parent_path(); !parent.empty() && parent != parent.parent_path();
             parent = parent.parent_path())
            if (!folders.insert(parent.string()).second) break;
    }
    return folders;
}

void ICloudSyncEngine::deleteFromStore(const std::shared_ptr<ContextObject>& context, const fs::path& local) {
    if (file_information::fileExist(local)) file_structure::removeFile(local);
    if (hasFolderPrefix(local.filename().string(), Path::kCategoryPrefix))
        FileChanges::categoryDidDeleteAtUrl(context, local);
    else
        FileChanges::itemDidDeleteAtUrl(context, local);
}

bool ICloudSyncEngine::wasInStepWithContainer(const fs::path& remote) const {
    const std::string prefix = remote.string() + "/";
    const auto found = syncStatus_.lower_bound(prefix);
    return found != syncStatus_.end() && found->first.compare(0, prefix.size(), prefix) == 0;
}

void ICloudSyncEngine::processDeletionsWhileAway(const std::vector<iCloudMetadataItem>& results) {
    auto context = store();
    const auto root = services_.containerRoot ? services_.containerRoot() : std::nullopt;
    if (!context || !root) return;
    const auto remaining = foldersHoldingFiles(results);
    // A store folder is gone from the container when this store was in step
    // with some file of it there and the container holds no file of it any
    // more, neither known to the service nor on this device. A folder never
    // in step (made here and not sent yet) stays, and the merge sends it.
    const auto goneFromContainer = [&](const fs::path& local) {
        const auto remote = iCloudPaths::urlIntoIcloud(local, root);
        return remote && wasInStepWithContainer(*remote) && !remaining.count(remote->string()) &&
               !ContainerFileCopy::holdsAnyFile(*remote);
    };
    const auto categories = file_structure::contentOfDirectory(context->contextRootDirectoryPath());
    if (!categories) return;
    for (const auto& category : *categories) {
        if (!file_information::isDirectory(category) ||
            !hasFolderPrefix(category.filename().string(), Path::kCategoryPrefix))
            continue;
        if (goneFromContainer(category)) {
            DDLogInfo("iCloud Drive synchronisation: the category folder {} left the container", category.string());
            deleteFromStore(context, category);
            continue;
        }
        const auto entries = file_structure::contentOfDirectory(category);
        if (!entries) continue;
        for (const auto& entry : *entries) {
            if (!file_information::isDirectory(entry) ||
                !hasFolderPrefix(entry.filename().string(), Path::kItemPrefix) || !goneFromContainer(entry))
                continue;
            DDLogInfo("iCloud Drive synchronisation: the item folder {} left the container", entry.string());
            deleteFromStore(context, entry);
        }
    }
}

// ---- Local changes, merge and repair ----

void ICloudSyncEngine::pushObjectToiCloud(const LocalChange& change) {
    platform::assertMainQueue();
    if (!change.localRootObjectURL) return;
    const auto root = services_.containerRoot ? services_.containerRoot() : std::nullopt;
    const auto remote = iCloudPaths::urlIntoIcloud(*change.localRootObjectURL, root);
    if (!remote) return;
    if (change.isDeleted) {
        file_structure::removeFile(*remote);
        return;
    }
    if (!change.updateRemoteFileSystem) return;
    const auto written = change.updateRemoteFileSystem(root);
    saveWaitingURLs(written);
    auto context = store();
    if (!context) return;
    // Before a start has read the saved status, the entries are added to it, never written over it.
    if (!statusLoaded_) loadSavedStatus(*context);
    // What the store put into the container is in step with it from now
    // on, through a relaunch: the merge never sends it back once it left
    // the container, and the first pass of a start sees it gone.
    for (const auto& url : written) {
        if (const auto date = file_information::modificationDate(url)) {
            syncStatus_[url.string()] = *date;
            savedEntries_.erase(url.string());
            syncStatusNeedToBeSaved_ = true;
        }
    }
    saveStatusIfNeeded();
}

void ICloudSyncEngine::saveWaitingURLs(const std::vector<fs::path>& urls) {
    const auto now = platform::Date::now();
    for (const auto& url : urls) syncWaintingItem_[url.string()] = now;
}

void ICloudSyncEngine::mergeDataFromLocalToRemote() {
    mergeDataKeyFromLocalToRemote();
    mergeDataCatItemFromLocalToRemote();
}

void ICloudSyncEngine::mergeFile(const fs::path& local, const std::optional<fs::path>& root) {
    const auto remote = iCloudPaths::urlIntoIcloud(local, root);
    if (!remote || !ContainerFileCopy::isRegularFile(local)) return;
    // A file this store was in step with that the container no longer
    // holds was removed there (by another device): it is not sent back.
    if (syncStatus_.count(remote->string()) && !file_information::fileExist(*remote)) return;
    if (ContainerFileCopy::isNewer(local, *remote)) ContainerFileCopy::copyReplacing(local, *remote);
}

void ICloudSyncEngine::mergeDataKeyFromLocalToRemote() {
    auto context = store();
    const auto root = services_.containerRoot ? services_.containerRoot() : std::nullopt;
    if (!context || !root) return;
    if (const auto records = file_structure::contentOfDirectory(context->dataKeyDirectory()))
        for (const auto& record : *records) mergeFile(record, root);
}

void ICloudSyncEngine::mergeDataCatItemFromLocalToRemote() {
    auto context = store();
    const auto root = services_.containerRoot ? services_.containerRoot() : std::nullopt;
    if (!context || !root) return;
    const auto categories = file_structure::contentOfDirectory(context->contextRootDirectoryPath());
    if (!categories) return;
    for (const auto& category : *categories) {
        if (!file_information::isDirectory(category)) continue;
        const auto entries = file_structure::contentOfDirectory(category);
        if (!entries) continue;
        for (const auto& entry : *entries) {
            if (!file_information::isDirectory(entry)) {
                mergeFile(entry, root);
                continue;
            }
            if (const auto documents = file_structure::contentOfDirectory(entry))
                for (const auto& document : *documents) mergeFile(document, root);
        }
    }
}

void ICloudSyncEngine::repairiCloudRemoteData() {
    const auto root = services_.containerRoot ? services_.containerRoot() : std::nullopt;
    if (!root || !query_ || !gathered_) {
        DDLogError("The container is not repaired: its content is not known yet");
        return;
    }
    std::set<std::string> known;
    for (const auto& item : query_->results()) known.insert(iCloudMetadata::itemUniqueID(item));
    // The results are those of the last pass: a file written on this device
    // since (an item made offline, not sent yet) is in its copy only.
    ICloudContainerRepair(*root, services_.repairTemplate, [&known](const fs::path& path) {
        return known.count(path.string()) > 0 || ContainerFileCopy::isRegularFile(path);
    }).repairiCloudRemoteData();
}

bool ICloudSyncEngine::isPathItemRelated(const std::string& path) {
    const auto name = fs::path(path).filename().string();
    for (const char* document : kItemDocumentNames)
        if (name == document) return true;
    return false;
}

bool ICloudSyncEngine::isPathCategoryRelated(const std::string& path) {
    return fs::path(path).filename().string() == Path::kCategoryInfoFileName;
}

}  // namespace kestrin
