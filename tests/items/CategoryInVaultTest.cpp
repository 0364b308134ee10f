// A category works in the vault it was made with: the stores it lists and
// counts are that vault's, never those of another vault open beside it.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "items/CategoryInteractionController.h"
#include "items/SectionCategoryInteractionController.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ITEM.h"
#include "store/StoreDataModel.h"
#include "store/Vault.h"
#include "tests/support/StoreFolderTest.h"
#include "tests/support/StoreStack.h"

namespace kestrin::test {
namespace {

using CIC = CategoryInteractionController;
using Section = SectionCategoryInteractionController;

// Both vaults hold a category of this identifier: only the vault tells them apart.
constexpr const char* kCategoryID = "CAT-1";

// A vault of its own on a folder of the test, unlocked, with its user store
// open in its registry.
struct OpenVault {
    std::shared_ptr<Vault> vault;
    Stack stack;
    // Null until openVault has made the store, which is why the destructor tests it.
    std::shared_ptr<ContextObject> store;
    std::shared_ptr<CATEGORY> category;

    // The release runs before the members are destroyed. They then go in reverse order of
    // declaration, so this struct's hold on the vault is given up last, after the record and the
    // stack that lives in its folder.
    ~OpenVault() {
        if (store) store->releaseMoc();
    }
};

// Builds vaults that agree in category identifier, store name and order values. A lookup that
// ignored the vault would therefore find plausible but wrong items instead of none.
class CategoryInVaultTest : public StoreFolderTest {
protected:
    // The vault with one category holding an item per identifier, saved.
    std::unique_ptr<OpenVault> openVault(const std::string& folder, const std::vector<std::string>& itemIDs) {
        // The destructor releases the store, so a copied OpenVault would release it twice; the
        // unique_ptr keeps a single owner.
        auto open = std::make_unique<OpenVault>();
        open->vault = std::make_shared<Vault>(root() / folder);
        // The key file must exist before unlock can use its code. The checks are EXPECT because
        // the ASSERT macros only work in functions returning void.
        EXPECT_TRUE(open->vault->createKeyFile(folder + "-code"));
        EXPECT_TRUE(open->vault->unlock(folder + "-code"));
        open->stack = openStack(open->vault->storesFolder() / "UserKestrin.sqlite", StoreDataModel::makeUserKestrin());
        // The store's name is the local store's ("FileContextDefault").
        open->store = ContextObject::contextWithName("Default");
        EXPECT_EQ(open->store->name(), ContextManagement::kDefaultContextName);
        // contextWithName is given no vault. These two registrations, made in this vault's own
        // registry, are what tie the store to it.
        open->vault->stores()->registerPersistentStoreCoordinator(open->stack.coordinator, *open->store, true);
        open->vault->stores()->registerManagedObjectContext(open->stack.context, open->store);

        const auto& context = open->stack.context;
        open->category =
            std::dynamic_pointer_cast<CATEGORY>(context->insertNewObjectForEntityForName(CATEGORY::kEntityName));
        open->category->setcategoryId(std::string(kCategoryID));
        // The folder name is the one attribute of the category that differs between the vaults;
        // the section test reads it back to see whose category it got.
        open->category->setNAME(folder);
        open->category->setORDER(1.0);
        double order = 0.0;
        for (const auto& id : itemIDs) {
            auto item = std::dynamic_pointer_cast<ITEM>(context->insertNewObjectForEntityForName(ITEM::kEntityName));
            item->setITEM_ID(id);
            item->setCAT_NAME(std::string(kCategoryID));
            // The sum is assigned before it is passed, so the orders run 1.0, 2.0, 3.0 and start
            // again for each vault.
            item->setORDER(order += 1.0);
        }
        platform::Error error;
        EXPECT_TRUE(context->save(&error)) << error.localizedDescription();
        return open;
    }

    // The result is sorted, so callers compare which items are listed and not their sequence;
    // expected lists must be written in sorted order.
    static std::vector<std::string> idsOf(const std::vector<std::shared_ptr<ITEM>>& items) {
        std::vector<std::string> ids;
        for (const auto& item : items) ids.push_back(item->ITEM_ID().value_or("?"));
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(CategoryInVaultTest, ACategoryListsAndCountsTheItemsOfItsOwnVaultOnly) {
    const auto a = openVault("vault-a", {"A-1", "A-2"});
    const auto b = openVault("vault-b", {"B-1", "B-2", "B-3"});
    const std::vector<std::string> inA{"A-1", "A-2"}, inB{"B-1", "B-2", "B-3"};

    struct Case {
        const char* what;
        std::shared_ptr<CIC> category;
        // A reference to inA or inB, which are declared before the cases and so outlive them.
        const std::vector<std::string>& items;
    };
    // Both ways of making a controller are tried while both vaults are open. The all-cards view is
    // given only a kind, so its vault argument alone decides whose items it shows.
    const Case cases[] = {
        {"the record of vault A", CIC::CategoryInteractionControllerWithCat(a->category, a->vault), inA},
        {"the record of vault B", CIC::CategoryInteractionControllerWithCat(b->category, b->vault), inB},
        {"every item of vault A", CIC::CategoryInteractionControllerSmartView(CIC::kAllCards, a->vault), inA},
        {"every item of vault B", CIC::CategoryInteractionControllerSmartView(CIC::kAllCards, b->vault), inB},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.category) << c.what;
        // The list, the count and the controllers have to agree on one vault: 2 for A and 3 for B,
        // where a mix of both would give 5.
        EXPECT_EQ(idsOf(c.category->itemInCategory()), c.items) << c.what;
        EXPECT_EQ(c.category->itemCount(), static_cast<int64_t>(c.items.size())) << c.what;
        EXPECT_EQ(c.category->itemICInCategory().size(), c.items.size()) << c.what;
    }
    // The record's store is found in its own vault's registry, and in no other.
    EXPECT_EQ(CIC::CategoryInteractionControllerWithCat(a->category, a->vault)->context(), a->store);
    // A's record paired with vault B still gives a controller, but one without a context and with
    // a count of 0. Vault B has a category of the same identifier with three items, so a count by
    // identifier alone would give 3.
    EXPECT_FALSE(CIC::CategoryInteractionControllerWithCat(a->category, b->vault)->context());
    EXPECT_EQ(CIC::CategoryInteractionControllerWithCat(a->category, b->vault)->itemCount(), 0);
}

TEST_F(CategoryInVaultTest, ASectionShowsTheCategoriesOfItsOwnVaultOnly) {
    const auto a = openVault("vault-a", {"A-1", "A-2"});
    const auto b = openVault("vault-b", {"B-1", "B-2", "B-3"});
    // The section key is the same in both calls, which leaves the vault as the only difference
    // between the sections.
    const auto sectionA = Section::SectionCategoryInteractionControllerWithSectionKey(Section::kLocalSectionKey, a->vault);
    const auto sectionB = Section::SectionCategoryInteractionControllerWithSectionKey(Section::kLocalSectionKey, b->vault);

    const auto categoriesA = sectionA->categorieICs();
    // The list can be absent as well as empty; both are ruled out before front() is used.
    ASSERT_TRUE(categoriesA);
    ASSERT_EQ(categoriesA->size(), 1u);
    EXPECT_EQ(categoriesA->front()->localizedName(), "vault-a");
    EXPECT_EQ(categoriesA->front()->vault(), a->vault);
    EXPECT_EQ(sectionA->totalNumberOfCard(), 2);
    EXPECT_EQ(sectionB->totalNumberOfCard(), 3);
    // Both stores go by the same name, so only the identity of the object shows that the right one
    // was found.
    EXPECT_EQ(sectionA->fileContext(), a->store);
    EXPECT_EQ(sectionB->fileContext(), b->store);
}

}  // namespace
}  // namespace kestrin::test
