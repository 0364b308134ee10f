/*
 * Passes pictures to the store's file_structure functions for encoding, and for encryption in
 * dataWithCompresssion, which first sorts out the inputs that have no bytes.
 */
#include "media/UIImage+Crypto.h"

#include "store/NSURL+file_structure.h"

namespace Crypto {

std::optional<platform::Bytes> fileRepresentationOfImage(const std::shared_ptr<platform::UIImage>&,
                                                         const std::shared_ptr<platform::UIImage>& image,
                                                         int compression) {
    return kestrin::file_structure::fileRepresentationOfImage(image, compression);
}

std::optional<platform::Bytes> dataWithCompresssion(const std::shared_ptr<platform::UIImage>& receiver, int compression,
                                                    const std::optional<std::string>& deviceID,
                                                    const kestrin::DataKeyFactory& keys) {
    // No picture, or a kind that gives no bytes, leaves nothing to protect.
    const bool knownKind = compression == 0 || compression == 1 || compression == 3;
    // The empty buffer is a present value, unlike nullopt, so callers must tell the two apart.
    // Kind 2, for example, returns here before the device or its key is looked at.
    if (!receiver || !knownKind) return platform::Bytes();
    return kestrin::file_structure::encryptedFileRepresentationOfImage(receiver, compression, deviceID, keys);
}

}  // namespace Crypto
