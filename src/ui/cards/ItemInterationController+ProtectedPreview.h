#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform {
class UIImage;
}

namespace kestrin {

class ItemInterationController;

// Placeholders drawn instead of a document whose content must not be shown,
// on a 392 x 247 point canvas, and the generic icon of a document kind. Main
// thread (views are drawn).
namespace ProtectedPreview {

inline constexpr double kCanvasWidth = 392.0;
inline constexpr double kCanvasHeight = 247.0;
inline constexpr const char* kOtherDocumentIcon = "doctypeIcon_other.png";
inline constexpr const char* kVideoMask = "VideoMaskIpad.png";

// The placeholder of the item's document type: 2 photo-border style, 3 and 4
// no style, 5, 7 and 10 icon style, 6 video-border style; null for other
// types or when it cannot be drawn.
std::shared_ptr<platform::UIImage> generateProtectedDocumentPreview(ItemInterationController& item);
// The canvas as an image view showing the generic "other" icon.
std::shared_ptr<platform::UIImage> generateProtectedPreviewNoStyle();
// A canvas with a subview of its bounds showing the generic "other" icon.
std::shared_ptr<platform::UIImage> generateProtectedPreviewPhotoBorderStyle();
// A canvas with a subview of its bounds showing the item's generic icon.
std::shared_ptr<platform::UIImage> generateProtectedPreviewIconStyle(ItemInterationController& item);
// The video frame with a subview of its bounds showing the generic "other" icon.
std::shared_ptr<platform::UIImage> generateProtectedPreviewVideoBorderStyle();

// The resource name of the generic icon of a file name, by its suffix
// (case-sensitive, first match): ".pages", ".numbers", ".key", ".doc"/".docx",
// ".xls"/".xlsx", ".ppt"/".pptx"/".pps"/".ppsx", ".pdf"; anything else (and
// no name) "doctypeIcon_other.png".
std::string genericThumbnailNameForFileName(const std::optional<std::string>& fileName);
// The generic icon of the item's file name.
std::shared_ptr<platform::UIImage> getMatchingDocumentGenericThumbnail(ItemInterationController& item);

}  // namespace ProtectedPreview

}  // namespace kestrin
