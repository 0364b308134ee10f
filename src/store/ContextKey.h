#pragma once

#include "store/DeviceKeyRecord.h"

namespace kestrin {

// One record per device whose data key a user store needs: the device and its
// data key encrypted with the store master key (see DeviceKeyRecord), and what
// that master key was made from. Values live in the store; this class only names them.
class ContextKey : public DeviceKeyRecord {
public:
    static constexpr const char* kEntityName = "ContextKey";

    // salt of the store master key
    std::optional<platform::Bytes> salt() const { return dataValue("salt"); }
    void setsalt(const std::optional<platform::Bytes>& value) { setDataValue("salt", value); }
    // key-derivation iterations of the store master key
    std::optional<int64_t> iter_cnt() const { return integerValue("iter_cnt"); }
    void setiter_cnt(std::optional<int64_t> value) { setIntegerValue("iter_cnt", value); }
    // login method behind the store master key
    std::optional<std::string> passwordType() const { return stringValue("passwordType"); }
    void setpasswordType(const std::optional<std::string>& value) { setStringValue("passwordType", value); }
};

}  // namespace kestrin
