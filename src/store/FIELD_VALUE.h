#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coredata/NSManagedObject.h"

namespace kestrin {

class ITEM;

// One field of one item. Values live in the store; this class only names them.
class FIELD_VALUE : public platform::NSManagedObject {
public:
    static constexpr const char* kEntityName = "FIELD_VALUE";

    // name of the field
    std::optional<std::string> FIELD_NAME() const { return stringValue("FIELD_NAME"); }
    // the same, read in place (nullopt for none); valid until the name is set again or the record is refaulted
    std::optional<std::string_view> FIELD_NAMEInPlace() const { return stringInPlace("FIELD_NAME"); }
    void setFIELD_NAME(const std::optional<std::string>& value) { setStringValue("FIELD_NAME", value); }
    // field type
    std::optional<std::string> TYPE() const { return stringValue("TYPE"); }
    void setTYPE(const std::optional<std::string>& value) { setStringValue("TYPE", value); }
    // the value, encrypted
    std::optional<platform::Bytes> ENC_STRING_CONTENT() const { return dataValue("ENC_STRING_CONTENT"); }
    // the same, read in place (nullopt for none); valid until the value is set again or the record is refaulted
    std::optional<std::span<const uint8_t>> ENC_STRING_CONTENTInPlace() const { return dataInPlace("ENC_STRING_CONTENT"); }
    void setENC_STRING_CONTENT(const std::optional<platform::Bytes>& value) {
        setDataValue("ENC_STRING_CONTENT", value);
    }
    // attached address, encrypted
    std::optional<platform::Bytes> ENC_URL() const { return dataValue("ENC_URL"); }
    void setENC_URL(const std::optional<platform::Bytes>& value) { setDataValue("ENC_URL", value); }
    // web-form script path, encrypted
    std::optional<platform::Bytes> ENC_JAVA_PATH() const { return dataValue("ENC_JAVA_PATH"); }
    void setENC_JAVA_PATH(const std::optional<platform::Bytes>& value) { setDataValue("ENC_JAVA_PATH", value); }
    // value of a date field
    std::optional<platform::Date> DATE_CONTENT() const { return dateValue("DATE_CONTENT"); }
    void setDATE_CONTENT(std::optional<platform::Date> value) { setDateValue("DATE_CONTENT", value); }
    // password fields: "Y" masked, "N" clear; none = masked
    std::optional<std::string> ATTRIBUTE_1() const { return stringValue("ATTRIBUTE_1"); }
    void setATTRIBUTE_1(const std::optional<std::string>& value) { setStringValue("ATTRIBUTE_1", value); }
    // matching web-form field
    std::optional<std::string> form_field_name() const { return stringValue("form_field_name"); }
    void setform_field_name(const std::optional<std::string>& value) { setStringValue("form_field_name", value); }
    // web-form role
    std::optional<std::string> form_field_mapping() const { return stringValue("form_field_mapping"); }
    void setform_field_mapping(const std::optional<std::string>& value) { setStringValue("form_field_mapping", value); }

    // owning item
    std::shared_ptr<kestrin::ITEM> ITEM() const;
    void setITEM(const std::shared_ptr<kestrin::ITEM>& value);
};

}  // namespace kestrin
