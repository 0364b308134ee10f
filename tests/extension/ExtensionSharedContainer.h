#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Value.h"

namespace kestrin::test {

// A shared container written the way the app writes it: the shared defaults
// (passcode type, device identifier) and the file "data", whose keys are
// encrypted with the master key derived from a passcode and whose web logins
// are encrypted with the device's data key.
class ExtensionSharedContainer {
public:
    static constexpr const char* kDeviceID = "0B1C2D3E-4F50-4A6B-8C7D-9E0F1A2B3C4D";
    static constexpr const char* kDataKey = "q7Lm2vZx9Rt4Kp8WcNe6Yb3Hd5Js1Ab0";

    ExtensionSharedContainer(std::string passcode, std::string passcodeType);

    // A web login; absent values are left out of its record.
    void addLogin(const std::string& identifier, const std::optional<std::string>& title,
                  const std::optional<std::string>& login, const std::optional<std::string>& password,
                  const std::optional<std::string>& url, const std::optional<std::string>& loginName = std::nullopt,
                  const std::optional<std::string>& passwordName = std::nullopt);
    // Sets a value of a web login's record as it is (damaged values).
    void setRawValue(const std::string& identifier, const std::string& field, platform::Value value) {
        items_[identifier].set(field, std::move(value));
    }
    // Sets an entry of "keys" as it is (damaged keys).
    void setRawKey(const std::string& deviceID, platform::Bytes encrypted) { rawKeys_[deviceID] = std::move(encrypted); }
    platform::Bytes encryptWithMasterKey(const std::string& clear) const;
    platform::Bytes encryptWithDataKey(const std::string& clear) const;

    // Writes the shared defaults and "data".
    void write() const;

private:
    std::string passcode_;
    std::string passcodeType_;
    std::map<std::string, platform::Bytes> rawKeys_;
    platform::Value::Dictionary items_;
};

}  // namespace kestrin::test
