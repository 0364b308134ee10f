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
        return foundKeyWordsCount_ > other.foundKeyWordsCount_ ||
               (foundKeyWordsCount_ == other.foundKeyWordsCount_ && matchingCount_ > other.matchingCount_);
    }

private:
    std::shared_ptr<ItemInterationController> itemIC_;
    int64_t foundKeyWordsCount_;
    int64_t matchingCount_;
};

}  // namespace kestrin
