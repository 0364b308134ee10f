#include "ui/browse/ThumbnailCardManager.h"

#include "store/ContextObject.h"
#include "store/ITEM.h"

namespace kestrin {

std::string ThumbnailCardManager::cacheKeyForContext(const ContextObject&) { return {}; }
std::string ThumbnailCardManager::uniqueCacheIdentifierForContext(const ContextObject&) { return {}; }
void ThumbnailCardManager::updatedIndicatorToRegenerateCacheForContext(const ContextObject&) {}
bool ThumbnailCardManager::cacheNeedToBeRegeneratedForContext(const ContextObject&) { return false; }
bool ThumbnailCardManager::doesRequieredForContext(const ContextObject&) { return false; }
ThumbnailCardManager::Stores ThumbnailCardManager::contextRequiringThumbnailRegeneration() { return {}; }
void ThumbnailCardManager::contextsHaveBeenRegenerated(const Stores&) {}
ThumbnailCardManager::Items ThumbnailCardManager::itemsForContexts(const Stores&) { return {}; }
ThumbnailCardManager::Items ThumbnailCardManager::itemsWithNoThumbailForContexts(const Stores&) { return {}; }
ThumbnailCardManager::Work ThumbnailCardManager::itemMissingThumbnails() { return {}; }
void ThumbnailCardManager::generateThumbnailAndOtherCacheForItem(const std::shared_ptr<ITEM>&) {}
void ThumbnailCardManager::generateThumbnailAndOtherCacheForItemInteractionController(
    const std::shared_ptr<ItemInterationController>&) {}
void ThumbnailCardManager::regenerateMissingThumbnailsWithProgress(Progress, Completion completion) {
    if (completion) completion(true);
}
void ThumbnailCardManager::generateThumbnailForWork(Work, Progress, Completion completion) {
    if (completion) completion(true);
}
void ThumbnailCardManager::generateThumbnailForItems(const Items&, Progress, Completion completion) {
    if (completion) completion(true);
}

}  // namespace kestrin
