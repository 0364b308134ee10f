// Property lists, XML and binary (user defaults, key files, bundle information):
// a read never crashes, a document that the app's own XML reader takes reads
// to the value the library reads, and what it reads is written in both formats
// and read again without a crash.
#include <cstdlib>
#include <string_view>

#include "FuzzInput.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/XMLPropertyListReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using platform::PropertyList;
    const auto bytes = kestrin::fuzz::bytesOf(data, size);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (const auto own = platform::XMLPropertyListReader::read(text, PropertyList::ReadLimits{}.maxDepth))
        if (own != PropertyList::readWithLibrary(bytes, {})) std::abort();
    platform::Error error;
    const auto value = PropertyList::read(bytes, &error);
    if (!value) return 0;
    for (const auto format : {PropertyList::Format::XML, PropertyList::Format::Binary})
        (void)PropertyList::read(PropertyList::write(*value, format));
    return 0;
}
