// Zip unpacking (document packages): any archive is unpacked or refused, and
// nothing lands outside the destination.
#include <cstdlib>
#include <filesystem>

#include "FuzzInput.h"
#include "platform/foundation/Error.h"
#include "store/ZippingHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    const auto folder = kestrin::fuzz::scratchFolder();
    const auto archive = folder / "input.zip";
    const auto destination = folder / "out" / "inner";
    if (!kestrin::fuzz::writeInput(archive, data, size)) return 0;
    kestrin::ZippingHelper::UnzipLimits limits;
    // Small bounds keep each run short; the checks are the same.
    limits.maxEntries = 1000;
    limits.maxTotalBytes = 8u << 20;
    platform::Error error;
    (void)kestrin::ZippingHelper::unzipFileWithLimits(archive, destination, limits, nullptr, &error);
    // Only the destination may have been written into.
    for (const auto& entry : fs::directory_iterator(folder)) {
        const auto name = entry.path().filename();
        if (name != "input.zip" && name != "out") std::abort();
    }
    if (fs::exists(folder / "out")) {
        for (const auto& entry : fs::directory_iterator(folder / "out"))
            if (entry.path().filename() != "inner") std::abort();
    }
    fs::remove_all(folder / "out");
    fs::remove(archive);
    return 0;
}
