#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "items/ItemDocumentExport.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace platform {
class UIImage;
}

namespace kestrin {

class ItemInterationController;

// The ways an item's content leaves the vault in readable form: its
// decrypted documents moved into a folder, its document images, and the
// mail attachment. Names taken from item data are reduced to one safe path
// component before they name a file. Main thread.
namespace Export {

// Mail attachment keys ("mineType" is spelt so by the mail screens).
inline constexpr const char* kAttachmentDataKey = "data";
inline constexpr const char* kAttachmentMimeTypeKey = "mineType";
inline constexpr const char* kAttachmentFileNameKey = "fileName";
// The picture attached for a document kind the app cannot show.
inline constexpr const char* kNotSupportedCardImage = "Card_Not_Supported.png";
// Shown (critical error) when a decrypted copy cannot be moved into the folder.
inline constexpr const char* kExportFailedFormat = ItemDocumentExport::kExportFailedFormat;
// The name of a card attachment when the item has no title.
inline constexpr const char* kDefaultCardFileName = "card";

// Moves the decrypted first document, then the second one when the item has
// it, into the folder. NO (with the error) when a document cannot be
// decrypted or moved; a document already moved stays there. `written` gets
// the path of each document now in the folder, in order.
bool exportFileInExternalDirectory(ItemInterationController& item, const std::filesystem::path& directoryPath,
                                   std::vector<std::filesystem::path>* written = nullptr,
                                   platform::Error* error = nullptr);

// Moves the file into the folder under its own name (made safe). A file
// already there with the same content counts as this export (nothing moves);
// a different one is never replaced: the file goes under "<item id>-<name>",
// and when that name holds different content too, under the first free
// "<item id>-<stem>-<n><extension>". NO for no file or a failed move (shown
// as a critical error). `written` gets the path that holds the export.
bool exportFileWithURL(ItemInterationController& item, const std::optional<std::filesystem::path>& url,
                       const std::filesystem::path& directoryPath,
                       std::optional<std::filesystem::path>* written = nullptr, platform::Error* error = nullptr);

// The document image of a picture or scanned item (kImage, kScanImage); null for
// other types or when it cannot be read.
std::shared_ptr<platform::UIImage> exportImage(ItemInterationController& item);
// kImage and kScanImage: the document image; kScanDoubleImage: front then back (each only when
// readable); nullopt for other types.
std::optional<std::vector<std::shared_ptr<platform::UIImage>>> exportImages(ItemInterationController& item);

// {"data", "mineType", "fileName"} for the item: cards (kStandardCard,
// kScanImage, kScanDoubleImage) as a one-page PDF named "<card name>.pdf";
// pictures (kImage) and unsupported documents (kNotSupported) as JPEG ("image/jpeg", a ".jpg" name); other documents
// as their decrypted bytes with the MIME type of their name. "data" is left
// out when there is nothing to attach.
platform::Value createAttachedFileForMail(ItemInterationController& item);

// The name of a card attachment without extension: the item title, or
// "card" when it has none, as one safe path component.
std::string fileNameForCardExportInMail(ItemInterationController& item);

}  // namespace Export

}  // namespace kestrin
