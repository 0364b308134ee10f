#pragma once

#include <string>
#include <vector>

#include "items/CurrentCategoryManager.h"
#include "items/SearchManager.h"
#include "items/SectionCategoryInteractionController.h"
#include "tests/items/ItemsFixture.h"

namespace kestrin::test {

// Two user stores the user sees (the local store and a Dropbox account's
// store) and the decoy store, with categories and a few dozen items among
// them: in categories, favourites, in conflict (unknown or no category) and
// outside every category.
class CategoryViewsTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        CurrentCategoryManager::resetSharedInstance();
        SearchManager::resetSharedInstance();
        registry = ContextManagement::sharedInstance();
        ContextObjectFactory::fileContextDropboxWithAccountID("ACC", [&](auto store) { dropbox = store; });
        decoy = registry->availableFakeContext();
        ASSERT_TRUE(local() && dropbox && decoy);

        addCategory(*local(), "L-A", 2.0);
        fillItems(*local(), "L1-", kCategoryID, 10, 4);  // 10 items, 4 favourites
        fillItems(*local(), "LA-", "L-A", 5, 0);
        fillItems(*local(), "LG-", "GONE", 3, 1);   // in conflict: unknown category
        fillItems(*local(), "LN-", "", 2, 0);        // outside every category
        for (int i = 0; i < 2; ++i) addItem(*local(), "LX-" + std::to_string(i), "")->setCAT_NAME(std::nullopt);
        save(*local());
        addCategory(*dropbox, "D-A", 1.0);
        fillItems(*dropbox, "D-", "D-A", 8, 2);
        fillItems(*dropbox, "DG-", "OLD", 1, 0);
        save(*dropbox);
        addCategory(*decoy, "F-A", 1.0);
        fillItems(*decoy, "F-", "F-A", 4, 1);
        save(*decoy);
    }
    void TearDown() override {
        registry->setFakeSafeState(false);
        CurrentCategoryManager::resetSharedInstance();
        SearchManager::resetSharedInstance();
        ItemsTest::TearDown();
    }

    // `count` items "<prefix><n>" with ORDER n counting down, so that the
    // stored order differs from the insertion order; the first `favourites` are favourites.
    static void fillItems(ContextObject& store, const std::string& prefix, const std::string& categoryID, int count,
                          int favourites) {
        for (int n = 0; n < count; ++n) {
            auto item = addItem(store, prefix + std::to_string(n), categoryID, n < favourites, "Standard", n);
            item->setORDER(static_cast<double>(count - n));
            item->setFAV_ORDER(static_cast<double>(n));
        }
    }

    static std::vector<std::string> ids(const std::vector<std::shared_ptr<ITEM>>& items) {
        std::vector<std::string> out;
        for (const auto& item : items) out.push_back(item->ITEM_ID().value_or("?"));
        return out;
    }

    static std::shared_ptr<CategoryInteractionController> view(int32_t kind) {
        return CategoryInteractionController::CategoryInteractionControllerSmartView(kind);
    }

    std::shared_ptr<ContextManagement> registry;
    std::shared_ptr<ContextObject> dropbox, decoy;
};

}  // namespace kestrin::test
