#pragma once

#include <memory>

namespace kestrin {

class CardView;
class ItemInterationController;

// The card of an item, made by the item model's screens and captures.
namespace cardView {

// The card of the item's card thumbnail, with the item's document type, card
// size 20 and the item's favourite flag. A card without picture when the item
// has no thumbnail yet.
std::shared_ptr<CardView> cardViewForSpringBoard(ItemInterationController& item);

// For an item with a file document: the card of its visible document preview,
// or null (after marking the item with the missing-preview error) when there
// is none. For an item without a file document: the card of its template
// background, the low-resolution one when `lowResolution` is set and the
// device is not a retina tablet. Either card has the item's document type,
// the given card size and no favourite mark.
std::shared_ptr<CardView> cardViewForItemControllerWithLowResolutionOption(ItemInterationController& item,
                                                                           bool lowResolution, int fileType);

}  // namespace cardView

}  // namespace kestrin
