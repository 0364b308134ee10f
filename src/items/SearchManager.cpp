#include "items/SearchManager.h"

#include "crypto/CryptoHelper.h"
#include "items/ItemInterationController.h"
#include "items/SearchItem.h"

namespace kestrin {

namespace {
std::mutex gSharedMutex;
std::shared_ptr<SearchManager> gShared;
}  // namespace

std::shared_ptr<SearchManager> SearchManager::sharedInstance() {
    std::lock_guard lock(gSharedMutex);
    if (!gShared) gShared = std::make_shared<SearchManager>();
    return gShared;
}

void SearchManager::resetSharedInstance() {
    std::lock_guard lock(gSharedMutex);
    gShared.reset();
}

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
    std::vector<std::shared_ptr<SearchItem>> ranked;
    ItemICs results;
    for (const auto& itemIC : items) {
        if (!isCurrent(caller, uuid)) return;  // replaced: the newer search reports
        if (!itemIC) continue;
        const auto hits = itemIC->fullTextSearchWithString(searchTerm);
        if (hits.empty()) continue;
        int64_t matching = 0;
        for (const auto& [word, count] : hits) matching += count;
        auto hit = SearchItem::initWithItemICFoundKeyWordsCountMatchingCount(itemIC, static_cast<int64_t>(hits.size()),
                                                                            matching);
        if (!isCurrent(caller, uuid)) return;
        size_t position = 0;
        while (position < ranked.size() && !hit->beats(*ranked[position])) ++position;
        ranked.insert(ranked.begin() + static_cast<std::ptrdiff_t>(position), hit);
        results.insert(results.begin() + static_cast<std::ptrdiff_t>(position), itemIC);
    }
    if (!isCurrent(caller, uuid)) return;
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
