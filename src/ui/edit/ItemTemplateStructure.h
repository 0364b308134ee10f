#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/Value.h"

namespace kestrin {

class ItemInterationController;

// Where the item editor gets the field structure of a card template (the
// field descriptions the card drawing layer dumps, read for placeholders).
// The card layer lives above the editor, so it registers its reader at
// start-up; without one, the structure is empty and fields have no
// placeholder. Main thread only.
class ItemTemplateStructure {
public:
    using Reader = std::function<platform::Value(const std::shared_ptr<ItemInterationController>&)>;

    // Replaces the reader (an empty function removes it).
    static void setReader(Reader reader);
    // The structure of the item's (or template's) card; null when unknown.
    static platform::Value structureForItemIC(const std::shared_ptr<ItemInterationController>& itemIC);
};

}  // namespace kestrin
