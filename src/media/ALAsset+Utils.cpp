/*
 * Exports through a sibling work file that is renamed over the target as the last step.
 */
#include "media/ALAsset+Utils.h"

#include <cerrno>
#include <system_error>

#include "platform/foundation/NSFileManager.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PhotoLibrary.h"

namespace kestrin::Utils {

namespace fs = std::filesystem;

bool exportDataToURL(const platform::PHAsset& asset, const fs::path& url, platform::Error* error, std::size_t* reads) {
    if (reads) *reads = 0;
    if (url.filename().empty())
        return platform::fail(error, platform::NSFileManager::posixError(EISDIR, url));
    // A target of /a/clip.mov gets /a/.clip.mov.copying; sharing the directory lets a plain rename
    // finish the job.
    const fs::path work = url.parent_path() / ("." + url.filename().string() + ".copying");
    std::error_code ec;
    fs::remove(work, ec);
    if (!platform::PhotoLibrary::copyInChunks(asset.file(), work, error, reads)) return false;
    fs::rename(work, url, ec);
    if (!ec) return true;
    // Saved first, since the remove below reuses ec and would overwrite the rename's error.
    const int code = ec.value();
    fs::remove(work, ec);
    return platform::fail(error, platform::NSFileManager::posixError(code, url));
}

}  // namespace kestrin::Utils
