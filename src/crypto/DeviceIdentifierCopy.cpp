#include "crypto/DeviceIdentifierCopy.h"

#include "crypto/DeviceIdentifier.h"

namespace kestrin {
namespace {

// A type is a screen identifier: one line of visible text. One this version
// does not know is kept as it is (the login screens open it as a long password).
bool isTypeText(const std::string& type) {
    if (type.empty()) return false;
    for (unsigned char c : type)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace

std::optional<DeviceIdentifierCopy> DeviceIdentifierCopy::parse(const platform::Bytes& bytes) {
    if (bytes.size() > kReadLimit) return std::nullopt;
    const std::string text(bytes.begin(), bytes.end());
    const auto firstEnd = text.find('\n');
    DeviceIdentifierCopy copy;
    copy.deviceID = text.substr(0, firstEnd);
    if (!DeviceIdentifier::isWellFormed(copy.deviceID)) return std::nullopt;
    if (firstEnd == std::string::npos) return copy;
    const auto secondEnd = text.find('\n', firstEnd + 1);
    const std::string type = text.substr(firstEnd + 1, secondEnd == std::string::npos ? secondEnd : secondEnd - firstEnd - 1);
    if (isTypeText(type)) copy.passwordType = type;
    return copy;
}

bool DeviceIdentifierCopy::readsBack() const {
    if (!DeviceIdentifier::isWellFormed(deviceID)) return false;
    if (!passwordType) return true;
    return isTypeText(*passwordType) && deviceID.size() + 1 + passwordType->size() <= kReadLimit;
}

platform::Bytes DeviceIdentifierCopy::format() const {
    // Without a type, the form of earlier versions: the identifier alone.
    std::string text = deviceID;
    if (passwordType) text += "\n" + *passwordType;
    return platform::Bytes(text.begin(), text.end());
}

}  // namespace kestrin
