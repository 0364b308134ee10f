#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coredata/NSManagedObject.h"

namespace kestrin {

// What every per-device key record holds, in the current store layout
// (ContextKey) as in the earlier one (KEYS): which device it is for and that
// device's data key, encrypted. Values live in the store; this class only names them.
class DeviceKeyRecord : public platform::NSManagedObject {
public:
    // device identifier
    std::optional<std::string> device_UUID() const { return stringValue("device_UUID"); }
    void setdevice_UUID(const std::optional<std::string>& value) { setStringValue("device_UUID", value); }
    // device type
    std::optional<std::string> device_type() const { return stringValue("device_type"); }
    void setdevice_type(const std::optional<std::string>& value) { setStringValue("device_type", value); }
    // device name
    std::optional<std::string> device_description() const { return stringValue("device_description"); }
    void setdevice_description(const std::optional<std::string>& value) { setStringValue("device_description", value); }
    // user-interface idiom
    std::optional<std::string> device_userInterfaceIdiom() const { return stringValue("device_userInterfaceIdiom"); }
    void setdevice_userInterfaceIdiom(const std::optional<std::string>& value) {
        setStringValue("device_userInterfaceIdiom", value);
    }
    // the device's data key, encrypted with a master key
    std::optional<platform::Bytes> enc_key() const { return dataValue("enc_key"); }
    void setenc_key(const std::optional<platform::Bytes>& value) { setDataValue("enc_key", value); }
    // last change of the record
    std::optional<platform::Date> lastUpdated() const { return dateValue("lastUpdated"); }
    void setlastUpdated(std::optional<platform::Date> value) { setDateValue("lastUpdated", value); }
};

}  // namespace kestrin
