/*
 * Reads and sets both ends of the link between a category and a type section by relationship name.
 */
#include "store/CATEGORY_TYPE_SECTION.h"

#include "store/CATEGORY.h"
#include "store/TYPE_SECTION.h"

namespace kestrin {

std::shared_ptr<kestrin::CATEGORY> CATEGORY_TYPE_SECTION::CATEGORY() const {
    // Inside this class the bare name CATEGORY finds the member function, so the type needs its
    // namespace.
    return relatedObject<kestrin::CATEGORY>("CATEGORY");
}

void CATEGORY_TYPE_SECTION::setCATEGORY(const std::shared_ptr<kestrin::CATEGORY>& value) {
    setObjectForRelationship(value, "CATEGORY");
}

std::shared_ptr<kestrin::TYPE_SECTION> CATEGORY_TYPE_SECTION::TYPE_SECTION() const {
    return relatedObject<kestrin::TYPE_SECTION>("TYPE_SECTION");
}

void CATEGORY_TYPE_SECTION::setTYPE_SECTION(const std::shared_ptr<kestrin::TYPE_SECTION>& value) {
    setObjectForRelationship(value, "TYPE_SECTION");
}

}  // namespace kestrin
