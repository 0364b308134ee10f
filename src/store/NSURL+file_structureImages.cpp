// NSURL(file_structure): pictures written and read encrypted for a device.
#include "crypto/DataKeyFactory.h"
#include "crypto/NSData+Encryption.h"
#include "crypto/NSMutableData+Crypto.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSFileCoordinator.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "store/NSURL+file_structure.h"

namespace kestrin::file_structure {

namespace fs = std::filesystem;

namespace {

// Pairs an encoding with its quality. fileRepresentationOfImage reads the quality on the JPEG path
// alone; for PNG the 0.0 is only passed along by imageWithFileRepresentation.
struct FileEncoding {
    platform::UIImageEncoding encoding;
    double quality;
};

// The encoding of a compression kind: 0 PNG, 1 JPEG 0.7, 3 JPEG 0.5.
std::optional<FileEncoding> fileEncodingFor(int compression) {
    switch (compression) {
        case 0: return FileEncoding{platform::UIImageEncoding::PNG, 0.0};
        case 1: return FileEncoding{platform::UIImageEncoding::JPEG, 0.7};
        case 3: return FileEncoding{platform::UIImageEncoding::JPEG, 0.5};
        // Kind 2 and any number not listed have no encoding, so the callers produce nothing
        // instead of falling back to some format.
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<platform::Bytes> fileRepresentationOfImage(const std::shared_ptr<platform::UIImage>& image,
                                                         int compression) {
    const auto file = fileEncodingFor(compression);
    // A null image and an unknown kind both end here, which is what makes the dereferences of
    // `file` below valid.
    if (!image || !file) return std::nullopt;
    if (file->encoding == platform::UIImageEncoding::PNG) return platform::UIImagePNGRepresentation(image);
    return platform::UIImageJPEGRepresentation(image, file->quality);
}

std::shared_ptr<platform::UIImage> imageWithFileRepresentation(const std::shared_ptr<platform::UIImage>& image,
                                                               int compression) {
    auto data = fileRepresentationOfImage(image, compression);
    if (!data) return nullptr;
    // No second check is needed: bytes came back, and that happens only when fileEncodingFor knew
    // the kind.
    const auto file = fileEncodingFor(compression);
    // The bytes already encoded are moved into the new image, so `data` must not be used after
    // this call.
    return platform::UIImage::imageWithPreparedEncoding(image, file->encoding, file->quality, std::move(*data));
}

std::optional<platform::Bytes> encryptedFileRepresentationOfImage(const std::shared_ptr<platform::UIImage>& image,
                                                                  int compression, const DeviceID& deviceID,
                                                                  const DataKeyFactory& keys) {
    auto data = fileRepresentationOfImage(image, compression);
    if (!data) return std::nullopt;
    // The same buffer goes in clear and is what the function returns, so on failure it may still
    // hold the clear picture and is wiped before it is dropped.
    if (!Crypto::encrypWithDeviceIDIfNecessary(*data, deviceID, keys)) {
        Encryption::wipeMemory(*data);
        return std::nullopt;
    }
    return data;
}

std::shared_ptr<platform::UIImage> saveImage(const fs::path& url, const std::shared_ptr<platform::UIImage>& image,
                                             int compression, const DeviceID& deviceID, const DataKeyFactory& keys) {
    // Encoding comes before any work on disk, so a null image or an unknown kind leaves no new
    // folder behind.
    auto data = fileRepresentationOfImage(image, compression);
    if (!data) return nullptr;
    if (!fs::exists(url.parent_path())) createDirIfNecessary(url.parent_path());
    const bool written = encryptAndWrite(url, *data, deviceID, keys);
    // Clear picture bytes are not left in memory when the key was missing.
    if (!written) Encryption::wipeMemory(*data);
    // Success hands back the caller's own object, not a picture decoded from the file, so JPEG
    // loss does not show in it; null means that nothing usable was written.
    return written ? image : nullptr;
}

namespace {

// The buffer is the caller's own and is zeroed here whether or not decoding gave an image, so the
// caller must not read it afterwards. Decoding has to come before the wipe.
std::shared_ptr<platform::UIImage> imageFromClearBytes(platform::Bytes& bytes) {
    auto image = platform::UIImage::imageWithData(bytes, platform::DeviceProfile::current().scale);
    Encryption::wipeMemory(bytes);
    return image;
}

}  // namespace

std::shared_ptr<platform::UIImage> imageEncryptedWithDeviceID(const fs::path& url, const DeviceID& deviceID,
                                                              const DataKeyFactory& keys) {
    // Null covers both bytes that could not be obtained and bytes that are no picture; the caller
    // cannot tell the two apart.
    auto bytes = unecryptedDataWithDeviceID(url, deviceID, keys);
    if (!bytes) return nullptr;
    return imageFromClearBytes(*bytes);
}

std::shared_ptr<platform::UIImage> coordonateImageEncryptedWithDeviceID(const fs::path& url, const DeviceID& deviceID,
                                                                        const DataKeyFactory& keys, bool) {
    std::shared_ptr<platform::UIImage> image;
    platform::Error error;
    // The block must read the `path` it is handed, which the coordinator may choose differently
    // from `url`. It runs before the call returns, so capturing the locals by reference holds.
    const bool coordinated = platform::NSFileCoordinator::coordinateReadingItemAtURL(
        url, [&](const fs::path& path) { image = imageEncryptedWithDeviceID(path, deviceID, keys); }, &error);
    // Only a failed coordination is logged. A read that was coordinated but gave no picture
    // returns null without a message from here.
    if (!coordinated)
        DDLogError("Coordinate image encrypted with device ID at url: {}, error: {}", url.string(),
                   error.localizedDescription());
    return image;
}

}  // namespace kestrin::file_structure
