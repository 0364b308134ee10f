/*
 * Answers for a page of fetched records from batch queries made up front. start groups record
 * names and identities by record type and asks the store once per type; itemForRecord and
 * identityKnownAbsent then use each answer up as they give it. start must run before the page is
 * worked through, and it discards the answers of the page before.
 */
#include "sync/cloudkit/SyncPageLookups.h"

#include "platform/cloudkit/CKRecord.h"
#include "sync/cloudkit/CKRecord+Utils.h"
#include "sync/cloudkit/SyncEngineSyncStatus.h"
#include "sync/cloudkit/SyncManagedObject.h"
#include "sync/cloudkit/SyncManagedObjectFactory.h"
#include "sync/cloudkit/SyncRecordCheck.h"

namespace kestrin {

namespace {

// A type without a known key and an identity not of UUID form both give nothing, which keeps the
// record out of the absence lookup.
std::optional<std::string> identityOf(const platform::CKRecord& record) {
    const auto key = SyncManagedObjectFactory::syncManagedObjectKeyForClassName(record.recordType());
    return key ? SyncRecordCheck::uuidField(record, *key) : std::nullopt;
}

}  // namespace

void SyncPageLookups::start(const SyncEngineSyncStatus& states,
                            const std::vector<std::shared_ptr<platform::CKRecord>>& records) {
    clear();
    std::map<std::string, std::vector<std::string>> namesByType;
    std::map<std::string, std::vector<std::string>> identitiesByType;
    for (const auto& record : records) {
        if (!record) continue;
        namesByType[record->recordType()].push_back(Utils::recordUniqueID(*record));
        if (auto identity = identityOf(*record)) identitiesByType[record->recordType()].push_back(*identity);
    }
    for (const auto& [type, names] : namesByType) {
        auto found = states.fetchItemsForRecordNames(names, type);
        if (!found) continue;
        for (const auto& name : names) {
            auto item = found->find(name);
            // A stored nullopt means looked up and not found, so a new record costs no second
            // query. A name with no entry at all makes itemForRecord ask the store.
            items_.insert_or_assign(name, item == found->end() ? std::nullopt : std::optional(item->second));
        }
    }
    for (const auto& [type, identities] : identitiesByType) {
        auto present = states.factory().syncObjectsForSyncObjectIDs(identities, type);
        if (!present) continue;
        // Starts from the identities asked for and strikes out those found: A, B and C asked with
        // B present leaves A and C.
        std::set<std::string> absent(identities.begin(), identities.end());
        for (const auto& object : *present)
            if (auto identity = object ? object->objectUniqueID() : std::nullopt) absent.erase(*identity);
        absent_[type] = std::move(absent);
    }
}

std::optional<SyncStatusItem> SyncPageLookups::itemForRecord(const SyncEngineSyncStatus& states,
                                                             const platform::CKRecord& record) {
    const auto found = items_.find(Utils::recordUniqueID(record));
    if (found == items_.end()) return states.itemForRecord(record);
    return std::move(items_.extract(found).mapped());
}

bool SyncPageLookups::identityKnownAbsent(const platform::CKRecord& record) {
    const auto type = absent_.find(record.recordType());
    if (type == absent_.end()) return false;
    const auto identity = identityOf(record);
    // erase gives 1 the first time and 0 after that, so a second record with the same identity
    // gets false.
    return identity && type->second.erase(*identity) > 0;
}

void SyncPageLookups::recordDeleted(const std::string& recordName) { items_.erase(recordName); }

void SyncPageLookups::clear() {
    items_.clear();
    absent_.clear();
}

}  // namespace kestrin
