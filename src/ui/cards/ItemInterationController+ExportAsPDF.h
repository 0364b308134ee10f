#pragma once

#include <filesystem>
#include <optional>

#include "platform/foundation/Error.h"

namespace kestrin {

class ItemInterationController;

namespace ExportAsPDF {

// The folder, under the app's temporary folder, that holds a folder of
// exported PDFs per item; the app empties it when it starts.
inline constexpr const char* kCardExportFolder = "CardExport";

// Writes the item as a PDF (title, card picture, filled fields with masked
// values hidden) into the app's temporary folder, named after the card, and
// answers its path; nullopt with an error when it cannot be written. The
// caller removes the file once it has been handed on. Main thread.
std::optional<std::filesystem::path> exportAsPDF(ItemInterationController& item, platform::Error* error = nullptr);

}  // namespace ExportAsPDF

}  // namespace kestrin
