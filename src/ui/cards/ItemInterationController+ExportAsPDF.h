#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"

namespace kestrin {

class ItemInterationController;

namespace ExportAsPDF {

// The folder, under the app's temporary folder, that holds a folder of
// exported PDFs per item; the app empties it when it starts.
inline constexpr const char* kCardExportFolder = "CardExport";
// File names are cut to this many bytes (on a character boundary), keeping
// their "-<date>.pdf" end.
inline constexpr size_t kMaximumNameBytes = 200;

// "<title>-<last change as yyyy-MM-ddTHH-mm-ss>.pdf": "/" and ":" become "-",
// the title is cut so that the name holds at most kMaximumNameBytes bytes.
std::string pdfFileName(const std::string& title, const std::string& universalDate);

// Writes the item as a PDF (title, card picture, filled fields with masked
// values hidden, on US Letter pages) into the app's temporary folder and
// answers its path; a name already taken gets "(1)" before its extension
// (again for each further copy), so an earlier export is never overwritten.
// nullopt with an error when no PDF was written. The caller removes the file
// once it has been handed on. Main thread.
std::optional<std::filesystem::path> exportAsPDF(ItemInterationController& item, platform::Error* error = nullptr);

}  // namespace ExportAsPDF

}  // namespace kestrin
