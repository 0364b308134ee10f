/*
 * Follows a web item's login and password through URLInteractionController: linking them to page
 * elements, storing the links, reading them back and clearing them. The test links both fields,
 * opens the stored record through a second controller and resets the links there, checking at each
 * stage which address bestURL gives.
 */
#include "browser/URLInteractionController.h"

#include <gtest/gtest.h>

#include "tests/items/ItemsFixture.h"

namespace kestrin::test {
namespace {

class URLInteractionControllerTest : public ItemsTest {
protected:
    // The item is committed before it is returned, because the test later looks its record up by
    // item ID. The password holds a quote, a backslash and a line break to show that they come
    // back unchanged.
    std::shared_ptr<ItemInterationController> webItem(const std::string& url) {
        auto item = newItem();
        EXPECT_TRUE(item);
        item->getFieldInteractionControllerForFieldName("Url")->setValue(url);
        item->getFieldInteractionControllerForFieldName("Username")->setValue(std::string("ann"));
        item->getFieldInteractionControllerForFieldName("Password")->setValue(std::string("p'w\\\n"));
        EXPECT_TRUE(item->commitChangesWithChangeNotification(false));
        return item;
    }
};

TEST_F(URLInteractionControllerTest, LinksAreStoredEncryptedAndTheBrowserReopensTheLastLinkedPage) {
    auto item = webItem("site.example/login");
    auto logins = URLInteractionController::arrayOfICs(item, std::nullopt);
    ASSERT_EQ(logins.size(), 1u);
    auto web = logins[0];
    EXPECT_EQ(web->bestURL(), "site.example/login");
    EXPECT_EQ(web->login(), "ann");
    EXPECT_EQ(web->password(), "p'w\\\n");
    EXPECT_TRUE(URLInteractionController::arrayOfICs(item, std::string("addWebsiteUrl")).empty());

    web->setUsername(web->login(), "id(\"user\")", "http://site.example/a");
    // The page given with the later link wins, so bestURL moves from the stored
    // "site.example/login" to the address ending in "/b".
    web->setPassword(web->password(), "/html[1]/body[1]/form[1]/input[2]", "http://site.example/b");
    EXPECT_EQ(web->bestURL(), "http://site.example/b");

    // Read back through a new controller of the stored item: the values are kept, encrypted.
    auto record = ContextManagement::sharedInstance()->itemInContextWithItemID(*local(), *item->itemID());
    ASSERT_TRUE(record);
    auto again = ItemInterationController::initWithItem(record);
    ASSERT_TRUE(again);
    auto reread = URLInteractionController::arrayOfICs(again, std::string("Url")).at(0);
    EXPECT_EQ(reread->loginPath(), "id(\"user\")");
    EXPECT_EQ(reread->passwordPath(), "/html[1]/body[1]/form[1]/input[2]");
    EXPECT_EQ(reread->bestURL(), "http://site.example/b");
    auto stored = valueRow(*again->dbItem(), "Username")->ENC_JAVA_PATH();
    ASSERT_TRUE(stored);
    // The path id("user") contains "user", so finding that text in the stored bytes would mean the
    // path was kept in clear.
    EXPECT_EQ(platform::toString(*stored).find("user"), std::string::npos);

    reread->resetAssociatedInformation();
    EXPECT_EQ(reread->loginPath(), "");
    EXPECT_EQ(reread->passwordPath(), "");
    // With the links gone, bestURL falls back to the item's own "Url" field.
    EXPECT_EQ(reread->bestURL(), "site.example/login");
}

}  // namespace
}  // namespace kestrin::test
