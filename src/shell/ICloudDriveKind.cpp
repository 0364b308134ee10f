/*
 * Connects the iCloud store kind to the program by handing callbacks to the store factory, the
 * file access registry and the alert presenter. The engine services are passed on as a function,
 * not as a finished object, so they are put together when the kind asks for them. Registering
 * therefore does not look up the container by itself; the callbacks do that when they run.
 */
#include "shell/ICloudDriveKind.h"

#include <memory>

#include "crypto/CryptoHelper.h"
#include "crypto/iCloudKeyManagement.h"
#include "platform/foundation/NSBundle.h"
#include "platform/net/Reachability.h"
#include "platform/ubiquity/UbiquityContainer.h"
#include "shell/TopAlertPresenter.h"
#include "store/ContextObjectFactory.h"
#include "store/UbiquitousItemAccess.h"
#include "sync/cloudkit/ICloudLocalChanges.h"
#include "sync/icloud-dropbox/ICloudContextUtils.h"
#include "sync/icloud-dropbox/IcloudContextKind.h"
#include "sync/icloud-dropbox/UbiquityContainerItemAccess.h"
#include "sync/icloud-dropbox/UbiquityFileVersions.h"
#include "sync/icloud-dropbox/UbiquityMetadataQuery.h"

namespace kestrin {

namespace {

// The callbacks ask for the container path, the agent and the network state anew on each call. The
// versions object and the device ID are taken once, when this function runs.
ICloudSyncEngine::Services engineServices() {
    ICloudSyncEngine::Services services;
    // The path found by the look-up is dropped: `proceed` only learns that the look-up has ended.
    // containerRoot reads the path from the key management instead.
    services.lookUpContainer = [](std::function<void()> proceed) {
        IcloudContextKind::getICloudURLwithCompletion(
            [proceed = std::move(proceed)](std::optional<std::filesystem::path>) { proceed(); });
    };
    // A missing path and an empty one both give nullopt, so an empty string never passes as a root
    // directory.
    services.containerRoot = []() -> std::optional<std::filesystem::path> {
        auto path = iCloudKeyManagement::sharedInstance()->iCloudPath();
        if (!path || path->empty()) return std::nullopt;
        return std::filesystem::path(*path);
    };
    services.makeQuery = []() -> std::unique_ptr<iCloudMetadataQuery> {
        // Without an agent there is no query, so the receiver has to expect null.
        auto agent = platform::UbiquityContainer::sharedAgent();
        if (!agent) return nullptr;
        return std::make_unique<UbiquityMetadataQuery>(agent);
    };
    services.versions = std::make_shared<UbiquityFileVersions>(platform::UbiquityContainer::sharedAgent());
    services.deviceID = CryptoHelper::getDeviceID();
    services.networkAvailable = [] {
        // Any status other than NotReachable counts as available, whatever the kind of connection.
        return platform::Reachability::reachabilityForInternetConnection()->currentReachabilityStatus() !=
               platform::NetworkStatus::NotReachable;
    };
    services.repairTemplate =
        platform::NSBundle::mainBundle().resourcePath() / "defaultCategories" / "computer-category-info.plist";
    return services;
}

}  // namespace

void registerICloudDriveKind() {
    ContextObjectFactory::registerRemoteKind(
        ContextObjectFactory::kiCloud,
        std::make_shared<IcloudContextKind>(engineServices, [](const std::shared_ptr<ContextObject>& store,
                                                               const std::shared_ptr<platform::NSManagedObject>& object) {
            return ICloudLocalChanges::localChange(store, object, CryptoHelper::getDeviceID());
        }));
    // The store's file information asks the container through it.
    UbiquitousItemAccess::registerAccess(std::make_shared<UbiquityContainerItemAccess>(
        [](platform::Error* error) { return platform::UbiquityContainer::sharedAgent(error); }));
    ICloudContextUtils::setAlertPresenter([](ICloudContextUtils::Alert alert) { presentAlertOnTopScreen(std::move(alert)); });
}

}  // namespace kestrin
