#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Bytes.h"

namespace kestrin {
class DataKeyFactory;
}
namespace platform {
class UIImage;
}

// A picture's bytes for a file of the vault, encrypted for a device. The same
// writer as the item commit's. Safe on any thread.
namespace Crypto {

// The bytes of `image` for a compression kind: 0 PNG, 1 JPEG of quality 0.7,
// 3 JPEG of quality 0.5; nothing for another kind or no picture. (The first
// argument is the receiver, which the operation ignores.)
std::optional<platform::Bytes> fileRepresentationOfImage(const std::shared_ptr<platform::UIImage>& receiver,
                                                         const std::shared_ptr<platform::UIImage>& image,
                                                         int compression);
// The receiver's bytes for the compression kind, encrypted with the data key
// of the device (no device: left clear). An empty buffer for no picture or a
// kind that gives no bytes; nothing when the picture cannot be encoded or the
// device's key is not loaded, so that plain bytes are never taken for
// encrypted ones. The device's key is the one `keys` holds.
std::optional<platform::Bytes> dataWithCompresssion(const std::shared_ptr<platform::UIImage>& receiver, int compression,
                                                    const std::optional<std::string>& deviceID,
                                                    const kestrin::DataKeyFactory& keys);

}  // namespace Crypto
