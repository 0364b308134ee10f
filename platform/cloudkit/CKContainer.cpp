#include "platform/cloudkit/CKContainer.h"

#include <openssl/evp.h>

#include <map>
#include <mutex>

#include "platform/cloudkit/CKDatabase.h"
#include "platform/cloudkit/CKError.h"
#include "platform/foundation/ByteCodec.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/ubiquity/UbiquityContainer.h"

namespace platform {
namespace {

bool isFolderName(const std::string& identifier) {
    if (identifier.empty() || identifier.size() > 200 || identifier.front() == '.') return false;
    for (const char c : identifier) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                             c == '-' || c == '_';
        if (!allowed) return false;
    }
    return true;
}

// Fetched once. The first fetch loads the library's configuration, which
// keeps state in the thread that does it: containers are opened on the main
// thread, so that it is that one and not a worker of the service's queue.
const EVP_MD* sha256() {
    static const EVP_MD* digest = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return digest;
}

// The account's folder name: a digest of its identity, whatever characters
// the account name holds.
std::string accountFolderName(const Bytes& identity) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    EVP_Digest(identity.data(), identity.size(), digest, &size, sha256(), nullptr);
    return ByteCodec::hexEncode(std::span<const uint8_t>(digest, 16));
}

}  // namespace

CKContainer::CKContainer(std::string identifier)
    : identifier_(std::move(identifier)), privateDatabase_(std::make_shared<CKDatabase>(identifier_)) {
    sha256();
}

std::shared_ptr<CKContainer> CKContainer::containerWithIdentifier(const std::string& identifier) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<CKContainer>> containers;
    std::lock_guard lock(mutex);
    auto& container = containers[identifier];
    if (!container) container = std::make_shared<CKContainer>(identifier);
    return container;
}

std::optional<std::filesystem::path> CKContainer::folderFor(const std::string& identifier, Error* error) {
    if (!isFolderName(identifier)) {
        fail(error, CKError::make(CKErrorInvalidArguments, "The container identifier is not valid"));
        return std::nullopt;
    }
    const auto identity = UbiquityContainer::ubiquityIdentityToken();
    if (!identity) {
        fail(error, CKError::make(CKErrorNotAuthenticated, "No cloud account is signed in on this device"));
        return std::nullopt;
    }
    return DeviceFolder::cloud() / "CloudKit" / accountFolderName(*identity) / identifier;
}

}  // namespace platform
