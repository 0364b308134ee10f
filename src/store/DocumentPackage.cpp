#include "store/DocumentPackage.h"

#include <cerrno>
#include <system_error>
#include <vector>

#include "platform/foundation/UnicodeText.h"
#include "crypto/CryptoHelper.h"
#include "crypto/FileCipher.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/TextFolding.h"
#include "store/EncFileManagement.h"
#include "store/ZippingHelper.h"

namespace fs = std::filesystem;

namespace kestrin {

namespace {

// Removes a scratch file or folder on every way out of a call.
class ScratchPath {
public:
    explicit ScratchPath(fs::path path) : path_(std::move(path)) {}
    ~ScratchPath() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchPath(const ScratchPath&) = delete;
    ScratchPath& operator=(const ScratchPath&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string lastComponent(const fs::path& folder) {
    fs::path normal = folder.lexically_normal();
    if (normal.filename().empty()) normal = normal.parent_path();
    return normal.filename().string();
}

platform::Error posix(int code, const fs::path& path) { return platform::NSFileManager::posixError(code, path); }

}  // namespace

std::string DocumentPackage::archiveFolderName(const std::string& packageName) {
    std::string name = platform::TextFolding::fold(packageName, platform::TextFolding::Diacritics);
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
}

bool DocumentPackage::storePackageAtPath(const fs::path& package, const fs::path& destination,
                                         std::optional<std::span<const uint8_t>> key, platform::Error* error) {
    std::error_code ec;
    if (!fs::is_directory(package, ec)) return platform::fail(error, posix(ENOTDIR, package));
    // The clear archive lives with the other unencrypted temporary files,
    // which are emptied at start-up and when the vault locks, never in the
    // store tree that synchronisation reads.
    // An owner-only folder of its own keeps the clear archive from other users.
    const auto scratchRoot = EncFileManagement::dirTempNotEncryptedFile();
    if (!scratchRoot) return platform::fail(error, posix(EACCES, package));
    ScratchPath scratch(*scratchRoot / ("package-" + CryptoHelper::getUUID()));
    if (!platform::NSFileManager::createDirectoryAtPath(scratch.path(), error) ||
        !platform::NSFileManager::setProtection(scratch.path(), platform::NSFileManager::Protection::Complete, error))
        return false;
    const fs::path archive = scratch.path() / "package.zip";
    if (!ZippingHelper::zipFolderNamed(package, archiveFolderName(lastComponent(package)), archive, {}, error))
        return false;
    if (key) return FileCipher::encryptFileAtPath(archive, destination, *key, error);
    if (fs::exists(destination, ec)) return platform::NSFileManager::replaceItemAtPath(destination, archive, error);
    return platform::NSFileManager::moveItemAtPath(archive, destination, error);
}

bool DocumentPackage::unpackStoredPackageAtPath(const fs::path& stored, const fs::path& destination,
                                                std::optional<std::span<const uint8_t>> key, platform::Error* error) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(destination, ec))) return platform::fail(error, posix(EEXIST, destination));
    if (!fs::is_regular_file(stored, ec)) return platform::fail(error, posix(ENOENT, stored));
    // Everything is unpacked beside the destination and moved there in one
    // rename: a reader never sees half a package.
    ScratchPath staging(destination.parent_path() / (".unpack-" + CryptoHelper::getUUID()));
    if (!platform::NSFileManager::createDirectoryAtPath(staging.path(), error) ||
        !platform::NSFileManager::setProtection(staging.path(), platform::NSFileManager::Protection::Complete, error))
        return false;
    const fs::path archive = staging.path() / "package.zip";
    if (key) {
        if (!FileCipher::decryptFileAtPath(stored, archive, *key, error)) return false;
    } else if (!fs::copy_file(stored, archive, ec)) {
        return platform::fail(error, posix(ec.value(), stored));
    }
    const fs::path content = staging.path() / "content";
    if (!ZippingHelper::unzipFile(archive, content, {}, error)) return false;
    fs::remove(archive, ec);
    // The archive holds the package under its top folder; an archive written
    // elsewhere with its files at the top is the package itself.
    std::vector<fs::path> top;
    for (const auto& entry : fs::directory_iterator(content, ec)) top.push_back(entry.path());
    if (ec) return platform::fail(error, posix(ec.value(), content));
    const bool singleFolder = top.size() == 1 && fs::is_directory(fs::symlink_status(top.front(), ec));
    const fs::path package = singleFolder ? top.front() : content;
    // The copy stays readable by its owner only, as the other working copies.
    if (!platform::NSFileManager::setProtection(package, platform::NSFileManager::Protection::Complete, error))
        return false;
    return platform::NSFileManager::renameIntoPlace(package, destination, error);
}

}  // namespace kestrin
