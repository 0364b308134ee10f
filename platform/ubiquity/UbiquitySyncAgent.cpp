#include "platform/ubiquity/UbiquitySyncAgent.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <algorithm>
#include <chrono>

#include "platform/dispatch/PendingWork.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NSFileCoordinator.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSFileVersion.h"
#include "platform/foundation/ParallelSync.h"
#include "platform/foundation/UniqueMutexLock.h"
#include "platform/log/DDLog.h"
#include "platform/ubiquity/UbiquityContainer.h"
#include "platform/ubiquity/UbiquityLocalScan.h"
#include "platform/ubiquity/UbiquityRelativePath.h"
#include "platform/ubiquity/UbiquityServiceStore.h"
#include "platform/ubiquity/UbiquityTreeWatcher.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Entry = UbiquityLocalJournal::Entry;
using LocalFile = UbiquityLocalScan::LocalFile;

// Changes learned from the service in one read.
constexpr size_t kChangesPage = 2000;
// Conflict versions kept beside one file at most.
constexpr size_t kMaxConflictsPerFile = 64;

double secondsSince1970() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void recordLocalCopy(Entry& entry, const LocalFile& file) {
    entry.localModifiedNs = file.modifiedNs;
    entry.localSize = file.size;
    entry.localInode = file.inode;
}

void forgetLocalCopy(Entry& entry) {
    entry.localVersion = 0;
    entry.localModifiedNs = 0;
    entry.localSize = -1;
    entry.localInode = 0;
}

bool unchangedSinceRecorded(const Entry& entry, const LocalFile& file) {
    return entry.expectsLocalCopy() && file.sameAs(entry.localModifiedNs, entry.localSize, entry.localInode);
}

// Removes the local versions of one number (unresolved or resolved).
void removeVersion(const fs::path& url, int64_t number) {
    for (const auto& version : NSFileVersion::otherVersionsOfItemAtURL(url))
        if (version.number() == number) {
            std::error_code ignored;
            fs::remove(version.URL(), ignored);
            fs::remove(version.URL().parent_path() / (std::to_string(number) + ".device"), ignored);
        }
}

// Puts the conflict version beside the file, named after the device that
// wrote it.
bool keepConflictVersion(const fs::path& url, const fs::path& contents, const UbiquityServiceStore::Conflict& conflict,
                         Error* error) {
    const long number = static_cast<long>(conflict.identifier);
    // The name goes first, so a version is never seen without its device.
    Error named;
    if (!NSFileVersion::setNameOfSavingComputer(url, number, conflict.device, &named))
        DDLogError("The device of a conflict version could not be kept: {}", named.localizedDescription());
    if (NSFileVersion::addConflictVersionOfItemAtURLFromFile(url, contents, number, error)) return true;
    std::error_code ignored;
    fs::remove(NSFileVersion::versionsFolderOfItemAtURL(url) / (std::to_string(number) + ".device"), ignored);
    return false;
}

// Makes `folder` and the folders missing above it (owner-only) without
// syncing anything: each folder made and the folder holding it are added to
// `unsynced`, for the caller to sync once with many others. 0 or an errno.
int makeFolderUnsynced(const fs::path& folder, std::set<fs::path>& unsynced) {
    std::vector<fs::path> missing;
    fs::path at = folder;
    struct stat info {};
    while (::stat(at.c_str(), &info) != 0) {
        if (errno != ENOENT || at == at.parent_path() || at.parent_path().empty()) return errno ? errno : ENOENT;
        missing.push_back(at);
        at = at.parent_path();
    }
    if (!S_ISDIR(info.st_mode)) return ENOTDIR;
    for (auto made = missing.rbegin(); made != missing.rend(); ++made) {
        if (::mkdir(made->c_str(), 0700) != 0 && errno != EEXIST) return errno;
        unsynced.insert(*made);
        unsynced.insert(made->parent_path());
    }
    return 0;
}

Error refused(long code, const std::string& text) { return Error::withDescription(kUbiquityErrorDomain, code, text); }

}  // namespace

// One pass of the agent over the service and the local copy, on its thread.
class UbiquitySyncAgent::Pass {
public:
    Pass(UbiquitySyncAgent& agent, bool network) : agent_(agent), network_(network) {}

    void run(bool scan, std::set<std::string> downloads, const std::set<std::string>& evictions) {
        evict(evictions);
        const bool online = network_ && agent_.openService();
        if (online) learnRemote();
        if (scan || agent_.scanOwed_) {
            if (online) pushLocal(UbiquityLocalScan::walk(agent_.configuration_.localFolder));
            agent_.scanOwed_ = !online;
        }
        downloads.insert(agent_.deferredDownloads_.begin(), agent_.deferredDownloads_.end());
        downloads.insert(autoDownloads_.begin(), autoDownloads_.end());
        agent_.deferredDownloads_.clear();
        if (online) download(downloads);
        else agent_.deferredDownloads_ = std::move(downloads);
    }

private:
    UbiquityLocalJournal& journal() { return *agent_.journal_; }
    UbiquityServiceStore& service() { return *agent_.service_; }
    const fs::path& root() const { return agent_.configuration_.localFolder; }

    void commit(UbiquityLocalJournal::Change& change) {
        if (change.empty()) return;
        Error error;
        if (!journal().apply(change, &error))
            DDLogError("The cloud documents' journal could not be written: {}", error.localizedDescription());
        change = {};
        agent_.markUnpublished();
    }

    // ---- Other devices' changes ----

    void learnRemote() {
        for (;;) {
            const int64_t from = journal().sequence();
            Error error;
            auto changes = service().changesSince(from, kChangesPage, &error);
            if (!changes) {
                DDLogError("The cloud documents' changes could not be read: {}", error.localizedDescription());
                return;
            }
            if (changes->throughSequence <= from) return;
            UbiquityLocalJournal::Change change;
            for (const auto& record : changes->records) applyRemote(record, change);
            change.sequence = changes->throughSequence;
            commit(change);
        }
    }

    void applyRemote(const UbiquityServiceStore::Record& record, UbiquityLocalJournal::Change& change) {
        const auto url = UbiquityRelativePath::resolve(root(), record.path);
        if (!url) {
            DDLogError("A cloud document with a refused path was passed over");
            return;
        }
        const Entry* before = journal().entry(record.path);
        LocalFile file;
        const bool hasFile = UbiquityLocalScan::stat(*url, file);
        const bool unchanged = hasFile && before && unchangedSinceRecorded(*before, file);
        if (record.deleted) {
            if (!hasFile || unchanged) {
                if (hasFile) removeLocalCopy(*url, *before);
                NSFileVersion::removeOtherVersionsOfItemAtURL(*url);
                change.erases.push_back(record.path);
            } else if (before) {
                // Edited here meanwhile: the edit is kept and goes up again.
                Entry entry = *before;
                entry.version = record.version;
                change.puts.push_back(entry);
            }
            return;
        }
        Entry entry = before ? *before : Entry{};
        entry.path = record.path;
        const bool localWasCurrent = before && before->localVersion > 0 && before->localVersion == before->version;
        const std::string localHash = localWasCurrent ? before->hash : std::string();
        entry.version = record.version;
        entry.size = record.size;
        entry.modified = record.modified;
        entry.hash = record.hash;
        if (unchanged && localWasCurrent && localHash == record.hash) {
            entry.localVersion = record.version;
        } else if (hasFile && !before) {
            // A file of the same name made here: the same content is adopted.
            const auto content = UbiquityContentStore::hashOfFile(*url);
            if (content && content->hash == record.hash) {
                entry.localVersion = record.version;
                recordLocalCopy(entry, file);
            }
        }
        applyConflicts(record, *url, entry);
        // A local copy whose content lost a conflict gives way to the current version.
        if (unchanged && !localHash.empty() && localHash != record.hash)
            for (const auto& conflict : record.conflicts)
                if (conflict.hash == localHash) autoDownloads_.insert(record.path);
        change.puts.push_back(entry);
    }

    void applyConflicts(const UbiquityServiceStore::Record& record, const fs::path& url, Entry& entry) {
        std::vector<int64_t> kept;
        for (const auto& conflict : record.conflicts) {
            const bool known = std::find(entry.conflicts.begin(), entry.conflicts.end(), conflict.identifier) !=
                               entry.conflicts.end();
            if (known) {
                kept.push_back(conflict.identifier);
                continue;
            }
            if (kept.size() >= kMaxConflictsPerFile) continue;
            Error error;
            if (keepConflictVersion(url, service().contents().pathOf(conflict.hash), conflict, &error))
                kept.push_back(conflict.identifier);
            else
                DDLogError("A conflict version could not be kept: {}", error.localizedDescription());
        }
        for (const int64_t identifier : entry.conflicts)
            if (std::find(kept.begin(), kept.end(), identifier) == kept.end()) removeVersion(url, identifier);
        entry.conflicts = std::move(kept);
    }

    void removeLocalCopy(const fs::path& url, const Entry& entry) {
        NSFileCoordinator::coordinateWritingItemAtURL(url, [&](const fs::path& at) {
            LocalFile now;
            // Only the copy as recorded goes: an edit made meanwhile stays.
            if (UbiquityLocalScan::stat(at, now) && unchangedSinceRecorded(entry, now)) {
                std::error_code ignored;
                fs::remove(at, ignored);
            }
        });
    }

    // ---- This device's changes ----

    void pushLocal(const UbiquityLocalScan::Files& files) {
        UbiquityLocalJournal::Change change;
        std::vector<std::string> candidates;
        for (const auto& [path, file] : files) {
            const Entry* entry = journal().entry(path);
            if (!entry || !unchangedSinceRecorded(*entry, file)) candidates.push_back(path);
        }
        if (!candidates.empty()) {
            {
                MutexLock lock(agent_.mutex_);
                agent_.uploading_.insert(candidates.begin(), candidates.end());
                agent_.unpublished_ = true;
            }
            agent_.publish();
        }
        for (const auto& path : candidates) upload(path, change);
        {
            MutexLock lock(agent_.mutex_);
            agent_.uploading_.clear();
            agent_.unpublished_ = true;
        }
        for (const auto& [path, entry] : journal().entries()) {
            if (entry.expectsLocalCopy() && !files.count(path)) removeRemote(entry, change);
            else if (!entry.conflicts.empty()) pushConflictRemovals(entry, change);
        }
        commit(change);
    }

    void upload(const std::string& path, UbiquityLocalJournal::Change& change) {
        const auto url = UbiquityRelativePath::resolve(root(), path);
        LocalFile before;
        if (!url || !UbiquityLocalScan::stat(*url, before)) return;
        const auto content = UbiquityContentStore::hashOfFile(*url);
        if (!content) return;
        const Entry* known = journal().entry(path);
        Entry entry = known ? *known : Entry{};
        entry.path = path;
        if (known && known->version > 0 && content->hash == known->hash) {
            // The same content as the service's latest version: nothing goes up.
            entry.localVersion = known->version;
            recordLocalCopy(entry, before);
            change.puts.push_back(entry);
            return;
        }
        UbiquityServiceStore::Write write{path, entry.localVersion, static_cast<double>(before.modifiedNs) / 1e9,
                                          journal().deviceIdentifier()};
        std::optional<UbiquityServiceStore::Outcome> outcome;
        Error error;
        NSFileCoordinator::coordinateReadingItemAtURL(
            *url, [&](const fs::path& at) { outcome = service().upload(write, at, &error); }, &error);
        if (!outcome) {
            DDLogError("A cloud document could not be uploaded: {}", error.localizedDescription());
            return;
        }
        const auto& record = outcome->record;
        const bool won = !outcome->conflict ||
                         (record.device == write.device && record.modified == write.modified && !record.deleted);
        entry.version = record.version;
        entry.size = record.size;
        entry.modified = record.modified;
        entry.hash = record.hash;
        if (won) {
            entry.localVersion = record.version;
        } else {
            // This write lost a conflict: it is kept as a conflict version
            // here too, and the current version comes down.
            const UbiquityServiceStore::Conflict* mine = nullptr;
            for (const auto& conflict : record.conflicts)
                if (conflict.hash == content->hash || (!mine && conflict.device == write.device)) mine = &conflict;
            if (mine && std::find(entry.conflicts.begin(), entry.conflicts.end(), mine->identifier) == entry.conflicts.end() &&
                keepConflictVersion(*url, service().contents().pathOf(mine->hash), *mine, nullptr))
                entry.conflicts.push_back(mine->identifier);
            autoDownloads_.insert(path);
        }
        // The copy as it went up; an edit made meanwhile shows as a change
        // and goes up in the next pass.
        recordLocalCopy(entry, before);
        change.puts.push_back(entry);
    }

    void removeRemote(const Entry& entry, UbiquityLocalJournal::Change& change) {
        if (entry.version == 0) {
            change.erases.push_back(entry.path);
            return;
        }
        Error error;
        const auto outcome = service().remove(
            UbiquityServiceStore::Write{entry.path, entry.localVersion, secondsSince1970(), journal().deviceIdentifier()},
            &error);
        if (!outcome) {
            DDLogError("A cloud document could not be removed: {}", error.localizedDescription());
            return;
        }
        if (!outcome->conflict) {
            if (const auto url = UbiquityRelativePath::resolve(root(), entry.path))
                NSFileVersion::removeOtherVersionsOfItemAtURL(*url);
            change.erases.push_back(entry.path);
            return;
        }
        // Changed on another device since this one saw it: the newer version stays, not downloaded here.
        Entry kept = entry;
        forgetLocalCopy(kept);
        kept.version = outcome->record.version;
        kept.hash = outcome->record.hash;
        kept.size = outcome->record.size;
        kept.modified = outcome->record.modified;
        change.puts.push_back(kept);
    }

    // Conflict versions removed here are removed on the service, and so on every device.
    void pushConflictRemovals(const Entry& entry, UbiquityLocalJournal::Change& change) {
        const auto url = UbiquityRelativePath::resolve(root(), entry.path);
        if (!url) return;
        std::vector<int64_t> present, removed;
        for (const auto& version : NSFileVersion::otherVersionsOfItemAtURL(*url)) present.push_back(version.number());
        for (const int64_t identifier : entry.conflicts)
            (std::find(present.begin(), present.end(), identifier) == present.end() ? removed : present)
                .push_back(identifier);
        if (removed.empty()) return;
        Error error;
        if (!service().removeConflicts(entry.path, removed, &error)) {
            DDLogError("Removed conflict versions could not be sent: {}", error.localizedDescription());
            return;
        }
        Entry updated = entry;
        std::erase_if(updated.conflicts, [&](int64_t identifier) {
            return std::find(removed.begin(), removed.end(), identifier) != removed.end();
        });
        change.puts.push_back(updated);
    }

    // ---- Downloads and evictions ----

    void download(const std::set<std::string>& paths) {
        std::vector<std::pair<Entry, fs::path>> wanted;
        std::vector<std::optional<LocalFile>> before;
        for (const auto& path : paths) {
            const Entry* entry = journal().entry(path);
            const auto url = UbiquityRelativePath::resolve(root(), path);
            if (!entry || entry->version == 0 || !url) continue;
            LocalFile current;
            const bool hasFile = UbiquityLocalScan::stat(*url, current);
            // Nothing to do for a current copy; an edit made here is never
            // overwritten, and a removal made here never undone.
            if (hasFile && (!unchangedSinceRecorded(*entry, current) || entry->localVersion == entry->version)) continue;
            if (!hasFile && entry->expectsLocalCopy()) continue;
            wanted.emplace_back(*entry, *url);
            before.push_back(hasFile ? std::optional<LocalFile>(current) : std::nullopt);
        }
        if (wanted.empty()) return;
        {
            MutexLock lock(agent_.mutex_);
            for (const auto& [entry, url] : wanted) agent_.downloading_[entry.path] = 0;
            agent_.unpublished_ = true;
        }
        agent_.publish();
        // A long batch is shown as it goes: the files already here can be
        // used while the rest still comes.
        const size_t chunk = std::max<size_t>(agent_.configuration_.downloadsPerPublish, 1);
        for (size_t first = 0; first < wanted.size(); first += chunk) {
            const size_t end = std::min(first + chunk, wanted.size());
            std::vector<Download> downloads;
            for (size_t i = first; i < end; ++i)
                downloads.push_back({&wanted[i].first, &wanted[i].second, before[i] ? &*before[i] : nullptr, {}, {}});
            downloadChunk(downloads);
            {
                MutexLock lock(agent_.mutex_);
                for (size_t i = first; i < end; ++i) agent_.downloading_.erase(wanted[i].first.path);
                agent_.unpublished_ = true;
            }
            if (end < wanted.size()) agent_.publish();
        }
    }

    // One file of a chunk of downloads.
    struct Download {
        const Entry* entry;
        const fs::path* url;
        const LocalFile* before;  // the local file when the download was decided, if any
        fs::path temporary;       // the checked-out copy, empty when the checkout failed
        std::optional<LocalFile> placed;
    };

    // Downloads a chunk of files: every file is checked out under a
    // temporary name beside its place, the copies are made durable together,
    // each is renamed into place under a coordinated write (unless the local
    // file changed meanwhile: an edit made here is never overwritten), the
    // folders that received them (and each new folder's parent) are made
    // durable once, then one journal change records the files placed. The
    // journal never records a copy that a loss of power could take back: a
    // recorded copy found missing would be taken for a removal made here.
    // A file whose checkout or rename fails is not recorded; the others are.
    void downloadChunk(std::vector<Download>& downloads) {
        std::set<fs::path> folders;
        std::vector<fs::path> temporaries;
        for (auto& download : downloads) {
            const fs::path& url = *download.url;
            if (const int code = makeFolderUnsynced(url.parent_path(), folders)) {
                DDLogError("A cloud document's folder could not be made: {}",
                           NSFileManager::posixError(code, url.parent_path()).localizedDescription());
                continue;
            }
            const fs::path temporary =
                url.parent_path() / ("." + url.filename().string() + ".download-" + std::to_string(::getpid()));
            std::error_code ignored;
            fs::remove(temporary, ignored);
            Error error;
            if (!service().contents().checkOut(download.entry->hash, download.entry->size, temporary, &error)) {
                DDLogError("A cloud document could not be downloaded: {}", error.localizedDescription());
                continue;
            }
            download.temporary = temporary;
            temporaries.push_back(temporary);
        }
        fs::path failedAt;
        if (const int code = ParallelSync::syncFiles(temporaries, &failedAt)) {
            DDLogError("Downloaded cloud documents could not be made durable: {}",
                       NSFileManager::posixError(code, failedAt).localizedDescription());
            for (const auto& temporary : temporaries) {
                std::error_code ignored;
                fs::remove(temporary, ignored);
            }
            return;
        }
        for (auto& download : downloads)
            if (!download.temporary.empty() && place(download)) folders.insert(download.url->parent_path());
        if (const int code = ParallelSync::syncFolders({folders.begin(), folders.end()}, &failedAt)) {
            // Not recorded: a later scan finds the copies, and adopts each
            // whose content is the service's.
            DDLogError("Downloaded cloud documents could not be made durable: {}",
                       NSFileManager::posixError(code, failedAt).localizedDescription());
            return;
        }
        UbiquityLocalJournal::Change change;
        for (const auto& download : downloads) {
            if (!download.placed) continue;
            Entry updated = *download.entry;
            updated.localVersion = updated.version;
            recordLocalCopy(updated, *download.placed);
            change.puts.push_back(std::move(updated));
        }
        commit(change);
    }

    // Renames a checked-out copy into place under a coordinated write when
    // the local file is still as it was when the download was decided; the
    // copy is removed otherwise.
    static bool place(Download& download) {
        const LocalFile* before = download.before;
        bool placed = false;
        NSFileCoordinator::coordinateWritingItemAtURL(*download.url, [&](const fs::path& at) {
            LocalFile now;
            const bool hasNow = UbiquityLocalScan::stat(at, now);
            if (hasNow != (before != nullptr)) return;
            if (hasNow && !now.sameAs(before->modifiedNs, before->size, before->inode)) return;
            placed = ::rename(download.temporary.c_str(), at.c_str()) == 0;
        });
        LocalFile placedFile;
        if (!placed || !UbiquityLocalScan::stat(*download.url, placedFile)) {
            std::error_code ignored;
            fs::remove(download.temporary, ignored);
            return false;
        }
        download.placed = placedFile;
        return true;
    }

    void evict(const std::set<std::string>& paths) {
        UbiquityLocalJournal::Change change;
        for (const auto& path : paths) {
            const Entry* entry = journal().entry(path);
            const auto url = UbiquityRelativePath::resolve(root(), path);
            if (!entry || !url || entry->version == 0 || entry->localVersion != entry->version) continue;
            bool removed = false;
            NSFileCoordinator::coordinateWritingItemAtURL(*url, [&](const fs::path& at) {
                LocalFile now;
                if (UbiquityLocalScan::stat(at, now) && unchangedSinceRecorded(*entry, now)) {
                    std::error_code code;
                    removed = fs::remove(at, code);
                }
            });
            if (!removed) continue;
            Entry updated = *entry;
            forgetLocalCopy(updated);
            change.puts.push_back(updated);
        }
        commit(change);
    }

    UbiquitySyncAgent& agent_;
    bool network_;
    std::set<std::string> autoDownloads_;
};

std::shared_ptr<UbiquitySyncAgent> UbiquitySyncAgent::start(Configuration configuration, Error* error) {
    if (!NSFileManager::createDirectoryAtPath(configuration.localFolder, error) ||
        !NSFileManager::createDirectoryAtPath(configuration.stateFolder, error))
        return nullptr;
    std::shared_ptr<UbiquitySyncAgent> agent(new UbiquitySyncAgent(std::move(configuration)));
    Error journalError;
    agent->journal_ = UbiquityLocalJournal::open(agent->configuration_.stateFolder, &journalError);
    if (!agent->journal_ && journalError.code == UbiquityErrorDamagedJournal) {
        // Reported, then begun afresh: the local files are compared with the service again.
        DDLogError("{}", journalError.localizedDescription());
        fail(error, journalError);
        agent->journal_ = UbiquityLocalJournal::open(agent->configuration_.stateFolder, &journalError);
    }
    if (!agent->journal_) {
        fail(error, journalError);
        return nullptr;
    }
    agent->publish();
    auto* raw = agent.get();
    agent->watcher_ = UbiquityTreeWatcher::watch(agent->configuration_.localFolder, [raw] { raw->setNeedsSync(); });
    agent->thread_ = std::thread([raw] { raw->run(); });
    return agent;
}

UbiquitySyncAgent::UbiquitySyncAgent(Configuration configuration) : configuration_(std::move(configuration)) {}

UbiquitySyncAgent::~UbiquitySyncAgent() { stop(); }

void UbiquitySyncAgent::stop() {
    {
        MutexLock lock(mutex_);
        if (stopped_) return;
        stopped_ = true;
        stopping_ = true;
        needsScan_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    watcher_.reset();
    // Requests that came after the last pass are never served.
    std::set<std::string> unserved;
    {
        MutexLock lock(mutex_);
        unserved.swap(downloadRequests_);
    }
    for (size_t i = 0; i < unserved.size(); ++i) PendingWork::end();
}

bool UbiquitySyncAgent::openService() {
    if (service_) return true;
    // After a failure the service is tried again a while later, not at every pass.
    if (serviceRetryPasses_ > 0) {
        --serviceRetryPasses_;
        return false;
    }
    Error error;
    service_ = UbiquityServiceStore::open(configuration_.serviceFolder, &error);
    if (!service_) {
        DDLogError("The cloud documents' service cannot be opened: {}", error.localizedDescription());
        serviceRetryPasses_ = error.code == UbiquityErrorDamagedJournal ? 0 : kServiceRetryPasses;
        return false;
    }
    if (service_->incarnation() != journal_->incarnation()) {
        // Another service journal than the one this device knew: every local
        // file is compared with it afresh, nothing is removed.
        UbiquityLocalJournal::Change change;
        change.forgetAll = true;
        change.sequence = 0;
        change.incarnation = service_->incarnation();
        Error journalError;
        markUnpublished();
        if (!journal_->apply(change, &journalError)) {
            DDLogError("The cloud documents' journal could not be written: {}", journalError.localizedDescription());
            service_.reset();
            return false;
        }
        scanOwed_ = true;
    }
    return true;
}

void UbiquitySyncAgent::run() {
    const auto poll = std::chrono::duration<double>(configuration_.pollSeconds);
    for (;;) {
        bool last, scan;
        std::set<std::string> downloads, evictions;
        {
            UniqueMutexLock lock(mutex_);
            lock.waitFor(wake_, poll, [this]() KESTRIN_REQUIRES(mutex_) {
                return stopping_ || needsScan_ || !downloadRequests_.empty() || !evictionRequests_.empty();
            });
            last = stopping_;
            scan = needsScan_;
            needsScan_ = false;
            downloads.swap(downloadRequests_);
            evictions.swap(evictionRequests_);
        }
        const bool network = !configuration_.networkAvailable || configuration_.networkAvailable();
        if (!network && service_) service_.reset();
        const size_t requested = downloads.size();
        Pass(*this, network).run(scan, std::move(downloads), evictions);
        publish();
        {
            MutexLock lock(mutex_);
            ++passes_;
        }
        // The requests taken are served (or deferred while offline), and the
        // observers told: what they queued on the main queue is due from now.
        for (size_t i = 0; i < requested; ++i) PendingWork::end();
        if (last) return;
    }
}

void UbiquitySyncAgent::publish() {
    {
        MutexLock lock(mutex_);
        if (!unpublished_) return;
        unpublished_ = false;
    }
    // Made outside the lock, which the callers of knownFiles() and of the
    // requests wait on: the journal, the downloads, the uploads and known_
    // change on the agent's thread only, where this runs.
    auto files = std::make_shared<KnownFiles>();
    for (const auto& [path, entry] : journal_->entries()) {
        KnownFile& known = files->emplace_hint(files->end(), path, KnownFile{})->second;
        known.entry = entry;
        const auto downloading = downloading_.find(path);
        known.isDownloading = downloading != downloading_.end();
        known.percentDownloaded = known.isDownloading ? downloading->second : 0;
        known.isUploading = uploading_.count(path) > 0;
    }
    for (const auto& path : uploading_)
        if (!files->count(path)) (*files)[path].isUploading = true, (*files)[path].entry.path = path;
    if (known_ && *known_ == *files) return;
    std::shared_ptr<const KnownFiles> replaced = std::move(files);
    std::vector<std::shared_ptr<std::function<void()>>> observers;
    {
        MutexLock lock(mutex_);
        known_.swap(replaced);
        std::erase_if(observers_, [](const auto& weak) { return weak.expired(); });
        for (const auto& weak : observers_)
            if (auto observer = weak.lock()) observers.push_back(std::move(observer));
    }
    // The snapshot replaced goes once the lock is released.
    replaced.reset();
    for (const auto& observer : observers) (*observer)();
}

void UbiquitySyncAgent::markUnpublished() {
    MutexLock lock(mutex_);
    unpublished_ = true;
}

std::shared_ptr<const UbiquitySyncAgent::KnownFiles> UbiquitySyncAgent::knownFiles() const {
    MutexLock lock(mutex_);
    return known_;
}

std::shared_ptr<void> UbiquitySyncAgent::observeChanges(std::function<void()> changed) {
    auto holder = std::make_shared<std::function<void()>>(std::move(changed));
    MutexLock lock(mutex_);
    observers_.push_back(holder);
    return holder;
}

void UbiquitySyncAgent::setNeedsSync() {
    {
        MutexLock lock(mutex_);
        needsScan_ = true;
    }
    wake_.notify_all();
}

uint64_t UbiquitySyncAgent::completedPasses() const {
    MutexLock lock(mutex_);
    return passes_;
}

bool UbiquitySyncAgent::isUbiquitousItemAtURL(const fs::path& url) const {
    return UbiquityRelativePath::relativeTo(configuration_.localFolder, url).has_value();
}

bool UbiquitySyncAgent::startDownloadingUbiquitousItemAtURL(const fs::path& url, Error* error) {
    const auto path = UbiquityRelativePath::relativeTo(configuration_.localFolder, url);
    if (!path) return fail(error, refused(UbiquityErrorRefusedPath, "The file is not in the cloud container"));
    bool wake = false;
    {
        MutexLock lock(mutex_);
        const auto found = known_ ? known_->find(*path) : KnownFiles::const_iterator{};
        if (!known_ || found == known_->end() || found->second.entry.version == 0)
            return fail(error, refused(UbiquityErrorNotFound, "The cloud holds no such file"));
        // The thread was woken when the first waiting request came, and
        // takes them all at once.
        wake = downloadRequests_.empty();
        if (downloadRequests_.insert(*path).second) PendingWork::begin();
    }
    if (wake) wake_.notify_all();
    return true;
}

bool UbiquitySyncAgent::evictUbiquitousItemAtURL(const fs::path& url, Error* error) {
    const auto path = UbiquityRelativePath::relativeTo(configuration_.localFolder, url);
    if (!path) return fail(error, refused(UbiquityErrorRefusedPath, "The file is not in the cloud container"));
    LocalFile file;
    const bool hasFile = UbiquityLocalScan::stat(url, file);
    {
        MutexLock lock(mutex_);
        const auto found = known_ ? known_->find(*path) : KnownFiles::const_iterator{};
        if (!known_ || found == known_->end() || found->second.entry.version == 0)
            return fail(error, refused(UbiquityErrorNotFound, "The cloud holds no such file"));
        const Entry& entry = found->second.entry;
        if (hasFile && (entry.localVersion != entry.version || !unchangedSinceRecorded(entry, file)))
            return fail(error, refused(UbiquityErrorNotUploaded, "The file is not uploaded yet"));
        evictionRequests_.insert(*path);
    }
    wake_.notify_all();
    return true;
}

}  // namespace platform
