/*
 * Turns away an arriving file that is over its bound, keeping its content aside and reporting it.
 * The file already kept under the same store file, date and source is the memory of an earlier
 * refusal.
 */
#include "sync/icloud-dropbox/OversizeArrival.h"

#include "platform/foundation/NSFileManager.h"
#include "store/ErrorManagement.h"
#include "store/OutsideFileBound.h"

namespace kestrin {

bool OversizeArrival::refuse(const std::filesystem::path& storeFile, uint64_t size, const platform::Date& date,
                             const std::string& source, const ConflictsFolder::Fetch& fetch) const {
    auto refused = OutsideFileBound::refusal(storeFile, size);
    if (!refused) return false;
    if (platform::NSFileManager::fileExistsAtPath(conflicts_.refusedVersionPath(storeFile, date, source)))
        return true;
    const auto kept = conflicts_.keepRefusedVersion(storeFile, date, source, fetch);
    const std::string where = kept ? " and kept aside as " + kept->string() : ", and could not be kept aside";
    ErrorManagement::silentCriticalError(
        platform::Error::withDescription(refused->domain, refused->code, refused->localizedDescription() + where),
        kErrorContext);
    // Still refused when keeping failed; the report then says so.
    return true;
}

}  // namespace kestrin
