#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "platform/ubiquity/UbiquityLocalJournal.h"

namespace platform {

class UbiquityServiceStore;
class UbiquityTreeWatcher;

// The device side of the cloud document container: keeps the device's copy
// of the container (a folder of the device) in step with the service copy in
// the shared cloud folder, on a thread of its own. Files written into the
// local copy are uploaded; files written on other devices become known at
// once but stay not downloaded until asked for, then download in the
// background; an eviction drops the local copy of a file that the service
// holds. A write made on an older version than the service's is a conflict:
// the later write is current, the other is kept as an unresolved conflict
// version (NSFileVersion) on every device; removing a file's other versions
// on one device removes them on the others. While the network switch is off
// nothing goes to or comes from the service. Every path read from the
// journals or the service is checked before it touches the disk. Local
// writes take the file's advisory lock (NSFileCoordinator).
//
// Every member is callable from any thread. Not copyable.
class UbiquitySyncAgent {
public:
    struct Configuration {
        std::filesystem::path localFolder;    // the device's copy of the container
        std::filesystem::path stateFolder;    // the device's journal (outside the copy)
        std::filesystem::path serviceFolder;  // the service copy in the shared cloud folder
        // Whether the service can be reached now (the device's network switch).
        std::function<bool()> networkAvailable;
        // How often the service is asked for other devices' changes.
        double pollSeconds = 0.2;
        // A batch of downloads goes this many files at a time (at least 1):
        // each chunk is made durable and recorded in the journal together,
        // and what the agent knows is published again after it.
        size_t downloadsPerPublish = 1024;
    };

    // What the device knows of one file that the service holds or that waits
    // to be uploaded: its journal entry and what the agent is doing with it.
    struct KnownFile {
        UbiquityLocalJournal::Entry entry;
        bool isDownloading = false;
        int percentDownloaded = 0;
        bool isUploading = false;
        bool operator==(const KnownFile&) const = default;
    };
    using KnownFiles = std::map<std::string, KnownFile>;

    // Starts the agent; a damaged device journal is moved aside (reported in
    // `error`, the agent starts afresh and compares the local files with the
    // service). nullptr with the error when a folder cannot be made.
    static std::shared_ptr<UbiquitySyncAgent> start(Configuration configuration, Error* error = nullptr);
    ~UbiquitySyncAgent();
    UbiquitySyncAgent(const UbiquitySyncAgent&) = delete;
    UbiquitySyncAgent& operator=(const UbiquitySyncAgent&) = delete;

    // Ends the thread after a last pass that sends what waits to be uploaded
    // (when the network is on). Idempotent; the destructor calls it.
    void stop();

    // The device's copy of the container.
    const std::filesystem::path& containerURL() const { return configuration_.localFolder; }

    // Asks for the latest version of a file of the container; it arrives in
    // the background (a local copy removed here, whose removal waits to go
    // up, is not brought back). Each request counts as work in flight
    // (PendingWork) until the agent's pass that takes it has ended and told
    // its observers. NO with an error for a path outside the container or a
    // file the service does not hold.
    bool startDownloadingUbiquitousItemAtURL(const std::filesystem::path& url, Error* error = nullptr);
    // Drops the local copy of a file that the service holds in its current
    // version; NO with an error when it is not uploaded yet (nothing is lost).
    bool evictUbiquitousItemAtURL(const std::filesystem::path& url, Error* error = nullptr);
    // Whether the path lies in the container.
    bool isUbiquitousItemAtURL(const std::filesystem::path& url) const;

    // What the device knows, by relative path: a snapshot, replaced (never
    // changed) after every pass that changed something.
    std::shared_ptr<const KnownFiles> knownFiles() const;
    // Called on the agent's thread after what knownFiles() answers changed;
    // the call ends when the answered token is released.
    [[nodiscard]] std::shared_ptr<void> observeChanges(std::function<void()> changed);
    // Asks for a pass soon (the local copy changed).
    void setNeedsSync();
    // Passes completed so far (tests wait on it with a bound).
    uint64_t completedPasses() const;

private:
    explicit UbiquitySyncAgent(Configuration configuration);
    class Pass;
    friend class Pass;
    void run();
    // Agent thread: opens the service when it is not open; NO when it cannot.
    bool openService();
    // Agent thread (or before it starts): replaces known_ when it changed.
    void publish();
    void markUnpublished();

    Configuration configuration_;
    std::unique_ptr<UbiquityLocalJournal> journal_;  // agent thread only
    std::unique_ptr<UbiquityServiceStore> service_;  // agent thread only
    std::unique_ptr<UbiquityTreeWatcher> watcher_;

    mutable Mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ KESTRIN_GUARDED_BY(mutex_) = false;
    bool stopped_ KESTRIN_GUARDED_BY(mutex_) = false;
    bool needsScan_ KESTRIN_GUARDED_BY(mutex_) = true;
    bool scanOwed_ = false;                     // agent thread only
    std::set<std::string> deferredDownloads_;  // agent thread only
    static constexpr int kServiceRetryPasses = 25;
    int serviceRetryPasses_ = 0;               // agent thread only
    uint64_t passes_ KESTRIN_GUARDED_BY(mutex_) = 0;
    std::set<std::string> downloadRequests_ KESTRIN_GUARDED_BY(mutex_);
    std::set<std::string> evictionRequests_ KESTRIN_GUARDED_BY(mutex_);
    // Changed on the agent thread only (under the lock); read there by publish()
    // without it, so the analysis cannot check them.
    std::set<std::string> uploading_;
    std::map<std::string, int> downloading_;  // relative path to percent
    // Replaced on the agent thread only, under the lock; read there without it.
    std::shared_ptr<const KnownFiles> known_;
    // Whether the journal, the uploads or the downloads changed since
    // known_ was made: a publish without a change has nothing to do.
    bool unpublished_ KESTRIN_GUARDED_BY(mutex_) = true;
    std::vector<std::weak_ptr<std::function<void()>>> observers_ KESTRIN_GUARDED_BY(mutex_);
    std::thread thread_;
};

}  // namespace platform
