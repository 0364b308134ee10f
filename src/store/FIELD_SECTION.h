#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coredata/NSManagedObject.h"

namespace kestrin {

class ITEM;
class ITEM_FIELD;

// A field section of a template (configuration store). Values live in the store; this class only names them.
class FIELD_SECTION : public platform::NSManagedObject {
public:
    static constexpr const char* kEntityName = "FIELD_SECTION";

    // section name
    std::optional<std::string> SECTION_NAME() const { return stringValue("SECTION_NAME"); }
    void setSECTION_NAME(const std::optional<std::string>& value) { setStringValue("SECTION_NAME", value); }
    // position
    std::optional<int64_t> ORDER() const { return integerValue("ORDER"); }
    void setORDER(std::optional<int64_t> value) { setIntegerValue("ORDER", value); }

    // fields of the section
    std::vector<std::shared_ptr<kestrin::ITEM_FIELD>> FIELDS() const;

    // the template
    std::shared_ptr<kestrin::ITEM> ITEM() const;
    void setITEM(const std::shared_ptr<kestrin::ITEM>& value);
};

}  // namespace kestrin
