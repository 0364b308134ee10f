#include "shell/AppStartup.h"

#include <gtest/gtest.h>

#include "items/ItemICFactory.h"
#include "store/ContextManagement.h"
#include "store/EncFileManagement.h"
#include "tests/store/StoreRegistryFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

class AppStartupTest : public StoreRegistryTest {
protected:
    void TearDown() override {
        ItemICFactory::setItemCreatedIsTooBigForCloudKitWarning(nullptr);
        StoreRegistryTest::TearDown();
    }
};

TEST_F(AppStartupTest, StaleWorkingCopiesAreGoneAndTheStoresAreOpen) {
    // Decrypted copies a previous run left behind (it ended before the vault locked).
    const fs::path temporary = *EncFileManagement::dirTempNotEncryptedFile();
    writeFile(temporary / "ITEM-1" / "statement.pdf", "decrypted statement");
    writeFile(temporary / "ITEM-2" / "Report.pages" / "index.xml", "<doc/>");
    writeFile(temporary / "package-1.zip", "clear archive");

    AppStartup::startKestrinComponents();

    EXPECT_TRUE(fs::exists(temporary)) << "the folder stays, empty";
    EXPECT_TRUE(fs::is_empty(temporary));
    auto stores = ContextManagement::sharedInstance();
    EXPECT_TRUE(stores->availableConfigContext());
    EXPECT_TRUE(stores->availableDefaultContext());
    EXPECT_TRUE(stores->availableFakeContext());
    EXPECT_TRUE(stores->availableSmartViews());
}

}  // namespace
}  // namespace kestrin::test
