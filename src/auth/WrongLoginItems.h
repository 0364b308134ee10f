#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include "crypto/SecureBytes.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Date.h"
#include "auth/WrongLoginRecordList.h"
#include "platform/foundation/Value.h"

namespace kestrin {

// The break-in records: one per wrong main passcode typed while the report is
// on, with its date, the code and, when the front camera took one, a photo
// and its thumbnail. All files lie in "UserLog" of the private documents:
// "wrongloginFile.txt" (an XML property list: an array of dictionaries), the
// photo named by the record's UUID and its PNG thumbnail (UUID + "_thumb").
//
// Nothing of a record is readable on disk while the vault is locked: the list,
// the photos and the thumbnails are sealed (SealedBox) to the break-in key
// (BreakInKeyFile), whose private half opens only with the vault's data key.
// A record added while locked is sealed to the public half in a file of its
// own ("<UUID>_record") and joins the list at the next unlock; the first
// unlock also seals the files of an earlier installation that were written in
// the clear. Until the vault was first unlocked there is no key yet, and the
// records are kept in the clear as before, to be sealed then. The shared list
// opens by itself when the main vault unlocks and forgets the records and the
// key when it locks.
//
// Every file is written atomically, owner-only and excluded from device
// backup. A record file that cannot be read or opened is moved aside (never
// overwritten) and reported in the log; entries of the wrong types are
// skipped; a photo name is used only in UUID form, so a name read from the
// file never reaches outside the folder. Main thread.
class WrongLoginItems {
public:
    static constexpr const char* kFileName = "wrongloginFile.txt";
    static constexpr const char* kThumbnailSuffix = "_thumb";
    // A record added while locked, until the next unlock puts it in the list.
    static constexpr const char* kPendingSuffix = "_record";
    // Photos and thumbnails are read only up to this size.
    static constexpr std::size_t kMaxPhotoBytes = 32u << 20;
    static constexpr const char* kDateKey = WrongLoginRecordList::kDateKey;
    static constexpr const char* kPasswordKey = WrongLoginRecordList::kPasswordKey;
    static constexpr const char* kUUIDKey = WrongLoginRecordList::kUUIDKey;
    static constexpr const char* kPhotoKey = WrongLoginRecordList::kPhotoKey;
    // The record file is read only up to this size.
    static constexpr std::size_t kMaxFileBytes = WrongLoginRecordList::kMaxFileBytes;

    // The shared list, read from the record file on first use.
    static std::shared_ptr<WrongLoginItems> sharedInstance();
    // Drops the shared list, so the next use reads the file again (tests, relaunch).
    static void resetSharedInstance();

    // Adds one record (code, date and photo may each be missing; nothing
    // happens when all three are) and saves. Answers whether the list was saved.
    bool addWrongLoginWithPassword(const std::optional<std::string>& password, const std::optional<platform::Date>& date,
                                   const std::optional<platform::Bytes>& spyImageData);
    // Removes one record (by equality) with its photo files, and saves.
    bool deleteItem(const platform::Value& item);
    // Removes every record and every file of the folder, then saves an empty list.
    bool deleteAllItems();
    // Writes the list; the previous file stays when the write fails.
    bool saveAsFile();

    // Opens the records with the vault's data key: the break-in key is opened
    // (or made), the list read, the records added while locked joined to it and
    // the files of the clear form sealed. Answers whether the records are open;
    // a key that cannot be opened or made leaves everything as it was.
    bool openWithDataKey(std::span<const uint8_t> dataKey);
    // Forgets the private key (wiped) and the records in memory.
    void close();
    bool isOpen() const { return privateKey_.has_value(); }

    // The photo and the thumbnail of a record, opened; nothing when it has
    // none, when the records are not open, or when the file cannot be read (a
    // damaged sealed file is then moved aside and reported).
    std::optional<platform::Bytes> photoDataForItem(const platform::Value& item);
    std::optional<platform::Bytes> thumbnailDataForItem(const platform::Value& item);

    // While locked: the records added since the last lock; once open: all.
    std::size_t count() const { return items_.size(); }
    // The records, oldest first.
    const std::vector<platform::Value>& arrayofWrongLogins() const { return items_; }

    // The photo and thumbnail files of a record; nothing when it names none
    // (or names one not in UUID form).
    static std::optional<std::filesystem::path> photoPathForItem(const platform::Value& item);
    static std::optional<std::filesystem::path> thumbnailPathForItem(const platform::Value& item);
    // The date with the current locale, long date and medium time.
    static std::string formatedDateStringForItem(const platform::Value& item);
    // "Code : " (localised) followed by the code, or by nothing.
    static std::string formatedCodeStringForItem(const platform::Value& item);
    // Whether a text has the form of a UUID (8-4-4-4-12 hexadecimal digits).
    static bool isUUIDForm(const std::string& text);

private:
    static std::optional<std::filesystem::path> folder();
    static std::optional<std::filesystem::path> recordFile();
    void load();
    // Follows the vault's login: open after a main unlock, closed when locked.
    void followLogin();
    void loginChanged();
    // The public key the records are sealed to: the open key's, else the key file's.
    std::optional<platform::Bytes> sealingKey() const;
    std::optional<platform::Bytes> readOpened(const std::filesystem::path& path, std::string_view role,
                                              std::size_t maxBytes);
    // The plain bytes of a record file already read (`bytes`, none when it
    // could not be); a sealed file that does not open is kept aside.
    std::optional<platform::Bytes> opened(const std::filesystem::path& path, std::optional<platform::Bytes> bytes,
                                          std::string_view role);
    bool writeRecordFile(const std::filesystem::path& path, const platform::Bytes& plain, std::string_view role,
                         const std::optional<platform::Bytes>& publicKey);
    void joinPendingRecords(const std::filesystem::path& dir, std::vector<std::filesystem::path>& joined);
    void sealClearPhotos(const std::filesystem::path& dir, const platform::Bytes& publicKey);

    std::vector<platform::Value> items_;
    std::optional<SecureBytes> privateKey_;
    std::shared_ptr<platform::NotificationObserver> loginObserver_;
};

}  // namespace kestrin
