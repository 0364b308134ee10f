#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "items/ItemICList.h"
#include "items/SearchNarrowing.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace kestrin {

class Vault;

// Filters and ranks a given list of items against a search text: filter
// words ("kind:pdf", "favorite:yes", "cat:name", "*") and plain words counted
// in titles and field values. Items hit by more different words come first,
// then those with more occurrences, then the list's order. Each caller has at
// most one search running; a newer search of the same caller makes the older
// one stop without reporting. The search runs on the calling thread. Lists
// are searched without making their items' controllers, and the ranked
// list shares the searched list's records and controllers. After a search of
// a large list, the memory the search freed goes back to the system. A search
// whose text extends the last one's, over the same unchanged items, reads
// only the last one's matches (SearchNarrowing): the results are the same.
// The process's manager searches the app's vault.
class SearchManager {
public:
    using ItemICs = ItemICList;
    using RefreshUI = std::function<void(std::optional<ItemICs>)>;

    static std::shared_ptr<SearchManager> sharedInstance();
    // Tests start from an empty registry.
    static void resetSharedInstance();

    // Searches of the items of `vault` (never null).
    explicit SearchManager(std::shared_ptr<Vault> vault) : narrowing_(std::move(vault)) {}

    // Calls `refreshUI` before returning: with none for a missing or empty
    // text, with the ranked matches otherwise (an empty list when nothing
    // matched), and not at all when a newer search of `caller` replaced this
    // one meanwhile. `caller` is only an identity; it is never dereferenced.
    void newSearchWithTermInFullresultFromIdRefreshUI(const std::optional<std::string>& searchTerm,
                                                      const ItemICs& fullResult, const void* caller,
                                                      const RefreshUI& refreshUI);

    // Callers with a search registered now (a search's entry goes when it ends).
    size_t registeredSearchCount() const;

private:
    struct Entry {
        std::string searchTerm;
        std::string uuid;
    };
    using CallerKey = std::uintptr_t;

    void searchInBackgroundFromMasterID(CallerKey caller, const std::string& searchTerm, const ItemICs& items,
                                        const std::string& uuid, const RefreshUI& refreshUI);
    bool isCurrent(CallerKey caller, const std::string& uuid) const;
    void endSearch(CallerKey caller, const std::string& uuid);

    mutable platform::Mutex mutex_;
    // Keyed by the caller's full address, so two callers can never share an entry.
    std::map<CallerKey, Entry> searchTermEndResultAssociatedWithMaster_ KESTRIN_GUARDED_BY(mutex_);
    // The last search's matches, for a next search that extends its text.
    // Main thread, like the searches.
    SearchNarrowing narrowing_;
};

}  // namespace kestrin
