#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"

namespace kestrin {

// Places a decrypted document of an item into a folder outside the vault
// (the Documents folder, a folder the user chose). A file already in the
// folder is never replaced. Safe on any thread: it touches files only.
class ItemDocumentExport {
public:
    // Shown (critical error) when the document cannot be placed.
    static constexpr const char* kExportFailedFormat = "unexpected Error exportingFile :%@";

    // Puts the file into the folder under its own name, made one safe path
    // component. A file already there with the same content counts as this
    // export (nothing is placed); a different one is never replaced: the file
    // goes under "<item id>-<name>", and when that name holds different
    // content too, under the first free "<item id>-<stem>-<n><extension>".
    // With `copy` the file stays where it is and a copy appears under the
    // chosen name whole or not at all; otherwise the file is moved. Answers
    // the path that holds the export; none, with the error and a critical
    // message, when the move or copy failed or no name was free.
    static std::optional<std::filesystem::path> placeFileInDirectory(const std::filesystem::path& file,
                                                                     const std::filesystem::path& directory,
                                                                     const std::string& itemID, bool copy,
                                                                     platform::Error* error = nullptr);
};

}  // namespace kestrin
