#include "platform/cloudkit/CKRecord.h"

namespace platform {

void CKRecord::setServerFields(std::string changeTag, Date creationDate, Date modificationDate) {
    recordChangeTag_ = std::move(changeTag);
    creationDate_ = creationDate;
    modificationDate_ = modificationDate;
}

const CKRecordValue* CKRecord::objectForKey(const std::string& key) const {
    const auto it = fields_.find(key);
    return it == fields_.end() ? nullptr : &it->second;
}

void CKRecord::setObjectForKey(const std::string& key, std::optional<CKRecordValue> value) {
    if (value) {
        fields_.insert_or_assign(key, std::move(*value));
    } else {
        fields_.erase(key);
    }
}

std::vector<std::string> CKRecord::allKeys() const {
    std::vector<std::string> keys;
    keys.reserve(fields_.size());
    for (const auto& [key, value] : fields_) keys.push_back(key);
    return keys;
}

std::optional<CKRecordValue> CKRecord::valueForKey(const std::string& key) const {
    if (const auto* field = objectForKey(key)) return *field;
    if (key == "recordID") return CKRecordValue(recordID_.recordName());
    if (key == "recordType") return CKRecordValue(recordType_);
    if (key == "recordChangeTag" && recordChangeTag_) return CKRecordValue(*recordChangeTag_);
    if (key == "creationDate" && creationDate_) return CKRecordValue(*creationDate_);
    if (key == "modificationDate" && modificationDate_) return CKRecordValue(*modificationDate_);
    return std::nullopt;
}

}  // namespace platform
