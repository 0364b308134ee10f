#pragma once

#include <memory>

namespace platform {
class UIImage;
class UIImageView;
}  // namespace platform

namespace kestrin {

class ItemInterationController;

// Pictures of an item drawn from its card and its scanned images: the card
// title image, the one- and two-sided composites used for export, and the
// notes button icon with its count badge. Main thread (views are drawn).
namespace CardImage {

// Image resources.
inline constexpr const char* kNoteButtonImage = "Note_ToolBar_Button.png";
inline constexpr const char* kBadgeImage = "IconBadge.png";
// Badge title font.
inline constexpr const char* kBadgeFontName = "Helvetica";
inline constexpr double kBadgeFontSize = 9.0;
inline constexpr double kBadgeOriginX = 15.0;

// The picture that stands for the item when it is shared: the two-sided
// composite for a two-sided scan, else the full-size card; null when it
// cannot be drawn.
std::shared_ptr<platform::UIImage> cardPictureForSharing(ItemInterationController& item);

// The item's pending full-size card shown as a phone title card (card size
// 22) with the item's title on a band of the card blurred, captured; null
// without a card picture.
std::shared_ptr<platform::UIImage> generateCardTitleFullSize(ItemInterationController& item);

// The scanned front image (document 3) as a card of its own size (whole
// points), captured; null when the front cannot be read.
std::shared_ptr<platform::UIImage> compositeImageFor1SideCard(ItemInterationController& item);
// Front (document 3) over back (document 4) as cards of the front's size w x h
// in one picture of w x 2h; a missing back leaves an empty card below. Null
// when the front cannot be read.
std::shared_ptr<platform::UIImage> compositeImageFor2SideCard(ItemInterationController& item);

// The notes button: "Note_ToolBar_Button.png" alone when no note, contact or
// website field is filled, else with a badge showing the count; null when the
// button image is missing.
std::shared_ptr<platform::UIImage> noteIcon(ItemInterationController& item);
// The view noteIcon captures when the count is not 0 (the button image
// centred in a frame enlarged by half the badge, the badge button at
// (15, 0)); null when the count is 0 or an image is missing.
std::shared_ptr<platform::UIImageView> noteIconView(ItemInterationController& item);

}  // namespace CardImage

}  // namespace kestrin
