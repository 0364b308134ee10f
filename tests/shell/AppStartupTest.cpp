#include "shell/AppStartup.h"

#include <gtest/gtest.h>

#include "items/ItemICFactory.h"
#include "platform/foundation/DeviceFolder.h"
#include "store/ContextManagement.h"
#include "store/EncFileManagement.h"
#include "tests/store/StoreRegistryFixture.h"
#include "ui/cards/ItemInterationController+ExportAsPDF.h"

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
    EXPECT_FALSE(fs::exists(platform::DeviceFolder::tmp() / ExportAsPDF::kCardExportFolder))
        << "no export folder is made";
    auto stores = ContextManagement::sharedInstance();
    EXPECT_TRUE(stores->availableConfigContext());
    EXPECT_TRUE(stores->availableDefaultContext());
    EXPECT_TRUE(stores->availableFakeContext());
    EXPECT_TRUE(stores->availableSmartViews());
}

TEST_F(AppStartupTest, CardsExportedAsPDFByAPreviousRunAreGone) {
    const fs::path exports = platform::DeviceFolder::tmp() / ExportAsPDF::kCardExportFolder;
    writeFile(exports / "ITEM-1" / "Bank.pdf", "%PDF-1.4 card with its values");
    writeFile(exports / "ITEM-2" / "Mail.pdf", "%PDF-1.4 another card");

    AppStartup::startKestrinComponents();

    EXPECT_TRUE(fs::exists(exports)) << "the folder stays, empty";
    EXPECT_TRUE(fs::is_empty(exports));
}

}  // namespace
}  // namespace kestrin::test
