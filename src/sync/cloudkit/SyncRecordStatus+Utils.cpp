/*
 * Translates between the state texts stored in a record state and the numbers the engine works
 * with, and copies a server record's information into the state. Both directions use the same two
 * tables, where a text's index plus one is its number and 0 stands for no text. Reading is lenient
 * and turns unknown texts into 0, while writing ignores numbers without a text.
 */
#include "sync/cloudkit/SyncRecordStatus+Utils.h"

#include <array>

#include "platform/cloudkit/CKRecord.h"
#include "store/SyncRecordStatus.h"
#include "sync/cloudkit/CKRecord+Utils.h"
#include "sync/cloudkit/NSManagedObject+Sync.h"

namespace kestrin::Utils {

namespace {

// The texts of the values 1, 2 and 3.
constexpr std::array<const char*, 3> kDirtyTexts = {kDirtyUpdate, kDirtyCreation, kDirtyDeletion};
// The order is the numbering, so moving an entry changes what stored rows mean. Creation comes
// first here, unlike in the dirty table.
constexpr std::array<const char*, 3> kProgressTexts = {kInProgressCreation, kInProgressUpdate, kInProgressDeletion};

int64_t numberOf(const std::optional<std::string>& text, const std::array<const char*, 3>& texts) {
    if (!text) return 0;
    // "dirtyDeletion" stands at index 2 of its table and so reads as 3.
    for (size_t i = 0; i < texts.size(); ++i)
        if (*text == texts[i]) return static_cast<int64_t>(i) + 1;
    return 0;
}

// Nothing for 0, the text for 1 to 3; false for any other number.
bool textOf(int64_t value, const std::array<const char*, 3>& texts, std::optional<std::string>& text) {
    // Leaves before text is touched; the setters then store nothing, so a value of 4 keeps the old
    // state.
    if (value < 0 || value > 3) return false;
    text = value == 0 ? std::nullopt : std::optional<std::string>(texts[static_cast<size_t>(value) - 1]);
    return true;
}

// Declared without a body: only the two specialisations below can be used, and another type fails
// to link.
template <class T>
std::optional<T> typed(const std::optional<platform::Value>& value);
template <>
std::optional<std::string> typed(const std::optional<platform::Value>& value) {
    // A missing value and one of another type both give nothing.
    if (value && value->string()) return *value->string();
    return std::nullopt;
}
template <>
std::optional<platform::Date> typed(const std::optional<platform::Value>& value) {
    if (value && value->date()) return *value->date();
    return std::nullopt;
}

}  // namespace

int64_t syncDirtyValue(const SyncRecordStatus& status) { return numberOf(status.ck_syncStatus(), kDirtyTexts); }

void setDirtyValue(SyncRecordStatus& status, int64_t value) {
    std::optional<std::string> text;
    if (textOf(value, kDirtyTexts, text)) status.setck_syncStatus(text);
}

int64_t syncInProgressValue(const SyncRecordStatus& status) {
    return numberOf(status.ck_syncProgress(), kProgressTexts);
}

void setSyncInProgressValue(SyncRecordStatus& status, int64_t value) {
    std::optional<std::string> text;
    if (textOf(value, kProgressTexts, text)) status.setck_syncProgress(text);
}

bool isSyncInProgress(const SyncRecordStatus& status) { return syncInProgressValue(status) != 0; }

// A date or change tag the record lacks clears the stored one, so the row never mixes two versions
// of a record. The dirty and progress values are left alone: a change marked during the call stays
// owed.
void updateValuesFromRecord(SyncRecordStatus& status, const platform::CKRecord& record) {
    status.setck_recordID(recordUniqueID(record));
    status.setck_modificationDate(typed<platform::Date>(valueInRecord(status, record, "ck_modificationDate")));
    status.setck_creationDate(typed<platform::Date>(valueInRecord(status, record, "ck_creationDate")));
    status.setck_recordChangeTag(typed<std::string>(valueInRecord(status, record, "ck_recordChangeTag")));
    status.setck_tableName(record.recordType());
    status.setlocalModificationDate(platform::Date::now());
}

std::optional<platform::Value> valueInRecord(const SyncRecordStatus& status, const platform::CKRecord& record,
                                             const std::string& attributeName) {
    return Sync::valueInRecord(status, record, attributeName);
}

}  // namespace kestrin::Utils
