#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kestrin {

class ItemInterationController;

// One search hit: the item, how many different words of the search text hit
// it, and how many occurrences were found in all.
class SearchItem {
public:
    static std::shared_ptr<SearchItem> initWithItemICFoundKeyWordsCountMatchingCount(
        std::shared_ptr<ItemInterationController> itemIC, int64_t foundKeyWordsCount, int64_t matchingCount);

    SearchItem(std::shared_ptr<ItemInterationController> itemIC, int64_t foundKeyWordsCount, int64_t matchingCount)
        : itemIC_(std::move(itemIC)), foundKeyWordsCount_(foundKeyWordsCount), matchingCount_(matchingCount) {}

    const std::shared_ptr<ItemInterationController>& itemIC() const { return itemIC_; }
    int64_t foundKeyWordsCount() const { return foundKeyWordsCount_; }
    int64_t matchingCount() const { return matchingCount_; }
    // Ranks before `other`: more words found, or as many and more occurrences.
    bool beats(const SearchItem& other) const {
        return ranksBefore(foundKeyWordsCount_, matchingCount_, other.foundKeyWordsCount_, other.matchingCount_);
    }
    // The same order on bare counts, for a search that ranks many hits
    // without holding a search item for each.
    static bool ranksBefore(int64_t foundKeyWordsCount, int64_t matchingCount, int64_t otherFoundKeyWordsCount,
                            int64_t otherMatchingCount) {
        return foundKeyWordsCount > otherFoundKeyWordsCount ||
               (foundKeyWordsCount == otherFoundKeyWordsCount && matchingCount > otherMatchingCount);
    }

private:
    std::shared_ptr<ItemInterationController> itemIC_;
    int64_t foundKeyWordsCount_;
    int64_t matchingCount_;
};

}  // namespace kestrin
