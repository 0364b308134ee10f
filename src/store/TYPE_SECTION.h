#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coredata/NSManagedObject.h"

namespace kestrin {

class CATEGORY_TYPE_SECTION;
class PREVIEW_SET;
class TYPE;

// A section of template sets (configuration store). Values live in the store; this class only names them.
class TYPE_SECTION : public platform::NSManagedObject {
public:
    static constexpr const char* kEntityName = "TYPE_SECTION";

    // group code name
    std::optional<std::string> NAME() const { return stringValue("NAME"); }
    void setNAME(const std::optional<std::string>& value) { setStringValue("NAME", value); }
    // position
    std::optional<double> ORDER() const { return doubleValue("ORDER"); }
    void setORDER(std::optional<double> value) { setDoubleValue("ORDER", value); }

    // types of the section
    std::vector<std::shared_ptr<kestrin::TYPE>> TYPE() const;

    // template sets of the section
    std::vector<std::shared_ptr<kestrin::PREVIEW_SET>> PREVIEW_SET() const;

    // category attachments
    std::vector<std::shared_ptr<kestrin::CATEGORY_TYPE_SECTION>> CATEGORY_TYPE_SECTION() const;
};

}  // namespace kestrin
