// A property-list file of the explored folder as the file explorer's detail
// reads it (any bytes a file holds): its rows and the text descriptions of
// their values. Never a crash, never an unbounded nesting.
#include "FuzzInput.h"
#include "sync/icloud-dropbox/PropertyListRows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kestrin;
    if (auto rows = PropertyListRows::rowsOfBytes(fuzz::bytesOf(data, size))) {
        size_t total = 0;
        for (const auto& row : *rows) total += row.title.size() + row.description.size();
        (void)total;
    }
    return 0;
}
