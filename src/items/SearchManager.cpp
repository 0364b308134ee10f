#include "items/SearchManager.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "crypto/CoreSingletons.h"
#include "crypto/CryptoHelper.h"
#include "items/ItemInterationController.h"
#include "items/PlainWordCounts.h"
#include "items/ItemSearchReader.h"
#include "items/PlainWordMatch.h"
#include "items/SearchItem.h"
#include "items/SearchQuery.h"
#include "platform/foundation/FreedMemory.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/Singleton.h"
#include "store/ITEM.h"
#include "store/Vault.h"

namespace kestrin {

namespace {
platform::Singleton<SearchManager>& sharedSearchManager() {
    static platform::Singleton<SearchManager> manager(&CoreSingletons::group(),
                                                      [] { return std::make_shared<SearchManager>(Vault::app()); });
    return manager;
}
// Whether the item's record holds a file name, read in place (a record with
// unsaved changes answers its changed value).
bool hasStoredFileName(const ITEM& item) {
    const auto name = item.ENC_FILE_NAMEInPlace();
    return name && !name->empty();
}

}  // namespace

std::shared_ptr<SearchManager> SearchManager::sharedInstance() { return sharedSearchManager().get(); }

void SearchManager::resetSharedInstance() { sharedSearchManager().reset(); }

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
        platform::MutexLock lock(mutex_);
        searchTermEndResultAssociatedWithMaster_[key] = Entry{*searchTerm, uuid};
    }
    // The list is the caller's copy for this search: later changes to the
    // caller's list do not reach a running search.
    const ItemICs items = fullResult;
    searchInBackgroundFromMasterID(key, *searchTerm, items, uuid, refreshUI);
    // The search's scratch (counts, deciphered values, hits) is gone by now:
    // after a large list its pages go back to the system.
    platform::FreedMemory::giveBackAfter(items.size());
}

void SearchManager::searchInBackgroundFromMasterID(CallerKey caller, const std::string& searchTerm,
                                                   const ItemICs& items, const std::string& uuid,
                                                   const RefreshUI& refreshUI) {
    // The text is read once, and the plain words counted in all items at
    // once, which spares a few queries per item; the matching itself is
    // unchanged.
    const SearchQuery query(searchTerm);
    // Items the last search did not match cannot match an extension of its
    // text while nothing changed: they are not read.
    const SearchNarrowing::Start start = narrowing_.begin(items, query);
    const std::vector<bool>* candidates = start.candidates ? &*start.candidates : nullptr;
    // The texts that hold its words are kept sealed for the next search, when it can narrow.
    SealedSearchTexts texts;
    const PlainWordCounts counts = ItemSearchReader::plainWordCountsOfItems(
        items, query, candidates, start.texts.get(), start.sources ? &texts : nullptr);
    // Hits keep their place in the searched list; an item whose controller
    // is not made is matched through one made for it alone and dropped.
    // A hit is its counts and place only (16 bytes): the ranked list is
    // picked from the searched one, so no hit holds a controller. The words
    // found are at most the terms of the search text.
    struct Hit {
        int64_t matchingCount;
        uint32_t foundKeyWordsCount;
        uint32_t place;
    };
    static_assert(sizeof(Hit) == 16);
    std::vector<Hit> hits;
    // Room for every item at once: the pages of the hits not found are never
    // touched, and the hits found are not copied as they grow.
    hits.reserve(items.size());
    // Plain words counted beforehand need no controller at all.
    const bool plainOnly = PlainWordMatch::isPlainOnly(query);
    const bool fileKindOnly = query.isFileKindOnly();
    std::map<std::string, int64_t> words;
    for (size_t place = 0; place < items.size(); ++place) {
        if (!isCurrent(caller, uuid)) return;  // replaced: the newer search reports
        if (candidates && !(*candidates)[place]) continue;
        words.clear();
        if (plainOnly && counts.isRead(place)) {
            PlainWordMatch::addPlainHits(query, counts.countsAt(place), words);
        } else if (fileKindOnly && !items.isMade(place) && !hasStoredFileName(*items.item(place))) {
            continue;  // an item without a file is of no file kind: no controller is made to say so
        } else {
            std::shared_ptr<ItemInterationController> transient;
            if (!items.isMade(place))
                transient = ItemInterationController::ItemInterationControllerWithItem(items.item(place),
                                                                                       items.services());
            const auto& itemIC = transient ? transient : items.madeAt(place);
            if (!itemIC) continue;
            words = itemIC->fullTextSearchWithString(
                query, counts.isRead(place) ? std::optional(counts.countsAt(place)) : std::nullopt);
        }
        if (words.empty()) continue;
        int64_t matching = 0;
        for (const auto& [word, count] : words) matching += count;
        if (!isCurrent(caller, uuid)) return;
        hits.push_back({matching, static_cast<uint32_t>(std::min<size_t>(words.size(), UINT32_MAX)),
                        static_cast<uint32_t>(place)});
    }
    if (!isCurrent(caller, uuid)) return;
    // Inserting each hit before the first one it beats gives the same order as
    // a stable sort: hits that tie keep the order of the searched list. The
    // sort keeps a search of many hits from costing a scan per hit. Hits come
    // in the list's order, so ties are put in that order by their places: a
    // sort in place, without a stable sort's copy of every hit.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (SearchItem::ranksBefore(a.foundKeyWordsCount, a.matchingCount, b.foundKeyWordsCount, b.matchingCount))
            return true;
        return !SearchItem::ranksBefore(b.foundKeyWordsCount, b.matchingCount, a.foundKeyWordsCount,
                                        a.matchingCount) &&
               a.place < b.place;
    });
    std::vector<uint32_t> places;
    places.reserve(hits.size());
    for (const auto& hit : hits) places.push_back(hit.place);
    hits.clear();
    narrowing_.end(items, query, start, places, std::move(texts));
    ItemICs results = items.pick(places);
    endSearch(caller, uuid);
    refreshUI(std::move(results));
}

bool SearchManager::isCurrent(CallerKey caller, const std::string& uuid) const {
    platform::MutexLock lock(mutex_);
    auto found = searchTermEndResultAssociatedWithMaster_.find(caller);
    return found != searchTermEndResultAssociatedWithMaster_.end() && found->second.uuid == uuid;
}

void SearchManager::endSearch(CallerKey caller, const std::string& uuid) {
    // Only this search's own entry goes: a newer search of the caller keeps its own.
    platform::MutexLock lock(mutex_);
    auto found = searchTermEndResultAssociatedWithMaster_.find(caller);
    if (found != searchTermEndResultAssociatedWithMaster_.end() && found->second.uuid == uuid)
        searchTermEndResultAssociatedWithMaster_.erase(found);
}

size_t SearchManager::registeredSearchCount() const {
    platform::MutexLock lock(mutex_);
    return searchTermEndResultAssociatedWithMaster_.size();
}

}  // namespace kestrin
