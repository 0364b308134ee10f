/*
 * Wires one status manager to the container, the current-category manager and the item
 * controllers. The app's factory supplies lookups that run at each use, so nothing is tied to the
 * account or agent present at creation. After install, a category change drives the manager's
 * query, and item controllers read their status from its table. Both hooks hold a plain pointer to
 * the manager, so they have to be removed before it is destroyed.
 */
#include "sync/icloud-dropbox/iCloudItemStatusBadges.h"

#include "items/CategoryInteractionController.h"
#include "items/CurrentCategoryManager.h"
#include "items/ItemInterationController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/ubiquity/UbiquityContainer.h"
#include "store/ContextObject.h"
#include "store/ContextObjectFactory.h"
#include "store/NSURL+file_structure.h"
#include "sync/icloud-dropbox/UbiquityFileVersions.h"
#include "sync/icloud-dropbox/UbiquityMetadataQuery.h"

namespace kestrin {

namespace fs = std::filesystem;

std::unique_ptr<iCloudItemStatusBadges> iCloudItemStatusBadges::makeForApp() {
    // The container's agent is asked for only when a category of a cloud
    // document store is current, so a device without one starts none.
    auto makeQuery = []() -> std::unique_ptr<iCloudMetadataQuery> {
        auto agent = platform::UbiquityContainer::sharedAgent();
        // A null query is a valid answer: the manager then runs none and every item reads 100.
        if (!agent) return nullptr;
        return std::make_unique<UbiquityMetadataQuery>(std::move(agent));
    };
    auto categoryFolder = [](const std::string& categoryID) -> std::optional<fs::path> {
        // The token is read on each lookup, so a changed account takes effect at the next category
        // refresh. Without a token or store there is no folder, and the manager starts no query.
        const auto token = platform::UbiquityContainer::ubiquityIdentityToken();
        const auto store = token ? ContextObjectFactory::fileContextiCloudWithUbiquityToken(*token) : nullptr;
        if (!store) return std::nullopt;
        return file_structure::URLForCategoryDir(categoryID, *store, false);
    };
    // The versions' downloads go to the agent of the moment.
    class AgentVersions : public iCloudFileVersions {
    public:
        std::optional<std::vector<ConflictVersion>> unresolvedConflictVersionsOfItemAtURL(
            const fs::path& url) override {
            return versions().unresolvedConflictVersionsOfItemAtURL(url);
        }
        bool markResolved(const fs::path& url, const ConflictVersion& version) override {
            return versions().markResolved(url, version);
        }
        bool removeOtherVersionsOfItemAtURL(const fs::path& url) override {
            return versions().removeOtherVersionsOfItemAtURL(url);
        }
        bool startDownloadingUbiquitousItemAtURL(const fs::path& url) override {
            return versions().startDownloadingUbiquitousItemAtURL(url);
        }

    private:
        static UbiquityFileVersions versions() {
            // Built anew for each call, since a stored object would keep the agent it was created
            // with.
            return UbiquityFileVersions(platform::UbiquityContainer::sharedAgent());
        }
    };
    return std::make_unique<iCloudItemStatusBadges>(std::move(makeQuery), std::move(categoryFolder),
                                                    std::make_shared<AgentVersions>(),
                                                    ConflictsFolder(ConflictsFolder::defaultLocation()));
}

// The members depend on each other in declaration order: the resolver refers to the versions, the
// manager to the resolver. Destruction runs in reverse, so the manager goes first; reordering the
// fields would break both.
iCloudItemStatusBadges::iCloudItemStatusBadges(iCloudItemStatusManager::QueryFactory makeQuery,
                                               iCloudItemStatusManager::CategoryFolderLookup categoryFolder,
                                               std::shared_ptr<iCloudFileVersions> versions,
                                               ConflictsFolder conflicts)
    : versions_(std::move(versions)),
      conflictResolver_(std::make_unique<MetadataItemSync>(*versions_, std::move(conflicts))),
      manager_(std::make_unique<iCloudItemStatusManager>(std::move(makeQuery), std::move(categoryFolder),
                                                         *conflictResolver_)) {}

// Runs before the members are destroyed, while the pointer held by the hooks is still valid.
iCloudItemStatusBadges::~iCloudItemStatusBadges() { uninstall(); }

void iCloudItemStatusBadges::install() {
    platform::assertMainQueue();
    installed_ = true;
    auto* manager = manager_.get();
    CurrentCategoryManager::setCategoryStatusRefresher([manager](const std::optional<std::string>& categoryID) {
        // No current category means nothing to watch, so the query and its table are dropped.
        if (categoryID)
            manager->refreshStatusForCategory(*categoryID);
        else
            manager->stopQuery();
    });
    ItemInterationController::setICloudStatusSource([manager](ItemInterationController& item) {
        const auto itemID = item.itemID();
        // An item without an identifier can't be looked up and reads as in sync.
        return static_cast<uint32_t>(itemID ? manager->iCloudStatusForItem(*itemID) : iCloudItemStatusOK);
    });
    const auto current = CurrentCategoryManager::sharedInstance()->category();
    // A category that became current before the hook was set is picked up here.
    if (const auto categoryID = current ? current->catID() : std::nullopt)
        manager->refreshStatusForCategory(*categoryID);
}

void iCloudItemStatusBadges::uninstall() {
    // An object that was never installed must not clear hooks that another one has set. It also
    // makes a second call harmless.
    if (!installed_) return;
    installed_ = false;
    CurrentCategoryManager::setCategoryStatusRefresher(nullptr);
    ItemInterationController::setICloudStatusSource(nullptr);
    // Asserts the main queue, so an installed object has to be destroyed there.
    manager_->stopQuery();
}

}  // namespace kestrin
