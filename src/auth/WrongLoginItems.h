#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Date.h"
#include "auth/WrongLoginRecordList.h"
#include "platform/foundation/Value.h"

namespace kestrin {

// The break-in records: one per wrong main passcode typed while the report is
// on, with its date, the code and, when the front camera took one, a photo
// and its thumbnail. All files lie in "UserLog" of the private documents:
// "wrongloginFile.txt" (an XML property list: an array of dictionaries), the
// photo named by the record's UUID and its PNG thumbnail (UUID + "_thumb").
// Every file is written atomically, owner-only and excluded from device
// backup. A record file that cannot be read is moved aside (never
// overwritten) and the list starts empty; entries of the wrong types are
// skipped; a photo name is used only in UUID form, so a name read from the
// file never reaches outside the folder. Main thread.
class WrongLoginItems {
public:
    static constexpr const char* kFileName = "wrongloginFile.txt";
    static constexpr const char* kThumbnailSuffix = "_thumb";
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

    std::vector<platform::Value> items_;
};

}  // namespace kestrin
