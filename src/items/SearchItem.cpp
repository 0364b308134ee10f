/*
 * Makes a shared hit from a controller and two counts, moving the controller pointer along rather
 * than copying it.
 */
#include "items/SearchItem.h"

namespace kestrin {

std::shared_ptr<SearchItem> SearchItem::initWithItemICFoundKeyWordsCountMatchingCount(
    std::shared_ptr<ItemInterationController> itemIC, int64_t foundKeyWordsCount, int64_t matchingCount) {
    return std::make_shared<SearchItem>(std::move(itemIC), foundKeyWordsCount, matchingCount);
}

}  // namespace kestrin
