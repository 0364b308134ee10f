#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coredata/NSManagedObject.h"

namespace kestrin {

class CATEGORY;
class TYPE_SECTION;

// A type section attached to a category. Values live in the store; this class only names them.
class CATEGORY_TYPE_SECTION : public platform::NSManagedObject {
public:
    static constexpr const char* kEntityName = "CATEGORY_TYPE_SECTION";

    // position
    std::optional<double> ORDER() const { return doubleValue("ORDER"); }
    void setORDER(std::optional<double> value) { setDoubleValue("ORDER", value); }

    // the category
    std::shared_ptr<kestrin::CATEGORY> CATEGORY() const;
    void setCATEGORY(const std::shared_ptr<kestrin::CATEGORY>& value);

    // the type section
    std::shared_ptr<kestrin::TYPE_SECTION> TYPE_SECTION() const;
    void setTYPE_SECTION(const std::shared_ptr<kestrin::TYPE_SECTION>& value);
};

}  // namespace kestrin
