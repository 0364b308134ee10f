#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

// Facts about one file or folder on the device, and four small actions on it.
// Every function takes the item's path (the file URL) first. Nothing throws:
// reading failures answer nothing, 0 or NO; the failures a user must know of
// go to ErrorManagement. Safe on any thread.
namespace kestrin::file_information {

// Attribute keys and the values of kNSFileType.
inline constexpr const char* kNSFileSize = "NSFileSize";                          // integer, bytes
inline constexpr const char* kNSFileModificationDate = "NSFileModificationDate";  // date
inline constexpr const char* kNSFileType = "NSFileType";                          // text below
inline constexpr const char* kNSFileTypeDirectory = "NSFileTypeDirectory";
inline constexpr const char* kNSFileTypeRegular = "NSFileTypeRegular";
inline constexpr const char* kNSFileTypeSymbolicLink = "NSFileTypeSymbolicLink";
inline constexpr const char* kNSFileTypeUnknown = "NSFileTypeUnknown";

// Something exists at the path (a dangling symbolic link counts).
bool fileExist(const std::filesystem::path& url);
// A folder is there; a symbolic link is not followed.
bool isDirectory(const std::filesystem::path& url);
// One attribute of the item (symbolic links not followed); null when the item
// cannot be read, which is reported silently ("attributeOfItemForKey").
platform::Value attributeOfItemForKey(const std::filesystem::path& url, const std::string& key);

std::optional<platform::Date> modificationDate(const std::filesystem::path& url);
// The modification date in the current locale, medium date and short time.
std::optional<std::string> localizedModificationDate(const std::filesystem::path& url);
// YES when the other item was modified strictly later than this one; NO when
// either date is missing.
bool isOlderThan(const std::filesystem::path& url, const std::filesystem::path& other);

// "%i bytes" up to 1022, then "%1.1f KB", "%1.1f MB", "%1.1f GB" (localised formats).
std::string formatSize(int64_t size);
// 0 when nothing is there; a file's size; for a folder the sum over its
// visible entries (dot files skipped), recursively.
int64_t sizeInBytes(const std::filesystem::path& url);
// Everything below a folder, dot files included; 0 when it cannot be listed.
int64_t getDirectoryFileSize(const std::filesystem::path& directory);
// formatSize of the item (a folder: getDirectoryFileSize); nothing when nothing is there.
std::optional<std::string> localizedSize(const std::filesystem::path& url);

// Files and folders below a folder (visible entries, at every depth); 0 for a file.
int64_t filesCount(const std::filesystem::path& url);
// Files only below a folder; 1 for a file; 0 when nothing is there.
int64_t nbFiles(const std::filesystem::path& url);

// The item lies in the iCloud container (NO while none is known).
bool isIniCloud(const std::filesystem::path& url);
bool isDownloaded(const std::filesystem::path& url);
// YES at once outside the iCloud container. Inside it, asks the container
// (UbiquitousItemAccess) to bring the latest version and answers whether it
// took the request; a refusal is reported silently as
// "downloadFileIfNotAvailable". While no container access is registered,
// whether a local copy is there.
bool downloadFileIfNotAvailable(const std::filesystem::path& url);
// NO when nothing is there, the item is not in the iCloud container or no
// container access is registered. Otherwise asks the container to drop the
// local copy and answers whether it did; a refusal is shown as "evictFile".
bool evictFile(const std::filesystem::path& url);
// The cloud resource keys of an item, in the order iCloudStatus reads them.
const std::vector<std::string>& ubiquitousKeys();
// " - <descriptionForKey>" for each of ubiquitousKeys in order, as the
// container answers them; the error's description alone as soon as one
// cannot be read (an empty text is never an answer for an unknown item).
std::string iCloudStatus(const std::filesystem::path& url);
// "<key without NSURLUbiquitousItem and Key>:<YES|FALSE or the value's text>".
std::string descriptionForKey(const std::string& key, const platform::Value& value);

// Marks the item as excluded from device backups; a failure shows
// "Unexpected Error adding nobackup attribute at URL:<path>" and answers NO.
bool addSkipBackupAttribute(const std::filesystem::path& url);
// Copies the item to a destination that must not exist; a failure goes to the
// critical error "copyItemToURL".
bool copyItemToURL(const std::filesystem::path& url, const std::filesystem::path& destination);
// Copies the file into Documents under its own name, replacing a file there.
bool exportToiTunesSharing(const std::filesystem::path& url);
// The path itself when free, else "<name> - Copy.<ext>", " - Copy - Copy" ...
std::filesystem::path URLAppendedByCopyIfAlreadyExisting(const std::filesystem::path& url);
// The path's text with every occurrence of `part` replaced.
std::filesystem::path replaceURLPart(const std::filesystem::path& url, const std::string& part,
                                     const std::string& replacement);

}  // namespace kestrin::file_information
