/*
 * Checks that the app-wide item services are built once over the shared vault and key factory, and
 * built anew after the shared instances are reset.
 */
#include "items/ItemServices.h"

#include <gtest/gtest.h>

#include "crypto/CoreSingletons.h"
#include "crypto/DataKeyFactory.h"
#include "store/ContextManagement.h"
#include "store/EncFileManagement.h"
#include "store/Vault.h"
#include "tests/support/StoreFolderTest.h"

namespace kestrin {
namespace {

using ItemServicesTest = test::StoreFolderTest;

TEST_F(ItemServicesTest, TheAppsServicesAreMadeOnceUntilTheSharedInstancesAreReset) {
    auto app = ItemServices::app();
    EXPECT_EQ(ItemServices::app(), app) << "the same services while the shared instances are the same";
    EXPECT_EQ(app->vault(), Vault::app());
    EXPECT_EQ(&app->dataKeys(), Vault::app()->dataKeys().get());
    std::weak_ptr<ContextManagement> registry = app->vault()->stores();

    CoreSingletons::resetForTesting();
    auto fresh = ItemServices::app();
    // The old services are still held here, so the new object cannot reuse their address and pass
    // for the same one.
    EXPECT_NE(fresh, app);
    EXPECT_EQ(&fresh->files(), Vault::app()->files().get());
    EXPECT_EQ(fresh->vault()->stores(), ContextManagement::sharedInstance());

    // Both references go first: the old one could keep the registry alive through its vault.
    app.reset();
    fresh.reset();
    (void)ItemServices::app();
    EXPECT_TRUE(registry.expired()) << "the reset registry is not kept alive by the app's services";
}

}  // namespace
}  // namespace kestrin
