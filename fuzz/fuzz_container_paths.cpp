// Container paths as the cloud container's metadata query reports them (any
// text a peer's file names make): mapped into a store and back, and
// classified. Never a crash, and a mapped path always lies under its root.
#include <cstdlib>
#include <filesystem>

#include "FuzzInput.h"
#include "sync/icloud-dropbox/NSURL+iCloudPaths.h"

namespace {

bool isUnder(const std::filesystem::path& path, const std::filesystem::path& root) {
    const auto relative = path.lexically_normal().lexically_relative(root);
    return !relative.empty() && *relative.begin() != ".." && !relative.is_absolute();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kestrin;
    const std::filesystem::path path(fuzz::textOf(data, size));
    // Roots that do not exist: the mappings read nothing on disk but links.
    const std::filesystem::path store = "/nonexistent-kestrin-store/FileContextiCloudAB12";
    const std::filesystem::path container = "/nonexistent-kestrin-cloud/container";
    if (auto local = iCloudPaths::urlIntoContext(path, store); local && !isUnder(*local, store)) std::abort();
    if (auto remote = iCloudPaths::urlIntoIcloud(path, container); remote && !isUnder(*remote, container))
        std::abort();
    (void)iCloudPaths::categoryIDAndFile(path);
    (void)iCloudPaths::fileType(path);
    (void)iCloudPaths::contextKeyID(path);
    (void)iCloudPaths::itemIDForURL(path);
    return 0;
}
