#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "items/PlainWordCounts.h"

namespace kestrin {

class ItemICList;
class ItemInterationController;
class ItemServices;
class SealedSearchTexts;
class SearchQuery;

// Matches the terms of a search text against one item, and counts the plain
// words of a search over many items at once. Holds nothing of its own: it
// reads its item through the controller that owns it (and outlives it).
// Main thread, like the records.
class ItemSearchReader {
public:
    // `services` are the owner's, which outlive this reader.
    ItemSearchReader(ItemInterationController& owner, const ItemServices& services)
        : owner_(owner), services_(services) {}
    ItemSearchReader(const ItemSearchReader&) = delete;
    ItemSearchReader& operator=(const ItemSearchReader&) = delete;

    // Matched term -> positive count; see the search syntax of the item lists.
    std::map<std::string, int64_t> fullTextSearchWithString(const std::string& text);
    // The same for a text read once for many items, with the item's counts
    // of the query's plain words read beforehand (PlainWordCounts::countsAt)
    // or, without them, counted here.
    std::map<std::string, int64_t> fullTextSearchWithString(const SearchQuery& query,
                                                            std::optional<std::span<const int64_t>> plainCounts);
    // Before one search over many items: their plain-word counts, read in a
    // few queries (see ItemInterationController::plainWordCountsOfItems).
    // With `only`, the places it leaves false are neither read nor marked read.
    // With `known`, the items it holds are read from its sealed texts instead
    // of their records (a search extending the one that kept them); with
    // `kept`, the texts of items read wholly from their records that hold a
    // plain word are kept there, sealed.
    static PlainWordCounts plainWordCountsOfItems(const ItemICList& items, const SearchQuery& query,
                                                  const std::vector<bool>* only = nullptr,
                                                  const SealedSearchTexts* known = nullptr,
                                                  SealedSearchTexts* kept = nullptr);

private:
    ItemInterationController& owner_;
    const ItemServices& services_;
};

}  // namespace kestrin
