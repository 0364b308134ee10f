/*
 * Recreates a source tree at a new place, entry by entry. After place has found the destination
 * free, placeEntry walks the source recursively, makes the folders and passes regular files to
 * linkOrCopyFile. The first error ends the walk, and place then removes the partial result.
 * Hard-linked files share their data with the source, so writing into one in place changes the
 * source too.
 */
#include "backup/StagingTree.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/foundation/NSFileManager.h"

namespace fs = std::filesystem;

namespace kestrin {

namespace {

bool fail(platform::Error* error, int code, const fs::path& path) {
    return platform::fail(error, platform::NSFileManager::posixError(code, path));
}

bool linkOrCopyFile(const fs::path& source, const fs::path& destination, platform::Error* error) {
    if (::link(source.c_str(), destination.c_str()) == 0) return true;
    const int linkError = errno;
    // These codes lead to a copy; others, such as ENOSPC, are reported at once.
    if (linkError != EXDEV && linkError != EPERM && linkError != EMLINK && linkError != ENOTSUP)
        return fail(error, linkError, destination);
    std::error_code ec;
    if (!fs::copy_file(source, destination, fs::copy_options::none, ec))
        return fail(error, ec ? ec.value() : EIO, destination);
    return true;
}

bool placeEntry(const fs::path& source, const fs::path& destination, platform::Error* error) {
    std::error_code ec;
    const auto status = fs::symlink_status(source, ec);
    if (ec) return fail(error, ec.value(), source);
    if (fs::is_symlink(status)) {
        // Kept as the link it is; the archive writer decides what it may store.
        fs::copy_symlink(source, destination, ec);
        return ec ? fail(error, ec.value(), destination) : true;
    }
    if (fs::is_regular_file(status)) return linkOrCopyFile(source, destination, error);
    if (!fs::is_directory(status)) return fail(error, EINVAL, source);
    // create_directory gives false without an error when the folder already exists; that becomes
    // EEXIST, so a tree is not merged into an existing folder.
    if (!fs::create_directory(destination, ec)) return fail(error, ec ? ec.value() : EEXIST, destination);
    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec))
        if (!placeEntry(it->path(), destination / it->path().filename(), error)) return false;
    return ec ? fail(error, ec.value(), source) : true;
}

}  // namespace

StagingTree::Result StagingTree::place(const fs::path& source, const fs::path& destination, platform::Error* error) {
    std::error_code ec;
    // The status is that of the entry itself, so even a dangling link counts as occupied.
    if (fs::exists(fs::symlink_status(destination, ec))) return Result::AlreadyThere;
    if (placeEntry(source, destination, error)) return Result::Placed;
    fs::remove_all(destination, ec);
    return Result::Failed;
}

}  // namespace kestrin
