/*
 * Checks that a new item is given the default item of its type as the configuration store holds it
 * at that moment. The test walks one store through a series of changes, makes an item after each,
 * and compares its default with a direct query. An answer kept from an earlier item would fail
 * once the default is unmarked or marked again.
 */
#include <functional>

#include "store/TYPE.h"
#include "tests/items/ItemsFixture.h"

namespace kestrin::test {
namespace {

using DefaultConfigItemTest = ItemsTest;

// The default item of an item's type as the configuration store answers it now.
std::shared_ptr<ITEM> lookedUp(const std::shared_ptr<ItemInterationController>& item) {
    auto record = item->dbItem();
    auto type = record->TYPE_REL();
    // A missing name becomes a null value, so the predicate still gets both of its arguments.
    auto nameOrNil = [](const std::optional<std::string>& name) {
        return name ? platform::Value(*name) : platform::Value();
    };
    // Either name may match: the item's own configuration type name or the name of its type. No
    // sort is needed, since only a single match is accepted.
    auto found = ContextManagement::sharedInstance()->itemInContext(
        *ContextManagement::sharedInstance()->availableConfigContext(),
        platform::NSPredicate::predicateWithFormat("IS_DEFAULT='Y' and (TYPE_REL.NAME == %@ or TYPE_REL.NAME == %@)",
                                                   {nameOrNil(record->CONFIG_TYPENAME()),
                                                    nameOrNil(type ? type->NAME() : std::nullopt)}),
        std::vector<platform::NSSortDescriptor>{});
    // No match and several matches both give null; no first one is picked.
    return found && found->size() == 1 ? found->front() : nullptr;
}

// Items made one after another get the default item the store answers at
// that moment, whatever the store went through between them.
TEST_F(DefaultConfigItemTest, EachNewItemGetsTheDefaultItemTheStoreAnswersNow) {
    // Two cases share this record: the one that unmarks it fills the pointer and a later one marks
    // it again. It therefore lives outside the table.
    std::shared_ptr<ITEM> unmarked;
    // The cases build on one another and must keep this order: an unmarked default stays unmarked
    // until it is marked again.
    const struct {
        const char* what;
        const char* templateID;
        std::function<void()> change;  // made before the item
        bool found;
    } cases[] = {
        {"a first web login", kWebLoginTemplate, [] {}, true},
        {"a second web login, nothing changed", kWebLoginTemplate, [] {}, true},
        {"another type", kCreditCardTemplate, [] {}, true},
        {"the web login default unmarked, unsaved",
         kWebLoginTemplate,
         [&unmarked] {
             // Making an item is the way to reach the default record here. It happens before the
             // unmarking, so this item still has one and the case's own item has none.
             unmarked = newItem(kWebLoginTemplate)->DefaultConfigItem();
             unmarked->setIS_DEFAULT(std::string("N"));
         },
         false},
        {"the same change saved", kWebLoginTemplate, [] { save(*config()); }, false},
        {"marked again and saved",
         kWebLoginTemplate,
         [&unmarked] {
             unmarked->setIS_DEFAULT(std::string("Y"));
             save(*config());
         },
         true},
        {"the credit card default after those saves", kCreditCardTemplate, [] {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        auto item = newItem(c.templateID);
        ASSERT_TRUE(item);
        const auto expected = lookedUp(item);
        // Without this check two nulls would compare equal and a broken lookup could pass
        // unnoticed.
        EXPECT_EQ(expected != nullptr, c.found);
        EXPECT_EQ(item->DefaultConfigItem(), expected);
    }
}

}  // namespace
}  // namespace kestrin::test
