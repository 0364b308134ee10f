#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coredata/NSManagedObject.h"

namespace kestrin {

// One record per device whose data key a user store needs. Values live in the store; this class only names them.
class ContextKey : public platform::NSManagedObject {
public:
    static constexpr const char* kEntityName = "ContextKey";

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
    // data key encrypted with the store master key
    std::optional<platform::Bytes> enc_key() const { return dataValue("enc_key"); }
    void setenc_key(const std::optional<platform::Bytes>& value) { setDataValue("enc_key", value); }
    // salt of that store master key
    std::optional<platform::Bytes> salt() const { return dataValue("salt"); }
    void setsalt(const std::optional<platform::Bytes>& value) { setDataValue("salt", value); }
    // key-derivation iterations of that master key
    std::optional<int64_t> iter_cnt() const { return integerValue("iter_cnt"); }
    void setiter_cnt(std::optional<int64_t> value) { setIntegerValue("iter_cnt", value); }
    // login method behind that master key
    std::optional<std::string> passwordType() const { return stringValue("passwordType"); }
    void setpasswordType(const std::optional<std::string>& value) { setStringValue("passwordType", value); }
    // last change of the record
    std::optional<platform::Date> lastUpdated() const { return dateValue("lastUpdated"); }
    void setlastUpdated(std::optional<platform::Date> value) { setDateValue("lastUpdated", value); }
};

}  // namespace kestrin
