// The simulated radio's settings file: a parse never crashes, and what it
// accepts stays within its bounds.
#include <cstdlib>

#include "FuzzInput.h"
#include "platform/bluetooth/BluetoothAirFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using platform::BluetoothAirFile;
    platform::Error error;
    const auto file = BluetoothAirFile::parse(kestrin::fuzz::bytesOf(data, size), &error);
    if (!file) return 0;
    if (file->advertisers.size() > BluetoothAirFile::kMaxAdvertisers) std::abort();
    for (const auto& advertiser : file->advertisers) {
        if (advertiser.interval < 0.1 || advertiser.manufacturerData.size() > BluetoothAirFile::kMaxDataBytes) std::abort();
    }
    return 0;
}
