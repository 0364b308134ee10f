// A store's sync status file as another process or a damaged disk may leave
// it: read back, kept aside when it does not parse, and its entries taken
// only when they are texts mapped to dates. Never a crash; a file that
// parses is never moved, one that does not never stays in place.
#include <cstdlib>
#include <filesystem>

#include "FuzzInput.h"
#include "platform/foundation/PropertyList.h"
#include "sync/icloud-dropbox/ICloudSyncStatusFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kestrin;
    namespace fs = std::filesystem;
    const fs::path folder = fuzz::scratchFolder();
    const fs::path path = folder / "lastSyncStatus";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    if (!fuzz::writeInput(path, data, size)) return 0;
    const ICloudSyncStatusFile file(path);
    const bool parses = file.lastSyncStatus().has_value();
    const auto status = file.load();
    if (parses != fs::exists(path)) std::abort();
    if (!parses && !status.empty()) std::abort();
    if (auto value = platform::PropertyList::read(fuzz::bytesOf(data, size)))
        (void)ICloudSyncStatusFile::statusFromValue(*value);
    return 0;
}
