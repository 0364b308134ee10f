/*
 * Presents one folder of the sync agent's container as a flat set of plain file names, merging
 * what the agent knows with what lies on disk. Listing and fetching go through the shared agent,
 * while putting a file writes to the local folder and then asks the agent to sync. A fetch is
 * answered at once when the local copy is current; otherwise it observes the agent's changes,
 * starts a download and sets a timer. These paths compete to end one shared record, whose flag
 * lets the first one win.
 */
#include "platform/ubiquity/UbiquityDocuments.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/ubiquity/UbiquityContainer.h"
#include "platform/ubiquity/UbiquitySyncAgent.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolder = "Documents";

Error documentsError(long code, const std::string& description) {
    return Error::withDescription(kUbiquityErrorDomain, code, description);
}

// A name of a file directly in the folder: no folder part, no dot file.
bool isPlainName(const std::string& name) {
    // Refusing a leading dot also refuses "..", so a name that passes, joined to the folder, stays
    // directly inside it.
    return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos;
}

std::string relativePathOf(const std::string& name) { return std::string(kFolder) + "/" + name; }

// Whether this device holds the latest version that it knows of the file.
bool isCurrent(const UbiquitySyncAgent& agent, const std::string& name) {
    // The disk is asked first: a file that is missing here is not current, whatever the agent's
    // record says.
    if (!NSFileManager::fileExistsAtPath(agent.containerURL() / kFolder / name)) return false;
    const auto known = agent.knownFiles();
    const auto it = known->find(relativePathOf(name));
    if (it == known->end()) return true;  // written here, not uploaded yet
    // With localVersion 3 and version 5 the copy is stale; with 5 and 5 it is current unless a
    // download is under way.
    return !it->second.isDownloading && it->second.entry.localVersion >= it->second.entry.version;
}

// One fetch: ends once, on the main queue, with the file or an error.
struct Fetch {
    UbiquityDocuments::FetchCompletion completion;
    std::shared_ptr<void> observation;
    std::mutex mutex;
    // Set under the mutex by the first call of end(); later calls see it and return.
    bool done = false;

    static void end(const std::shared_ptr<Fetch>& fetch, std::optional<fs::path> file, std::optional<Error> error) {
        {
            std::lock_guard lock(fetch->mutex);
            if (fetch->done) return;
            fetch->done = true;
        }
        // The completion runs after the mutex is released and through the main queue, even when
        // the fetch could be answered at once, so a caller must not expect it to have run when
        // fetch() returns.
        DispatchQueue::main()->async([fetch, file = std::move(file), error = std::move(error)] {
            // Released here, never on the agent's thread that tells the change.
            fetch->observation.reset();
            if (fetch->completion) fetch->completion(file, error);
        });
    }
};

}  // namespace

// The set both sorts the names and drops duplicates, as a file that is synced and on disk is found
// by both loops.
std::vector<std::string> UbiquityDocuments::names() {
    if (!UbiquityContainer::isAccountAvailable()) return {};
    const auto agent = UbiquityContainer::sharedAgent();
    if (!agent) return {};
    std::set<std::string> found;
    const std::string prefix = std::string(kFolder) + "/";
    for (const auto& [path, file] : *agent->knownFiles()) {
        // An entry of version 0 is passed over here; if its file is on disk, the second loop still
        // finds it.
        if (path.rfind(prefix, 0) != 0 || file.entry.version == 0) continue;
        // "Documents/a.txt" leaves "a.txt", which is listed; "Documents/b/a.txt" leaves "b/a.txt",
        // which isPlainName refuses.
        const std::string name = path.substr(prefix.size());
        if (isPlainName(name)) found.insert(name);
    }
    if (const auto local = NSFileManager::contentsOfDirectoryAtPath(agent->containerURL() / kFolder)) {
        for (const auto& name : *local) {
            bool isDirectory = false;
            if (NSFileManager::fileExistsAtPath(agent->containerURL() / kFolder / name, &isDirectory) && !isDirectory)
                found.insert(name);
        }
    }
    return {found.begin(), found.end()};
}

bool UbiquityDocuments::contains(const fs::path& url) {
    const auto folder = UbiquityContainer::localFolder() / kFolder;
    // The comparison works on the text of the paths: "x/../a.txt" under the folder counts as
    // inside, links are not followed and the file need not exist.
    return url.lexically_normal().parent_path() == folder.lexically_normal() && isPlainName(url.filename().string());
}

std::optional<fs::path> UbiquityDocuments::put(const fs::path& file, const std::string& name, Error* error) {
    if (!isPlainName(name)) {
        fail(error, documentsError(UbiquityErrorRefusedPath, "Not a file name of the folder: " + name));
        return std::nullopt;
    }
    const auto folder = UbiquityContainer::documentsFolder(error);
    if (!folder) return std::nullopt;
    // Copied beside the target under a dot name, which the agent does not
    // upload, then renamed over it: the service never sees half a file.
    const fs::path temporary = *folder / ("." + name + ".copying");
    // The temporary name is the same for each copy of this name, so one cut short earlier may
    // still be lying there.
    if (NSFileManager::fileExistsAtPath(temporary)) NSFileManager::removeItemAtPath(temporary);
    if (!NSFileManager::copyItemAtPath(file, temporary, error)) return std::nullopt;
    const fs::path target = *folder / name;
    if (!NSFileManager::renameIntoPlace(temporary, target, error)) {
        NSFileManager::removeItemAtPath(temporary);
        return std::nullopt;
    }
    // The file is already in place, so the lack of an agent does not make the call fail.
    if (const auto agent = UbiquityContainer::sharedAgent()) agent->setNeedsSync();
    return target;
}

void UbiquityDocuments::fetch(const std::string& name, FetchCompletion completion, double seconds) {
    auto fetch = std::make_shared<Fetch>();
    fetch->completion = std::move(completion);
    Error error;
    // A refused name also gives a null agent, so both failures meet in the branch below; when the
    // name is plain and an account is available, the error from sharedAgent is passed on
    // unchanged.
    const auto agent = isPlainName(name) ? UbiquityContainer::sharedAgent(&error) : nullptr;
    if (!agent) {
        if (isPlainName(name) && !UbiquityContainer::isAccountAvailable())
            error = documentsError(UbiquityErrorNoAccount, "No cloud account is signed in");
        else if (!isPlainName(name))
            error = documentsError(UbiquityErrorRefusedPath, "Not a file name of the folder: " + name);
        Fetch::end(fetch, std::nullopt, error);
        return;
    }
    const fs::path local = agent->containerURL() / kFolder / name;
    if (isCurrent(*agent, name)) {
        Fetch::end(fetch, local, std::nullopt);
        return;
    }
    // The fetch holds the observation, so a callback holding the fetch strongly could keep both
    // alive in a cycle.
    std::weak_ptr<Fetch> weak = fetch;
    std::weak_ptr<UbiquitySyncAgent> weakAgent = agent;
    auto observation = agent->observeChanges([weak, weakAgent, name, local] {
        auto fetch = weak.lock();
        auto agent = weakAgent.lock();
        if (fetch && agent && isCurrent(*agent, name)) Fetch::end(fetch, local, std::nullopt);
    });
    {
        std::lock_guard lock(fetch->mutex);
        fetch->observation = std::move(observation);
    }
    if (!agent->startDownloadingUbiquitousItemAtURL(local, &error)) {
        Fetch::end(fetch, std::nullopt, error);
        return;
    }
    // The download may have ended before the observation began.
    if (isCurrent(*agent, name)) {
        Fetch::end(fetch, local, std::nullopt);
        return;
    }
    // The timer's strong reference keeps the fetch alive after this function returns; without it
    // the observer's weak pointer would find nothing to end. It also fires after a successful
    // download, where end() ignores it.
    DispatchQueue::main()->after(seconds, [fetch, name] {
        Fetch::end(fetch, std::nullopt,
                   documentsError(UbiquityErrorNotFound, name + " could not be downloaded from the cloud drive"));
    });
}

}  // namespace platform
