// The break-in record file: a read never crashes, keeps only records of the
// right form, never answers a photo name outside the UUID form, and what it
// keeps is written and read back to the same records.
#include <cstdlib>

#include "FuzzInput.h"
#include "auth/WrongLoginRecordList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using kestrin::WrongLoginRecordList;
    const auto parsed = WrongLoginRecordList::parse(kestrin::fuzz::bytesOf(data, size));
    if (!parsed) return 0;
    for (const auto& record : parsed->records) {
        if (auto name = WrongLoginRecordList::photoName(record); name && !WrongLoginRecordList::isUUIDForm(*name))
            std::abort();
    }
    const auto again = WrongLoginRecordList::parse(WrongLoginRecordList::serialize(parsed->records));
    if (!again || again->records != parsed->records) std::abort();
    return 0;
}
