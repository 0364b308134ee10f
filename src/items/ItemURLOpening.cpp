/*
 * Holds the one receiver of the process in a slot inside a function, built on first use and
 * reached by setter and getter alike.
 */
#include "items/ItemURLOpening.h"

#include "common/SharedSlot.h"

namespace kestrin {

namespace {

SharedSlot<ItemURLOpening>& openingSlot() {
    static SharedSlot<ItemURLOpening> installed;
    return installed;
}

}  // namespace

void ItemURLOpening::setShared(std::shared_ptr<ItemURLOpening> receiver) { openingSlot().set(std::move(receiver)); }

std::shared_ptr<ItemURLOpening> ItemURLOpening::shared() { return openingSlot().get(); }

}  // namespace kestrin
