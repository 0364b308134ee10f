// The device identifier file kept beside the key files: an identifier and a
// passcode type read from any bytes, and what is read is written back the same.
#include <cstdlib>

#include "FuzzInput.h"
#include "crypto/DeviceIdentifierCopy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto copy = kestrin::DeviceIdentifierCopy::parse(kestrin::fuzz::bytesOf(data, size));
    if (!copy) return 0;
    const auto again = kestrin::DeviceIdentifierCopy::parse(copy->format());
    if (!again || again->deviceID != copy->deviceID || again->passwordType != copy->passwordType) std::abort();
    return 0;
}
