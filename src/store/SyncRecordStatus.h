#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coredata/NSManagedObject.h"

namespace kestrin {

// CloudKit state of one record of a user store. Values live in the store; this class only names them.
class SyncRecordStatus : public platform::NSManagedObject {
public:
    static constexpr const char* kEntityName = "SyncRecordStatus";

    // identifier of the local record
    std::optional<std::string> ck_localID() const { return stringValue("ck_localID"); }
    void setck_localID(const std::optional<std::string>& value) { setStringValue("ck_localID", value); }
    // entity of the local record
    std::optional<std::string> ck_tableName() const { return stringValue("ck_tableName"); }
    void setck_tableName(const std::optional<std::string>& value) { setStringValue("ck_tableName", value); }
    // record name
    std::optional<std::string> ck_recordID() const { return stringValue("ck_recordID"); }
    void setck_recordID(const std::optional<std::string>& value) { setStringValue("ck_recordID", value); }
    // change tag
    std::optional<std::string> ck_recordChangeTag() const { return stringValue("ck_recordChangeTag"); }
    void setck_recordChangeTag(const std::optional<std::string>& value) { setStringValue("ck_recordChangeTag", value); }
    // last modifier
    std::optional<std::string> ck_modifiedBy() const { return stringValue("ck_modifiedBy"); }
    void setck_modifiedBy(const std::optional<std::string>& value) { setStringValue("ck_modifiedBy", value); }
    // record creation date
    std::optional<platform::Date> ck_creationDate() const { return dateValue("ck_creationDate"); }
    void setck_creationDate(std::optional<platform::Date> value) { setDateValue("ck_creationDate", value); }
    // record modification date
    std::optional<platform::Date> ck_modificationDate() const { return dateValue("ck_modificationDate"); }
    void setck_modificationDate(std::optional<platform::Date> value) { setDateValue("ck_modificationDate", value); }
    // change waiting: "dirtyCreation", "dirtyUpdate", "dirtyDeletion" or none
    std::optional<std::string> ck_syncStatus() const { return stringValue("ck_syncStatus"); }
    void setck_syncStatus(const std::optional<std::string>& value) { setStringValue("ck_syncStatus", value); }
    // change being sent: "inProgressCreation", "inProgressUpdate", "inProgressDeletion" or none
    std::optional<std::string> ck_syncProgress() const { return stringValue("ck_syncProgress"); }
    void setck_syncProgress(const std::optional<std::string>& value) { setStringValue("ck_syncProgress", value); }
    // not read
    std::optional<int64_t> ck_isDeleted() const { return integerValue("ck_isDeleted"); }
    void setck_isDeleted(std::optional<int64_t> value) { setIntegerValue("ck_isDeleted", value); }
    // time of the local change
    std::optional<platform::Date> localModificationDate() const { return dateValue("localModificationDate"); }
    void setlocalModificationDate(std::optional<platform::Date> value) { setDateValue("localModificationDate", value); }
    // the failure that the service will give again however often the change
    // is sent ("CKErrorDomain 27: ..."); the row is skipped until its object
    // changes again. None for a row that is not parked.
    std::optional<std::string> ck_parkedError() const { return stringValue("ck_parkedError"); }
    void setck_parkedError(const std::optional<std::string>& value) { setStringValue("ck_parkedError", value); }
    // Parked because the service refused the record as too big (its limit exceeded, 27).
    bool isParkedAsTooBig() const {
        const auto parked = ck_parkedError();
        return parked && parked->rfind("CKErrorDomain 27:", 0) == 0;
    }
};

}  // namespace kestrin
