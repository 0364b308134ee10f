#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coredata/NSManagedObject.h"

namespace kestrin {

class FIELD_SECTION;
class ITEM;

// The definition of one field of a template (configuration store). Values live in the store; this class only names
// them.
class ITEM_FIELD : public platform::NSManagedObject {
public:
    static constexpr const char* kEntityName = "ITEM_FIELD";

    // field name
    std::optional<std::string> FIELD_NAME() const { return stringValue("FIELD_NAME"); }
    // the same, read in place (nullopt for none); valid until the name is set again or the record is refaulted
    std::optional<std::string_view> FIELD_NAMEInPlace() const { return stringInPlace("FIELD_NAME"); }
    void setFIELD_NAME(const std::optional<std::string>& value) { setStringValue("FIELD_NAME", value); }
    // field type
    std::optional<std::string> FIELD_TYPE() const { return stringValue("FIELD_TYPE"); }
    void setFIELD_TYPE(const std::optional<std::string>& value) { setStringValue("FIELD_TYPE", value); }
    // keyboard offered
    std::optional<std::string> KEYBOARD_TYPE() const { return stringValue("KEYBOARD_TYPE"); }
    void setKEYBOARD_TYPE(const std::optional<std::string>& value) { setStringValue("KEYBOARD_TYPE", value); }
    // position in its section
    std::optional<int64_t> ORDER() const { return integerValue("ORDER"); }
    void setORDER(std::optional<int64_t> value) { setIntegerValue("ORDER", value); }
    // values offered
    std::optional<std::string> PossibleVals() const { return stringValue("PossibleVals"); }
    void setPossibleVals(const std::optional<std::string>& value) { setStringValue("PossibleVals", value); }
    // input mask
    std::optional<std::string> MASKING() const { return stringValue("MASKING"); }
    void setMASKING(const std::optional<std::string>& value) { setStringValue("MASKING", value); }
    // may be shown among the main information
    std::optional<bool> mainInfoIsAvailable() const { return boolValue("mainInfoIsAvailable"); }
    void setmainInfoIsAvailable(std::optional<bool> value) { setBoolValue("mainInfoIsAvailable", value); }
    // position among the main information
    std::optional<int64_t> mainInfoOrder() const { return integerValue("mainInfoOrder"); }
    void setmainInfoOrder(std::optional<int64_t> value) { setIntegerValue("mainInfoOrder", value); }
    // the main-information line shows a label
    std::optional<bool> mainInfoLabelType() const { return boolValue("mainInfoLabelType"); }
    void setmainInfoLabelType(std::optional<bool> value) { setBoolValue("mainInfoLabelType", value); }
    // copy action offered
    std::optional<bool> mainInfoActionCopy() const { return boolValue("mainInfoActionCopy"); }
    void setmainInfoActionCopy(std::optional<bool> value) { setBoolValue("mainInfoActionCopy", value); }
    // show action offered
    std::optional<bool> mainInfoActionShow() const { return boolValue("mainInfoActionShow"); }
    void setmainInfoActionShow(std::optional<bool> value) { setBoolValue("mainInfoActionShow", value); }
    // open-address action offered
    std::optional<bool> mainInfoActionOpenURL() const { return boolValue("mainInfoActionOpenURL"); }
    void setmainInfoActionOpenURL(std::optional<bool> value) { setBoolValue("mainInfoActionOpenURL", value); }

    // section holding the field
    std::shared_ptr<kestrin::FIELD_SECTION> SECTION() const;
    void setSECTION(const std::shared_ptr<kestrin::FIELD_SECTION>& value);

    // template owning the definition
    std::shared_ptr<kestrin::ITEM> ITEM_REL() const;
    void setITEM_REL(const std::shared_ptr<kestrin::ITEM>& value);
};

}  // namespace kestrin
