#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crypto/DataKeyFactory.h"
#include "items/ItemICList.h"
#include "items/SealedSearchTexts.h"
#include "platform/coredata/HighestValueWatches.h"

namespace platform {
class NSManagedObjectContext;
}

namespace kestrin {

class SearchQuery;
class Vault;

// Lets a search whose text extends the previous one read only the previous
// matches. As a term is typed ("4", "42", "424"), each new word holds an
// earlier word, so an item the new text hits was hit by the earlier text
// too: the other items cannot match and need not be read. This holds only
// while nothing the search reads has changed: the same list, every store of
// its items (and the configuration store, whose templates name the fields)
// without unsaved changes and with no write since, started as before, and
// the same unlocked keys. Anything else makes the next search read every
// item. Holds no record, controller, key or clear text: only the places of
// the matches, what it compares, and the sealed texts of the matches that
// held the words (SealedSearchTexts): a text that held none of the earlier
// words holds none of the later ones, so the next search deciphers those
// alone instead of reading the store again. The stores and keys compared are
// those of the vault it is made with. Main thread, like the search.
class SearchNarrowing {
public:
    // `vault` is never null.
    explicit SearchNarrowing(std::shared_ptr<Vault> vault) : vault_(std::move(vault)) {}

    // What the search reads, as it stood when a search began.
    class Sources {
    public:
        bool operator==(const Sources& other) const;

    private:
        friend class SearchNarrowing;
        struct Store {
            std::weak_ptr<const void> context;
            platform::HighestValueWatches::Stamp stamp;
            bool started = false;
        };
        std::vector<Store> stores;
        std::weak_ptr<const void> keys;
    };
    struct Start {
        // Whether the item at each place can match; none: every item can.
        std::optional<std::vector<bool>> candidates;
        // With candidates: the sealed texts the last search kept of them.
        std::shared_ptr<const SealedSearchTexts> texts;
        // What the search reads now; none when it cannot be told (a store
        // with unsaved changes or without a stamp): nothing is remembered.
        std::optional<Sources> sources;
    };

    // Before a search of `items` for `query`.
    Start begin(const ItemICList& items, const SearchQuery& query) const;
    // After that search ended with its matches at `places` (any order),
    // having kept `texts` of the items it read.
    void end(const ItemICList& items, const SearchQuery& query, const Start& start,
             const std::vector<uint32_t>& places, SealedSearchTexts texts);

    // Whether every word of `later` is a plain word holding a plain word of
    // `earlier` (as folded for the search): then an item `later` hits was hit
    // by `earlier`.
    static bool narrows(const SearchQuery& earlier, const SearchQuery& later);

private:
    std::optional<Sources> sourcesOf(const ItemICList& items) const;
    static std::vector<std::string> plainWordsOf(const SearchQuery& query);
    static bool narrows(const std::vector<std::string>& earlierWords, const SearchQuery& later);

    struct Last {
        ItemICList::Identity list;
        size_t size = 0;
        std::vector<std::string> words;  // the folded plain words, none empty
        std::vector<bool> matched;
        Sources sources;
        std::shared_ptr<const SealedSearchTexts> texts;
    };
    std::shared_ptr<Vault> vault_;
    std::optional<Last> last_;
};

}  // namespace kestrin
