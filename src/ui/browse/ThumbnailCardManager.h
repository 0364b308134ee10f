#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrin {

class ContextObject;
class ITEM;
class ItemInterationController;

// Keeps the card thumbnails of every store drawn and in step with what shapes
// them (template version, language, device class, screen scale, text size).
// A store's identifier of those conditions is remembered in the standard user
// defaults once its full redraw has been carried out; a store whose stored
// identifier differs is drawn again in full, the others only for their items
// without a thumbnail file. Redrawing goes one item per main-queue turn and
// stops as soon as the vault locks. Main queue only (stores and views).
class ThumbnailCardManager {
public:
    // User-default key prefix, followed by the store's name.
    static constexpr const char* kCacheKeyPrefix = "cacheKeyForContext";
    // Info key of the card templates' version.
    static constexpr const char* kXIBVersionInfoKey = "ZM_XIBVersion";

    using Stores = std::vector<std::shared_ptr<ContextObject>>;
    using Items = std::vector<std::shared_ptr<ITEM>>;
    // The fraction done, 0 to 1; main queue.
    using Progress = std::function<void(double)>;
    // YES when every item was processed, NO when the vault locked first; main queue.
    using Completion = std::function<void(bool)>;

    // What a regeneration has to draw: the items, and the stores whose full
    // redraw they include (marked once a run over the items ends with YES).
    struct Work {
        Items items;
        Stores storesToMark;
    };

    ThumbnailCardManager() = delete;

    static std::string cacheKeyForContext(const ContextObject& store);
    // "<templates version>-<locale name>-<iPad|iPhone>-<2X|1X>-<store name>-<text size>".
    static std::string uniqueCacheIdentifierForContext(const ContextObject& store);
    // Remembers the current identifier for the store (the "regenerated" mark).
    static void updatedIndicatorToRegenerateCacheForContext(const ContextObject& store);
    static bool cacheNeedToBeRegeneratedForContext(const ContextObject& store);
    // Needs regeneration, is open and is unlocked.
    static bool doesRequieredForContext(const ContextObject& store);
    static Stores contextRequiringThumbnailRegeneration();
    static void contextsHaveBeenRegenerated(const Stores& stores);
    // Every item of the stores: the user-visible templates for the
    // configuration store, every item for the others.
    static Items itemsForContexts(const Stores& stores);
    // Items (configuration store excepted) whose thumbnail file is missing
    // and whose key is available.
    static Items itemsWithNoThumbailForContexts(const Stores& stores);
    // The items to draw over the open stores; marks nothing.
    static Work itemMissingThumbnails();

    // Redraws one item: a template gets its preview, a default configuration
    // item is left alone, any other item its card thumbnails and caches.
    static void generateThumbnailAndOtherCacheForItem(const std::shared_ptr<ITEM>& item);
    static void generateThumbnailAndOtherCacheForItemInteractionController(
        const std::shared_ptr<ItemInterationController>& controller);

    // Draws what itemMissingThumbnails() lists; the stores are marked only
    // when the run ends with YES. Nothing to draw: the completion gets YES at
    // once (inside the call) and progress is never reported.
    static void regenerateMissingThumbnailsWithProgress(Progress progress, Completion completion);
    // Draws `work`: progress (N - left) / N before each item, then 1 once
    // more and the completion with YES (stores marked first) after the last;
    // NO, without marking or a further progress call, when the vault is found
    // locked before an item.
    static void generateThumbnailForWork(Work work, Progress progress, Completion completion);
    // The same for a plain list of items (no store to mark).
    static void generateThumbnailForItems(const Items& items, Progress progress, Completion completion);
};

}  // namespace kestrin
