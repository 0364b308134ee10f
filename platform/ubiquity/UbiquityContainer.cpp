/*
 * Works out where the container lives and owns the one sync agent of the process. The signed-in
 * account's identity is digested into the service folder's name, while the local folders come from
 * the container identifier alone. URLForUbiquityContainerIdentifier and documentsFolder both go
 * through sharedAgent, so whichever is called first starts the agent. The agent sits in a slot
 * guarded by a mutex until stopSharedAgent takes it out.
 */
#include "platform/ubiquity/UbiquityContainer.h"

#include <openssl/evp.h>

#include <algorithm>
#include <mutex>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/ByteCodec.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/net/Reachability.h"
#include "platform/ubiquity/UbiquitySyncAgent.h"

namespace platform {

namespace {

Error noAccount() {
    return Error::withDescription(kUbiquityErrorDomain, UbiquityErrorNoAccount, "No cloud account is signed in");
}

// The container identifier as a folder name: its dots as "~".
std::string folderName() {
    std::string name = UbiquityContainer::kContainerIdentifier;
    std::replace(name.begin(), name.end(), '.', '~');
    return name;
}

std::mutex& agentMutex() {
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference to the slot itself, so callers must hold agentMutex for as long as they
// use it.
std::shared_ptr<UbiquitySyncAgent>& agentSlot() {
    static std::shared_ptr<UbiquitySyncAgent> agent;
    return agent;
}

}  // namespace

bool UbiquityContainer::isAccountAvailable() { return DeviceProfile::current().iCloudAccountAvailable; }

std::optional<Bytes> UbiquityContainer::ubiquityIdentityToken() {
    const auto& profile = DeviceProfile::current();
    // An account that is available but has no name gives no identity, so serviceFolder reports it
    // as signed out.
    if (!profile.iCloudAccountAvailable || profile.iCloudAccountName.empty()) return std::nullopt;
    return toBytes(profile.iCloudAccountName);
}

std::string UbiquityContainer::accountFolderName(const Bytes& identity) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    EVP_Digest(identity.data(), identity.size(), digest, &size, EVP_sha256(), nullptr);
    // Only the first 16 of the 32 digest bytes are used, giving 32 hex characters. Another length
    // would lead an account to a different folder than before.
    return ByteCodec::hexEncode(std::span<const uint8_t>(digest, 16));
}

std::optional<std::filesystem::path> UbiquityContainer::serviceFolder(Error* error) {
    const auto identity = ubiquityIdentityToken();
    if (!identity) {
        fail(error, noAccount());
        return std::nullopt;
    }
    return DeviceFolder::cloud() / "ubiquity" / accountFolderName(*identity) / kContainerIdentifier;
}

std::filesystem::path UbiquityContainer::localFolder() { return DeviceFolder::library() / "Ubiquity" / folderName(); }

std::filesystem::path UbiquityContainer::localStateFolder() {
    // Lies beside the container's folder, not in it, so the journal is not part of the tree being
    // synced.
    return DeviceFolder::library() / "Ubiquity" / (folderName() + ".journal");
}

std::shared_ptr<UbiquitySyncAgent> UbiquityContainer::sharedAgent(Error* error) {
    // Held through the start as well: a second first caller waits and gets the same agent instead
    // of starting another on the same folders.
    std::lock_guard lock(agentMutex());
    auto& agent = agentSlot();
    // A running agent is returned without looking at the account again; the settings are read anew
    // only after stopSharedAgent.
    if (agent) return agent;
    const auto service = serviceFolder(error);
    if (!service) return nullptr;
    UbiquitySyncAgent::Configuration configuration;
    configuration.localFolder = localFolder();
    configuration.stateFolder = localStateFolder();
    configuration.serviceFolder = *service;
    // The agent keeps its own reference: its thread may still ask while the
    // process ends and the shared monitor is gone.
    configuration.networkAvailable = [reachability = Reachability::reachabilityForInternetConnection()] {
        return reachability->currentReachabilityStatus() != NetworkStatus::NotReachable;
    };
    agent = UbiquitySyncAgent::start(std::move(configuration), error);
    return agent;
}

void UbiquityContainer::stopSharedAgent() {
    // Taken out under the lock but stopped outside it, so callers of sharedAgent do not wait for
    // the last uploads.
    std::shared_ptr<UbiquitySyncAgent> agent;
    {
        std::lock_guard lock(agentMutex());
        agent.swap(agentSlot());
    }
    if (agent) agent->stop();
}

void UbiquityContainer::URLForUbiquityContainerIdentifier(
    const std::string& identifier, std::function<void(std::optional<std::filesystem::path>)> completion) {
    // The digest library keeps state in the thread that first uses it: the
    // caller's (the main thread), not a worker's.
    serviceFolder();
    // The identifier is copied because the caller's string may be gone when the block runs.
    DispatchQueue::global()->async([identifier, completion = std::move(completion)] {
        // Stays empty for a foreign identifier, and the agent is not started for it. An empty
        // identifier stands for this app's container.
        std::optional<std::filesystem::path> url;
        if (identifier.empty() || identifier == kContainerIdentifier)
            if (const auto agent = sharedAgent()) url = agent->containerURL();
        DispatchQueue::main()->async([completion, url] {
            if (completion) completion(url);
        });
    });
}

std::optional<std::filesystem::path> UbiquityContainer::documentsFolder(Error* error) {
    // Asked here although sharedAgent checks too: an agent already running would be returned even
    // after the account was signed out.
    if (!isAccountAvailable()) {
        fail(error, noAccount());
        return std::nullopt;
    }
    const auto agent = sharedAgent(error);
    if (!agent) return std::nullopt;
    const auto folder = agent->containerURL() / "Documents";
    if (!NSFileManager::createDirectoryAtPath(folder, error)) return std::nullopt;
    return folder;
}

}  // namespace platform
