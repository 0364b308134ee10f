#pragma once

#include <functional>
#include <optional>

#include "platform/foundation/Error.h"

namespace kestrin {
class ItemInterationController;
}

namespace kestrin::ALAssetClass {

inline constexpr const char* kErrorDomain = "ItemLibraryExport";
// The item holds no picture or video the library takes.
inline constexpr long kErrorNotExportable = 1;
// The item's document could not be decrypted.
inline constexpr long kErrorUnreadable = 2;

// Called once, always, with the first error (none when every file was added).
using LibraryCompletion = std::function<void(const std::optional<platform::Error>&)>;

// Whether the item's media can go to the photo library: pictures, scans and
// two-sided scans; a video when its decrypted copy has a video's extension.
bool canBeExportedToLibrairy(ItemInterationController& item);
// Pictures and scans go as pictures, videos as videos; any other item answers
// kErrorNotExportable. Main thread; the completion runs before the return.
void exportToLibraryCompletionBlock(ItemInterationController& item, const LibraryCompletion& completion);
// Each picture of the item (both sides of a two-sided scan), in order, added
// from its decrypted copy (the store's streamed decryption) through a creation
// request; the completion gets the first error.
void exportPhotoToLibraryCompletionBlock(ItemInterationController& item, const LibraryCompletion& completion);
void exportVideoToLibraryCompletionBlock(ItemInterationController& item, const LibraryCompletion& completion);

}  // namespace kestrin::ALAssetClass
