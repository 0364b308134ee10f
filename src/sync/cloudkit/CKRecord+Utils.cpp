/*
 * Reads the name out of the record's ID, with no state kept.
 */
#include "sync/cloudkit/CKRecord+Utils.h"

#include "platform/cloudkit/CKRecord.h"

namespace kestrin::Utils {

std::string recordUniqueID(const platform::CKRecord& record) { return record.recordID().recordName(); }

}  // namespace kestrin::Utils
