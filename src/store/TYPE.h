#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coredata/NSManagedObject.h"

namespace kestrin {

class ITEM;

// An item type (configuration store). Values live in the store; this class only names them.
class TYPE : public platform::NSManagedObject {
public:
    static constexpr const char* kEntityName = "TYPE";

    // type name, matched by CONFIG_TYPENAME
    std::optional<std::string> NAME() const { return stringValue("NAME"); }
    void setNAME(const std::optional<std::string>& value) { setStringValue("NAME", value); }
    // description
    std::optional<std::string> DESCRIPTION() const { return stringValue("DESCRIPTION"); }
    void setDESCRIPTION(const std::optional<std::string>& value) { setStringValue("DESCRIPTION", value); }
    // group
    std::optional<std::string> GROUP_NAME() const { return stringValue("GROUP_NAME"); }
    void setGROUP_NAME(const std::optional<std::string>& value) { setStringValue("GROUP_NAME", value); }
    // card layout given to items of the type
    std::optional<std::string> XIB_NAME() const { return stringValue("XIB_NAME"); }
    void setXIB_NAME(const std::optional<std::string>& value) { setStringValue("XIB_NAME", value); }

    // items of the type
    std::vector<std::shared_ptr<kestrin::ITEM>> ITEM_REL() const;
};

}  // namespace kestrin
