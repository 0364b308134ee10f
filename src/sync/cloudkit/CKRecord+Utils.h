#pragma once

#include <string>

namespace platform {
class CKRecord;
}

// Small reads of a record shared by the sync objects and the record states.
namespace kestrin::Utils {

// The record's name: what the record store knows it by.
std::string recordUniqueID(const platform::CKRecord& record);

}  // namespace kestrin::Utils
