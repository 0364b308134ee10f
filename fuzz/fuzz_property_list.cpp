// Property lists, XML and binary (user defaults, key files, bundle information):
// a read never crashes, and what it reads is written in both formats and read
// again without a crash.
#include "FuzzInput.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using platform::PropertyList;
    platform::Error error;
    const auto value = PropertyList::read(kestrin::fuzz::bytesOf(data, size), &error);
    if (!value) return 0;
    for (const auto format : {PropertyList::Format::XML, PropertyList::Format::Binary})
        (void)PropertyList::read(PropertyList::write(*value, format));
    return 0;
}
