#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "items/DocumentType.h"

namespace platform {
class FolderWatcher;
}

namespace kestrin::Listing {

// The entries of a folder that can be offered for import: regular files and
// document packages (folders named "pages", "numbers", "key" or "keynote",
// the last two alike); hidden entries and other folders are skipped.
// Unsorted. nullopt when the folder cannot be read: the critical error
// "urlFiles" is shown.
std::optional<std::vector<std::filesystem::path>> urlFilesAtPath(const std::filesystem::path& folder);
std::optional<std::vector<std::filesystem::path>> urlFiles(const platform::FolderWatcher& watcher);

// The distinct document types of those entries, by orderKey.
std::vector<DocumentType> documentTypesAtPath(const std::filesystem::path& folder);
std::vector<DocumentType> documentTypes(const platform::FolderWatcher& watcher);

// The entries of one type, by file name (plain comparison).
std::vector<std::filesystem::path> urlFileOfDocumentTypeAtPath(const std::filesystem::path& folder,
                                                               const DocumentType& type);
std::vector<std::filesystem::path> urlFileOfDocumentType(const platform::FolderWatcher& watcher,
                                                         const DocumentType& type);

// The icon image name of a document with this extension ("docx" ->
// "doctypeIcon_MSWord.png"; anything unknown -> "doctypeIcon_other.png").
std::string thumbnailIconForPathExtension(const std::string& extension);

}  // namespace kestrin::Listing
