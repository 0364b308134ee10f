#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/CGGeometry.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "platform/foundation/NSFileManager.h"

namespace platform {
class NSManagedObjectContext;
class UIImage;
}

namespace kestrin {

class CATEGORY;
class ContextObject;
class DataKeyFactory;
class ITEM;

// The fixed places of the app on the device and the small file services built
// around them; the save rule of every store's context; the encryption of
// attribute values for the device a record names; the encryption settings;
// the legacy flat layout of item documents.
//
// Directory getters recompute their path on every call and create the folder
// (with its parents) when nothing exists there; folders kept out of device
// backups are marked at the moment they are created, never later. A getter
// answering std::optional is empty when the folder could not be made (or a
// root it needs is missing); the others answer their path in any case.
// File failures never throw: they answer NO or nothing and go to
// ErrorManagement with a short context word.
class EncFileManagement {
public:
    // Folder and file names that stored data depends on.
    static constexpr const char* kAppGroupIdentifier = "group.QJ7ZN4RT2X.com.tarsell.qx.kestrin.kestrinextension";
    static constexpr const char* kPrivateDocumentsName = "Private Documents";
    static constexpr const char* kUserContextName = "UserContext";
    static constexpr const char* kConfigDataName = "ConfigData";
    static constexpr const char* kUserKeysName = "UserKeys";
    static constexpr const char* kContextKeysName = "contextKeys";
    static constexpr const char* kMainKeyFileName = "keys";
    static constexpr const char* kFakeKeyFileName = "fakekeys";
    static constexpr const char* kTempFolderName = "com.tarsell.Kestrin";
    static constexpr const char* kBackupFolderName = "BACKUP";
    static constexpr const char* kRestoreFolderName = "RESTORE";
    static constexpr const char* kTempUnencryptedFolderName = "TEMP_UNENCRYPTED";
    static constexpr const char* kLogFileName = "logs.txt";
    static constexpr const char* kKeepSuffix = "~keep";

    // User defaults.
    static constexpr const char* kNoAES256Key = "NoAES256";
    static constexpr const char* kSettingEncryptionSizeLimitKey = "SettingEncryptionSizeLimit";
    static constexpr const char* kNoHardwareEncryptionKey = "NoHardwareEncryption";
    static constexpr const char* kImageCountKey = "IMG_COUNT";
    static constexpr const char* kVideoCountKey = "VID_COUNT";

    // Encrypts and decrypts attribute values with the keys of `dataKeys`.
    explicit EncFileManagement(std::shared_ptr<DataKeyFactory> dataKeys);
    EncFileManagement(const EncFileManagement&) = delete;
    EncFileManagement& operator=(const EncFileManagement&) = delete;

    // ---- Roots ----
    static std::filesystem::path dirLibrary();
    static std::filesystem::path dirPrivateDocRoot();  // the same as dirLibrary
    static std::filesystem::path dirAppSupport();      // never created
    static std::filesystem::path dirHome();
    // The iCloud container's local path when one is known and not empty; never created.
    static std::optional<std::filesystem::path> diriCloudContainer();

    // ---- Directory tree (created on demand, see the class comment) ----
    static std::optional<std::filesystem::path> dirPrivateDocument();
    static std::optional<std::filesystem::path> dirLocalContainer();
    // "contextKeys" of the store named `contextName`, reduced to one safe path component.
    static std::optional<std::filesystem::path> dirKeysForContextName(const std::string& contextName);
    static std::optional<std::filesystem::path> dirKeys();
    // The key files: paths only, neither file is created. The crypto layer's
    // DataKeyFactory::mainKeyFilePath() names the same file as fileAppKeys().
    static std::filesystem::path fileAppKeys();
    static std::filesystem::path fileAppFakeKeys();
    static std::optional<std::filesystem::path> dirConfig_NoBackup();
    static std::optional<std::filesystem::path> dirLogWrongLoginAttemps();
    static std::filesystem::path dirTempImported();
    static std::optional<std::filesystem::path> diriCloudInSimulator();
    // The cache root in the app-group container; empty when the container is unavailable.
    static std::optional<std::filesystem::path> dirCache();
    static std::optional<std::filesystem::path> dirLog();
    static std::optional<std::filesystem::path> dirPreviewItem();
    static std::optional<std::filesystem::path> dirDefaultSplashScreen();
    static std::filesystem::path DEPRECATED_dirCache();
    static std::filesystem::path dirFieldMappingCache();
    static std::filesystem::path dirApplicationPreferences();
    static std::filesystem::path dirTemp();
    static std::filesystem::path dirHTTPServerRoot();  // the same as dirTemp
    static std::optional<std::filesystem::path> dirRestoreBackup();
    static std::optional<std::filesystem::path> dirBackup();
    static std::optional<std::filesystem::path> dirSharing();  // the same folder as dirBackup
    static std::optional<std::filesystem::path> dirTempNotEncryptedFile();
    static std::filesystem::path dirTempForTest();
    static std::optional<std::filesystem::path> dirTempContainer();
    static std::optional<std::filesystem::path> dirPublicDocument();
    static std::optional<std::filesystem::path> diriCloudKey();

    // ---- File services ----
    // Creates the folder with its parents when nothing exists at the path and,
    // when asked, marks that folder (only it) as excluded from backups. An
    // existing item is answered unchanged and never marked. Empty for no path
    // or a failed creation (logged).
    static std::optional<std::filesystem::path> directoryWithCreationAtPath(
        const std::optional<std::filesystem::path>& path, bool noBackup);
    static void checkDirectoryExistence(const std::filesystem::path& path, bool createIfMissingWithNoBackup);
    // Puts the source in place of the destination with one atomic rename (the
    // destination is never deleted first); a failure goes to the critical
    // error "moveFileWithReplace" and leaves both as they were.
    static bool moveFileWithReplaceFromURL(const std::filesystem::path& from, const std::filesystem::path& to);
    // Removes the visible entries of a folder (dot files stay), the folder
    // itself stays. YES for a missing folder; NO at the first failure, which is
    // reported ("removeContentOfDirectoryAtPath"), the later entries staying.
    static bool removeContentOfDirectoryAtPath(const std::filesystem::path& path);

    // Deletes a file or folder; nothing to do is no failure. A failure that
    // leaves the item in place is reported ("Error in removing content at path
    // ..."). Coordinated when the path lies in the iCloud container.
    void removeFileWithErrorManagementAtPath(const std::filesystem::path& path);
    bool isPathInIcloud(const std::filesystem::path& path) const;
    void removeFileIniCloudWithErrorManagementAtPath(const std::filesystem::path& path);
    void removeFileLocallyWithErrorManagementAtPath(const std::filesystem::path& path);

    // Temporary folder services.
    void cleanTempFolder();
    // Empties the app temporary folder except the entry named exactly "BACKUP".
    void cleanTempFolderExceptBackupFiles();
    void cleanTemporaryNotEncryptedDirectory();
    void cleanPreview();
    // The app temporary folder joined with a relative path (a leading "/" is
    // part of the join, never an absolute path); the parent folder is made
    // when asked (not marked, errors ignored). Answers the path in any case.
    std::filesystem::path temporaryPathFileWithPath(const std::filesystem::path& relativePath,
                                                    bool withDirectoryCreation);

    // ---- Log file ----
    static std::filesystem::path pathForLog();
    // Appends everything written to the standard error stream to the log file;
    // answers NO when the file could not be opened (the stream is untouched).
    static bool redirectNSLogToDocumentsFromStart(bool fromStart);
    // Deletes the log file and starts a new one.
    static void clearLogs();
    // Keeps the last 20000 lines of the log file.
    static void emptyLogFileIfNecessary();

    // ---- Names, types and options ----
    // "IMG_<n>.jpg" / "VID_<n>.mov" with a counter kept in the standard defaults.
    static std::string automaticFileNameForImage();
    static std::string automaticFileNameForVideo();
    // The MIME type of the path's extension (case-insensitive); "application/octet-stream" when unknown.
    static std::string mimeTypeForFileAtPath(const std::filesystem::path& path);
    // The protection every encrypted document is written with: complete unless
    // the user default "NoHardwareEncryption" is set (read on every call).
    static platform::NSFileManager::Protection optionFile();
    static bool documentTypeIsCache(int type);
    // The fifteen types an item may have on disk, in the order walks use.
    static std::vector<int> possibleFileTypeForItem();
    // The constant name of a type; "FileTypeUnknown(<n>)" outside the table.
    static std::string fileTypeDescription(int type);
    // A name that came from item data (a title, a file name a peer wrote, an
    // identifier) reduced to one safe path component: "/" and NUL become "_",
    // "." and ".." become "_", an empty name becomes "_", and the result is cut
    // to at most 255 bytes on a character boundary.
    static std::string safePathComponent(const std::string& name);
    // The same name appended to `out` (what was there before is kept).
    static void appendSafePathComponent(std::string& out, std::string_view name);
    // Whether a name read from stored data names a file of its folder as it
    // stands: safePathComponent leaves it unchanged, and it holds no "\\" and
    // no "..".
    static bool isSafePathComponent(const std::string& name);

    // The text itself, then "1_<text>", "2_<text>" ... : one name per call,
    // unique within the process. The text is made a safe path component first.
    std::string availableNameWithText(const std::string& text, int index);
    // The file name under which an item's document is shown or exported: its
    // decrypted file name, or its decrypted title with "png" (or with the file
    // name's extension for "scan.jpg" and "image.jpg"), made unique.
    std::string fileNameForItem(const ITEM& item);

    // ---- Template previews (clear PNG files named by template identifier) ----
    // The template's stored preview at the main screen's scale; null when
    // there is none, it cannot be decoded, or the identifier is not one plain
    // file name (a name that could leave the preview folder is never read).
    std::shared_ptr<platform::UIImage> getPreviewForItem(const std::optional<std::string>& itemID);
    // Replaces the template's preview with the image as PNG, written
    // atomically and owner-only. NO, nothing written, for a missing identifier
    // or image, an identifier that is not one plain file name, a missing
    // preview folder (logged) or a failed write.
    bool createPreviewForItem(const std::optional<std::string>& itemID,
                              const std::shared_ptr<platform::UIImage>& image);

    // ---- Database save ----
    // On the main thread: saves the context when it has changes and answers
    // the result (YES when there was nothing to save). Elsewhere: logs, queues
    // the same save on the main queue and answers NO (not saved yet). A failed
    // save is reported to the user ("save DB") and the changes stay in the
    // context, so nothing entered is lost and the next save retries them. The
    // completion, when given, receives the outcome on the main thread.
    // The rule holds no state: it needs no instance.
    static bool saveDBInContext(const std::shared_ptr<platform::NSManagedObjectContext>& context,
                                std::function<void(bool)> completion = {});
    static bool isDBContextMainThreadOnly(const platform::NSManagedObjectContext& context);
    static void manageDBErrorInContext(const std::shared_ptr<platform::NSManagedObjectContext>& context,
                                       const platform::Error& error);

    // ---- Attribute encryption ----
    // The data keys the values are encrypted with.
    const DataKeyFactory& dataKeys() const { return *dataKeys_; }
    // The text's UTF-8 bytes encrypted with the device's data key; with no
    // device, the clear bytes. nullopt for an empty text or a device whose key
    // is not loaded.
    std::optional<platform::Bytes> encryptStringForDeviceRef(const std::optional<std::string>& text,
                                                             const std::optional<std::string>& deviceID) const;
    // The text back: nullopt for empty data, a missing key, a failed
    // decryption, or bytes that are not UTF-8.
    std::optional<std::string> decryptDataWithDeviceRef(const std::optional<platform::Bytes>& data,
                                                        const std::optional<std::string>& deviceID) const;
    // The same for stored bytes and device read where they are: the value is
    // not copied before it is decrypted.
    std::optional<std::string> decryptBytesWithDeviceRef(std::optional<std::span<const uint8_t>> data,
                                                         std::optional<std::string_view> deviceID) const;
    // The same into `text` (replaced; wiped and emptied on failure), for many
    // values decrypted through one buffer. False where the above answers nullopt.
    bool decryptBytesWithDeviceRef(std::span<const uint8_t> data, const std::string* deviceID,
                                   std::string& text) const;

    // ---- Encryption settings ----
    // The size from which new items stay unencrypted, in bytes: the user
    // default "SettingEncryptionSizeLimit" (MiB, number or decimal text) when
    // set, else no limit at all (files are encrypted streaming, so size costs
    // no memory). A value that is no non-negative number counts as unset.
    int64_t fileLimitValue() const;
    bool AES256EncryptionActiveForFileSize(int64_t size) const;
    static void persistAppPreferences() {}
    static void promptEncryptionError();

    // ---- Attribute lists ("ENCRYPTED_ONLY", "NOT_ENCRYPTED_ONLY", anything else: all) ----
    std::vector<std::string> getCategoryField(const std::string& mode) const;
    std::vector<std::string> getItemField(const std::string& mode) const;
    std::vector<std::string> getFIELD_VALUE_Field(const std::string& mode) const;

    // The category of the item's CAT_NAME in the item's context, or null.
    std::shared_ptr<CATEGORY> getCatForItem(const ITEM& item) const;
    // A copy of `model` (values and ciphertext as they are, a new identifier)
    // inserted into the target context, unsaved; the target store gets the key
    // record of the model's device so that it can read the copied values.
    std::shared_ptr<CATEGORY> createCategoryIntoDBContext(
        const std::shared_ptr<platform::NSManagedObjectContext>& context, ContextObject& fileContext,
        const CATEGORY& model);

    // ---- Image sizes of document types (points) ----
    static platform::CGSize expectedSizeForDocType(int type);
    static platform::CGSize expectedSizeiPadForDocType(int type);
    static platform::CGSize expectedSizeiPhone414ForDocType(int type);
    static platform::CGSize expectedSizeiPhone375ForDocType(int type);
    static platform::CGSize expectedSizeiPhone320ForDocType(int type);
    static platform::CGSize expectedSizeMacForDocType(int type);
    static double expectedRatioForDocType(int type);
    static double expectedCornerRadiusForDocType(int type);
    static double expectedBorderForDocType(int type);
    static double microRatio();
    // Whether the image's pixel size differs from `size` in points at the main
    // screen's scale (compared exactly); NO for the size (0, 0).
    static bool needResizeForSize(const platform::UIImage& image, platform::CGSize size);
    // The image fitted to the expected size of the type for this device: the
    // image itself when no resize is needed (or for a null image); the icon
    // cache (FileTypeItemIconCache) drawn aspect-fit on a clear canvas; every other type scaled to
    // exactly that size. Safe on any thread.
    static std::shared_ptr<platform::UIImage> resizeImageForDocumentType(
        const std::shared_ptr<platform::UIImage>& image, int type);

    // ---- Legacy flat layout of item documents ----
    // The legacy path of an item's document in the store; with no item, the
    // type's folder for the types whose file is named by the identifier alone.
    // Empty for a type without legacy path. The folder is made when asked.
    // A path of the store's own: it needs no keys.
    static std::optional<std::filesystem::path> DEPRECATED_getPathForItem(const std::optional<std::string>& itemID,
                                                                          int type, ContextObject& context,
                                                                          bool withDirectoryCreationIfMissing);
    bool DEPRECATED_removeFileForItem(const std::string& itemID, int type, ContextObject& context);
    // With keep: the file is moved to "<path>~keep" (an older kept file replaced).
    bool DEPRECATED_removeFileForItem(const std::string& itemID, int type, ContextObject& context,
                                      bool keepUntilNextGeneration);
    static std::filesystem::path keepPathFromPath(const std::filesystem::path& path);
    void DEPRECATED_removeAssociatedCacheForItem(const std::string& itemID, ContextObject& context,
                                                 bool keepUntilNextGeneration);
    bool DEPRECATED_removeAllAssociatedFileForItem(const std::string& itemID, ContextObject& context);
    std::optional<platform::Bytes> DEPRECATED_getDataForDocumentType(int type, const std::string& itemID,
                                                                     const std::optional<std::string>& deviceID,
                                                                     ContextObject& context);
    bool DEPRECATED_encryptFile(const std::filesystem::path& file, int type, const std::string& itemID,
                                const std::optional<std::string>& deviceID, ContextObject& context);
    static std::string itemIDFromPath(const std::filesystem::path& path);

    // For tests: forgets the names handed out.
    void resetNamesGiven();

private:
    const std::shared_ptr<DataKeyFactory> dataKeys_;
    platform::Mutex namesMutex_;
    std::map<std::string, std::string> nameGiven_ KESTRIN_GUARDED_BY(namesMutex_);  // name handed out -> text asked for
};

}  // namespace kestrin
