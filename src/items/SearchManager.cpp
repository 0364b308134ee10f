#include "items/SearchManager.h"

#include <algorithm>

#include "crypto/CoreSingletons.h"
#include "crypto/CryptoHelper.h"
#include "items/ItemInterationController.h"
#include "items/SearchItem.h"
#include "items/SearchQuery.h"
#include "items/SearchTexts.h"
#include "platform/foundation/Singleton.h"

namespace kestrin {

namespace {
platform::Singleton<SearchManager>& shared() {
    static platform::Singleton<SearchManager> manager(&CoreSingletons::group());
    return manager;
}
}  // namespace

std::shared_ptr<SearchManager> SearchManager::sharedInstance() { return shared().get(); }

void SearchManager::resetSharedInstance() { shared().reset(); }

void SearchManager::newSearchWithTermInFullresultFromIdRefreshUI(const std::optional<std::string>& searchTerm,
                                                                 const ItemICs& fullResult, const void* caller,
                                                                 const RefreshUI& refreshUI) {
    if (!refreshUI) return;
    if (!searchTerm || searchTerm->empty()) {
        refreshUI(std::nullopt);
        return;
    }
    const auto key = reinterpret_cast<CallerKey>(caller);
    const std::string uuid = CryptoHelper::getUUID();
    {
        std::lock_guard lock(mutex_);
        searchTermEndResultAssociatedWithMaster_[key] = Entry{*searchTerm, uuid};
    }
    // The list is the caller's copy for this search: later changes to the
    // caller's list do not reach a running search.
    const ItemICs items = fullResult;
    searchInBackgroundFromMasterID(key, *searchTerm, items, uuid, refreshUI);
}

void SearchManager::searchInBackgroundFromMasterID(CallerKey caller, const std::string& searchTerm,
                                                   const ItemICs& items, const std::string& uuid,
                                                   const RefreshUI& refreshUI) {
    // The text is read once, and the texts of plain-word matching for all
    // items at once, which spares a few queries per item; the matching itself
    // is unchanged.
    const SearchQuery query(searchTerm);
    const SearchTexts texts = ItemInterationController::searchTextsOfItems(items, query);
    std::vector<SearchItem> hits;
    for (size_t place = 0; place < items.size(); ++place) {
        if (!isCurrent(caller, uuid)) return;  // replaced: the newer search reports
        const auto& itemIC = items[place];
        if (!itemIC) continue;
        const auto words = itemIC->fullTextSearchWithString(
            query, texts.isRead(place) ? std::optional(texts.textsAt(place)) : std::nullopt);
        if (words.empty()) continue;
        int64_t matching = 0;
        for (const auto& [word, count] : words) matching += count;
        if (!isCurrent(caller, uuid)) return;
        hits.emplace_back(itemIC, static_cast<int64_t>(words.size()), matching);
    }
    if (!isCurrent(caller, uuid)) return;
    // Inserting each hit before the first one it beats gives the same order as
    // a stable sort: hits that tie keep the order of the searched list. The
    // sort keeps a search of many hits from costing a scan per hit.
    std::stable_sort(hits.begin(), hits.end(), [](const SearchItem& a, const SearchItem& b) { return a.beats(b); });
    ItemICs results;
    results.reserve(hits.size());
    for (auto& hit : hits) results.push_back(hit.itemIC());
    endSearch(caller, uuid);
    refreshUI(std::move(results));
}

bool SearchManager::isCurrent(CallerKey caller, const std::string& uuid) const {
    std::lock_guard lock(mutex_);
    auto found = searchTermEndResultAssociatedWithMaster_.find(caller);
    return found != searchTermEndResultAssociatedWithMaster_.end() && found->second.uuid == uuid;
}

void SearchManager::endSearch(CallerKey caller, const std::string& uuid) {
    // Only this search's own entry goes: a newer search of the caller keeps its own.
    std::lock_guard lock(mutex_);
    auto found = searchTermEndResultAssociatedWithMaster_.find(caller);
    if (found != searchTermEndResultAssociatedWithMaster_.end() && found->second.uuid == uuid)
        searchTermEndResultAssociatedWithMaster_.erase(found);
}

size_t SearchManager::registeredSearchCount() const {
    std::lock_guard lock(mutex_);
    return searchTermEndResultAssociatedWithMaster_.size();
}

}  // namespace kestrin
