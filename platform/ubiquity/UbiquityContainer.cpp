#include "platform/ubiquity/UbiquityContainer.h"

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSFileManager.h"

namespace platform {

namespace {

constexpr const char* kUbiquityErrorDomain = "NSUbiquityErrorDomain";
constexpr long kNoAccountError = 4352;

}  // namespace

bool UbiquityContainer::isAccountAvailable() { return DeviceProfile::current().iCloudAccountAvailable; }

std::optional<Bytes> UbiquityContainer::ubiquityIdentityToken() {
    const auto& profile = DeviceProfile::current();
    if (!profile.iCloudAccountAvailable || profile.iCloudAccountName.empty()) return std::nullopt;
    return toBytes(profile.iCloudAccountName);
}

std::optional<std::filesystem::path> UbiquityContainer::documentsFolder(Error* error) {
    if (!isAccountAvailable()) {
        fail(error, Error::withDescription(kUbiquityErrorDomain, kNoAccountError, "No cloud account is signed in"));
        return std::nullopt;
    }
    const auto folder = DeviceFolder::cloud() / "ubiquity" / kContainerIdentifier / "Documents";
    if (!NSFileManager::createDirectoryAtPath(folder, error)) return std::nullopt;
    return folder;
}

}  // namespace platform
