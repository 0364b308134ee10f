#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coredata/NSManagedObject.h"

namespace kestrin {

class ITEM;
class TYPE_SECTION;

// A set of templates offered together (configuration store). Values live in the store; this class only names them.
class PREVIEW_SET : public platform::NSManagedObject {
public:
    static constexpr const char* kEntityName = "PREVIEW_SET";

    // English name, also the localisation key
    std::optional<std::string> NAME() const { return stringValue("NAME"); }
    void setNAME(const std::optional<std::string>& value) { setStringValue("NAME", value); }
    // action tag
    std::optional<std::string> ACTION_TAG() const { return stringValue("ACTION_TAG"); }
    void setACTION_TAG(const std::optional<std::string>& value) { setStringValue("ACTION_TAG", value); }
    // image name
    std::optional<std::string> ICON() const { return stringValue("ICON"); }
    void setICON(const std::optional<std::string>& value) { setStringValue("ICON", value); }
    // display order
    std::optional<double> ORDER() const { return doubleValue("ORDER"); }
    void setORDER(std::optional<double> value) { setDoubleValue("ORDER", value); }

    // templates of the set
    std::vector<std::shared_ptr<kestrin::ITEM>> ITEMS() const;
    void addITEMSObject(const std::shared_ptr<kestrin::ITEM>& value);
    void removeITEMSObject(const std::shared_ptr<kestrin::ITEM>& value);
    void addITEMS(const std::vector<std::shared_ptr<kestrin::ITEM>>& values);
    void removeITEMS(const std::vector<std::shared_ptr<kestrin::ITEM>>& values);

    // section of the set
    std::shared_ptr<kestrin::TYPE_SECTION> SECTION() const;
    void setSECTION(const std::shared_ptr<kestrin::TYPE_SECTION>& value);
};

}  // namespace kestrin
