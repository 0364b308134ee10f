#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Value.h"

namespace kestrin {
class ContextManagement;
class ContextObject;
class DataKeyFactory;
}
namespace platform {
class UIImage;
}

// The store file tree (one folder "c_<category id>" per category holding
// "category-info.plist", "categoryIcon" and one folder "i_<item id>" per item
// holding its documents, under "RootUserDocument" of the store, with a cache
// tree of the same shape under the cache root) and the file operations used
// on its paths. Identifiers and other names from item data are reduced to one
// safe path component before they become part of a path.
//
// File operations take the path they concern first (the receiver). Every
// write replaces its file atomically (a temporary file in the same folder
// renamed over it; the old file is never deleted first). Documents are
// encrypted and decrypted streaming, in chunks, whatever their size. A
// `coordinated` flag (a store passes its fileAreCoordinated) runs the
// operation under the file coordinator, blocking the calling thread; the
// "coordonate" forms always do. Completions are called on the calling thread,
// before the operation returns, and only when given. Nothing throws: results
// are NO or nothing, and the failures listed with each operation go to
// ErrorManagement with their context word.
namespace kestrin::file_structure {

using Completion = std::function<void(bool)>;
using DeviceID = std::optional<std::string>;

inline constexpr const char* kCategoryPrefix = "c_";
inline constexpr const char* kItemPrefix = "i_";
inline constexpr const char* kCategoryInfoFileName = "category-info.plist";
inline constexpr const char* kCategoryIconFileName = "categoryIcon";
inline constexpr const char* kDeprecatedPrefix = "deprecated_";

// ---- Path builders ----
// The category's folder under the store root, or under the store's cache root
// when `cacheOnly`; empty when that root is missing.
std::optional<std::filesystem::path> URLForCategoryDir(const std::string& categoryID, const ContextObject& context,
                                                       bool cacheOnly);
std::optional<std::filesystem::path> pathForCategoryDir(const std::string& categoryID, const ContextObject& context,
                                                        bool cacheOnly);
std::optional<std::filesystem::path> URLForCategoryIcon(const std::string& categoryID, const ContextObject& context);
std::optional<std::filesystem::path> URLForCategoryInfo(const std::string& categoryID, const ContextObject& context);
std::optional<std::filesystem::path> URLForItemParentDirectoryForItemID(const std::string& itemID,
                                                                        const std::string& categoryID,
                                                                        const ContextObject& context, bool cacheOnly);
std::optional<std::filesystem::path> pathForItemParentDirectoryForItemID(const std::string& itemID,
                                                                         const std::string& categoryID,
                                                                         const ContextObject& context, bool cacheOnly);
// A document of an item: in the cache tree for a cache type, else in the
// store tree; empty for a type that names no file.
std::optional<std::filesystem::path> URLForItem(const std::string& itemID, const std::string& categoryID, int type,
                                                const ContextObject& context);
std::optional<std::filesystem::path> pathForItem(const std::string& itemID, const std::string& categoryID, int type,
                                                 const ContextObject& context);
// The same under a category folder already worked out (URLForCategoryDir,
// in the cache tree for a cache type).
std::optional<std::filesystem::path> URLForItemInCategoryDir(const std::filesystem::path& categoryDir,
                                                             const std::string& itemID, int type);
// The path of that document relative to its category folder ("i_<item>/<file>");
// empty for a type that names no file.
std::optional<std::string> itemDocumentNameInCategoryDir(const std::string& itemID, int type);
// The same path appended to `out`; NO, `out` unchanged, for a type that names no file.
bool appendItemDocumentNameInCategoryDir(std::string& out, std::string_view itemID, int type);

// ---- Other locations ----
std::optional<std::filesystem::path> URLForRootCacheDirectory();
std::optional<std::filesystem::path> URLForBlurImageMgr();
std::filesystem::path URLForTempDir();
std::filesystem::path URLForTempConfig();
std::optional<std::filesystem::path> URLForBackupExport();
std::optional<std::filesystem::path> URLForPublicDocument();
std::optional<std::filesystem::path> URLForLogDirectory();
std::optional<std::filesystem::path> URLForKeyDirectoryIniCloud();
std::optional<std::filesystem::path> URLForKeyIniCloudForDeviceID(const std::string& deviceID);
// "search-R.data" while the decoy vault of `registry` is open, else "search-F.data", in the private documents.
std::optional<std::filesystem::path> URLForForLastSearch(const ContextManagement& registry);
// The "deprecated_" sibling where a document is parked before it is replaced.
std::filesystem::path deprecateFileURL(const std::filesystem::path& url);

// ---- Folders ----
// Deletes the file or folder. NO for a missing item (no log); a failure that
// leaves it logs "RemoveFileError : ..." and answers NO.
bool removeFile(const std::filesystem::path& url);
// Deletes the visible entries of a folder; NO when the path is no folder.
bool removeFileContent(const std::filesystem::path& url);
void removeFileCoordinated(const std::filesystem::path& url, bool coordinated, const Completion& completion);
// A missing item completes with YES at once; failures show "removeFileC".
void coordonateRemoveFileWithCompletion(const std::filesystem::path& url, const Completion& completion);
// YES only when the folder was created here (with its parents); failures show "createDirIfNecessary".
bool createDirIfNecessary(const std::filesystem::path& url);
bool createParentDirIfNecessary(const std::filesystem::path& url);
void createDirIfNecessaryCoordinated(const std::filesystem::path& url, bool coordinated, const Completion& completion);
void coordonateCreateDirIfNecessaryWithCompletion(const std::filesystem::path& url, const Completion& completion);
// Empties an existing folder, or creates a missing one.
void clearDirIfNecessary(const std::filesystem::path& url);
// The folder lists exactly one entry and it is not empty.
bool contain1File(const std::filesystem::path& url);
// Deletes the file's parent folder when it lists nothing.
void clearParentDirectory(const std::filesystem::path& url);
// The visible entries (dot files skipped), sorted; empty for a missing folder.
// A listing error is reported silently ("coordinateContentOfDirectory").
std::optional<std::vector<std::filesystem::path>> contentOfDirectory(const std::filesystem::path& url);
std::optional<std::vector<std::filesystem::path>> coordinateContentOfDirectory(const std::filesystem::path& url);

// ---- Copies and moves ----
// Moves the item, making the destination's parent; failures show "moveToURL".
bool moveToURL(const std::filesystem::path& url, const std::filesystem::path& destination);
// Copies the item onto the destination, replacing what is there in one
// rename; failures show "replateItemToURL" and keep the destination.
bool replaceItemToURL(const std::filesystem::path& url, const std::filesystem::path& destination);
bool replaceItemToURL(const std::filesystem::path& url, const std::filesystem::path& destination, bool coordinated);
// Receiver = destination: takes the source when the destination is missing
// or strictly older.
bool mergeFileFromURL(const std::filesystem::path& url, const std::filesystem::path& source, bool coordinated);
// Coordinated copy; with replacement an existing destination is replaced,
// without it the copy fails ("copyItemToURL").
bool coordonateCopyFileToURL(const std::filesystem::path& url, const std::filesystem::path& destination,
                             bool withReplacement);
void moveFileToURL(const std::filesystem::path& url, const std::filesystem::path& destination, bool copyOption,
                   bool coordinated, const Completion& completion);
void coordonateMoveFileToURL(const std::filesystem::path& url, const std::filesystem::path& destination,
                             bool copyOption, const Completion& completion);

// ---- Property lists and data ----
// Writes the value as an XML property list with the store's protection.
bool writeDictToFile(const std::filesystem::path& url, const platform::Value& dictionary);
void writeDictToFile(const std::filesystem::path& url, const platform::Value& dictionary, bool coordinated,
                     const Completion& completion);
void coordonateWriteDict(const std::filesystem::path& url, const platform::Value& dictionary,
                         const Completion& completion);
// The property list read back; empty when missing or unreadable.
std::optional<platform::Value> readDictCoordinated(const std::filesystem::path& url, bool coordinated);
std::optional<platform::Value> coordonateReadDict(const std::filesystem::path& url);
// Writes the bytes with the default protection; NO for no buffer.
bool writeData(const std::filesystem::path& url, const std::optional<platform::Bytes>& data, bool coordinated);
bool coordonateWriteData(const std::filesystem::path& url, const std::optional<platform::Bytes>& data);
std::optional<platform::Bytes> readDataCoordinated(const std::filesystem::path& url, bool coordinated);
std::optional<platform::Bytes> coordonateReadData(const std::filesystem::path& url);
// A coordinated read that makes a cloud file local; NO for a missing file.
bool downloadAndWait(const std::filesystem::path& url);

// ---- Encrypted documents ----
// The device's data key is the one `keys` holds for it: the caller passes the
// data keys of the vault the document belongs to.
// Encrypts the caller's buffer in place with the device's data key (no
// device: left clear) and writes it; NO and nothing written when the key is
// not loaded. The buffer holds the written bytes afterwards.
bool encryptAndWrite(const std::filesystem::path& url, platform::Bytes& data, const DeviceID& deviceID,
                     const DataKeyFactory& keys);
// The file's content decrypted with the device's key; empty on any failure.
std::optional<platform::Bytes> unecryptedDataWithDeviceID(const std::filesystem::path& url, const DeviceID& deviceID,
                                                          const DataKeyFactory& keys);
// Receiver = destination: the source file is encrypted streaming into place
// (no device: moved as it is) and removed once the destination is complete;
// a failure keeps the source and the previous destination. A source folder (a
// document package) goes in as the encrypted zip archive of the folder and
// stays where it is; a failure to zip it shows "moveAndEncryptFile".
void moveAndEncryptFile(const std::filesystem::path& url, const std::filesystem::path& source, const DeviceID& deviceID,
                        const DataKeyFactory& keys, const Completion& completion);
void coordonateMoveAndEncryptFile(const std::filesystem::path& url, const std::filesystem::path& source,
                                  const DeviceID& deviceID, const DataKeyFactory& keys, const Completion& completion);
void coordonateMoveAndEncryptFile(const std::filesystem::path& url, const std::filesystem::path& source,
                                  const DeviceID& deviceID, const DataKeyFactory& keys, bool coordinated,
                                  const Completion& completion);
// Re-encrypts the file streaming from one raw key to another (no old key:
// the file was clear). A missing or empty file, or one the old key does not
// open, is left untouched (NO for the last).
bool reencryptFileWithOldKey(const std::filesystem::path& url, std::optional<std::span<const uint8_t>> oldKey,
                             std::span<const uint8_t> newKey, bool coordinated);
// Receiver = source: a decrypted copy at the destination, streaming (no
// device: a plain copy). NO when the destination exists.
bool copyFileInClearAtURL(const std::filesystem::path& url, const std::filesystem::path& destination,
                          const DeviceID& deviceID, const DataKeyFactory& keys);
// Decrypts the caller's buffer in place and writes it; a failed write shows "decryptAndWrite".
bool decryptAndWrite(const std::filesystem::path& url, platform::Bytes& data, const DeviceID& deviceID,
                     const DataKeyFactory& keys);
// An array of property-list values, archived (binary property list) and
// written encrypted; read back with arrayEncryptedWithDeviceID.
bool encryptAndWriteArray(const std::filesystem::path& url, const platform::Value::Array& array,
                          const DeviceID& deviceID, const DataKeyFactory& keys);
std::optional<platform::Value::Array> arrayEncryptedWithDeviceID(const std::filesystem::path& url,
                                                                 const DeviceID& deviceID, const DataKeyFactory& keys);

// ---- Images ----
// The image's file data for a compression kind: 0 PNG, 1 JPEG of quality
// 0.7, 3 JPEG of quality 0.5; nothing for any other kind, for no image or for
// an image without pixels (an undecodable picture).
std::optional<platform::Bytes> fileRepresentationOfImage(const std::shared_ptr<platform::UIImage>& image,
                                                         int compression);
// The image (pixels shared) carrying its fileRepresentationOfImage for that
// compression, encoded now, so that a later write of it on another thread
// does not encode again; nullptr where fileRepresentationOfImage answers
// nothing. Safe on any thread.
std::shared_ptr<platform::UIImage> imageWithFileRepresentation(const std::shared_ptr<platform::UIImage>& image,
                                                               int compression);
// fileRepresentationOfImage encrypted in place with the device's data key
// (no device: left clear). Nothing for no bytes, or for a device whose key is
// not loaded: plain bytes are never answered as encrypted ones (the plain
// copy is wiped). Safe on any thread.
std::optional<platform::Bytes> encryptedFileRepresentationOfImage(const std::shared_ptr<platform::UIImage>& image,
                                                                  int compression, const DeviceID& deviceID,
                                                                  const DataKeyFactory& keys);
// Encodes the image, encrypts it with the device's key (no device: clear) and
// writes it atomically, creating the parent folder; the image on success,
// null for no image, an unknown compression, a missing key or a failed write.
// Safe on any thread.
std::shared_ptr<platform::UIImage> saveImage(const std::filesystem::path& url,
                                             const std::shared_ptr<platform::UIImage>& image, int compression,
                                             const DeviceID& deviceID, const DataKeyFactory& keys);
// The picture decrypted from the file, at the screen's scale; null when the
// file is missing, cannot be decrypted or holds no picture.
std::shared_ptr<platform::UIImage> imageEncryptedWithDeviceID(const std::filesystem::path& url,
                                                              const DeviceID& deviceID, const DataKeyFactory& keys);
// The same under a coordinated read. GIF data gives its first frame.
std::shared_ptr<platform::UIImage> coordonateImageEncryptedWithDeviceID(const std::filesystem::path& url,
                                                                        const DeviceID& deviceID,
                                                                        const DataKeyFactory& keys, bool isGIF);

}  // namespace kestrin::file_structure
