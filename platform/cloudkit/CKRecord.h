#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloudkit/CKRecordID.h"
#include "platform/cloudkit/CKRecordValue.h"
#include "platform/foundation/Date.h"

namespace platform {

// One record: a type, an identity, typed fields, and what the server keeps
// about it (change tag and server dates, absent until it has been saved).
// Records are held by shared_ptr and changed in place, as the caller edits
// a fetched copy before it saves it back.
class CKRecord {
public:
    CKRecord(std::string recordType, CKRecordID recordID)
        : recordType_(std::move(recordType)), recordID_(std::move(recordID)) {}

    const std::string& recordType() const { return recordType_; }
    const CKRecordID& recordID() const { return recordID_; }

    // The server's version of the record; a save naming an older tag is refused.
    const std::optional<std::string>& recordChangeTag() const { return recordChangeTag_; }
    const std::optional<Date>& creationDate() const { return creationDate_; }
    const std::optional<Date>& modificationDate() const { return modificationDate_; }
    // Set by the service when the record is saved or fetched.
    void setServerFields(std::string changeTag, Date creationDate, Date modificationDate);

    // The field of that name, or null when the record has none.
    const CKRecordValue* objectForKey(const std::string& key) const;
    // Sets the field; nullopt removes it.
    void setObjectForKey(const std::string& key, std::optional<CKRecordValue> value);
    void removeObjectForKey(const std::string& key) { setObjectForKey(key, std::nullopt); }
    // The names of the fields, in order.
    std::vector<std::string> allKeys() const;
    const std::map<std::string, CKRecordValue>& fields() const { return fields_; }

    // Lookup by key as the platform's key-value access does it: a field, or,
    // for the names of the record's own properties, that property: "recordID"
    // (as its record name), "recordType", "recordChangeTag", "creationDate",
    // "modificationDate". nullopt when neither holds a value.
    std::optional<CKRecordValue> valueForKey(const std::string& key) const;

    bool operator==(const CKRecord&) const = default;

private:
    std::string recordType_;
    CKRecordID recordID_;
    std::optional<std::string> recordChangeTag_;
    std::optional<Date> creationDate_;
    std::optional<Date> modificationDate_;
    std::map<std::string, CKRecordValue> fields_;
};

}  // namespace platform
