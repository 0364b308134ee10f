/*
 * Checks how web site templates are suggested while a title is typed and how a chosen title is
 * turned into the values for a new card. The fixture adds four sites to the seeded set, and the
 * manager reads the templates of that set and keeps them. Suggestions match the beginning of a
 * title and need an address, while the lookup of a chosen title matches anywhere and does not.
 * Because the manager and PreviewFactory are shared instances, they have to be reset when the
 * store changes beneath them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "browser/WebSitesCardCreationAutoCompletionManager.h"
#include "items/templates/PreviewFactory.h"
#include "store/EncFileManagement.h"
#include "store/PREVIEW_SET.h"
#include "store/Vault.h"
#include "tests/items/ItemsFixture.h"

namespace kestrin::test {
namespace {

using Manager = WebSitesCardCreationAutoCompletionManager;
using Titles = std::vector<std::string>;

// The seeded "Web Accounts" set (whose one template has no address) with
// four web sites of our own added to it, in this order.
class WebSitesCompletionTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        // The manager keeps the templates it has read, so a list from an earlier test would hide
        // the sites added below.
        Manager::resetSharedInstance();
        addSite("T-GITHUB", "GitHub", "https://github.com", "Icon_GitHub.png", 1);
        addSite("T-GITLAB", "GitLab", "https://gitlab.com", "Icon_GitLab.png", 2);
        addSite("T-GITEA", "Gitea", "https://gitea.io", std::nullopt, 3);
        addSite("T-GIPHY", "Giphy", "", "Icon_Giphy.png", 4);
    }
    void TearDown() override {
        Manager::resetSharedInstance();
        ItemsTest::TearDown();
    }

    // A web-login template of the configuration store (not saved).
    void addSite(const std::string& id, const std::string& title, const std::string& url,
                 const std::optional<std::string>& icon, double order) {
        auto moc = config()->moc();
        auto item = std::dynamic_pointer_cast<ITEM>(moc->insertNewObjectForEntityForName(ITEM::kEntityName));
        item->setITEM_ID(id);
        item->setIS_DEFAULT(std::string("P"));
        item->setENCRYPT_DEVICE(std::string("RXDJ-CTH"));
        // The title is encrypted for the same device reference that ENCRYPT_DEVICE holds; the
        // tests read it back in clear through title().
        item->setENC_ITEM_NAME(Vault::app()->files()->encryptStringForDeviceRef(title, "RXDJ-CTH"));
        item->setPREVIEW_SECTION(std::string("1-SPECIFIC"));
        // Sets the place among the templates, which decides which suggestions remain when the
        // count is small.
        item->setORDER(order);
        item->setdeviceAvailability(1);
        item->setSEARCH_CRITERIA(std::string(""));
        item->setCAT_NAME(std::string("International"));
        auto webLogin = configItem(kWebLoginTemplate);
        item->setTYPE_REL(webLogin->TYPE_REL());
        item->setCONFIG_TYPENAME(std::string("WebLogin"));
        // Sharing the set of the seeded template is what makes the new item one of the web
        // templates.
        item->setPREVIEW_SET(webLogin->PREVIEW_SET());
        item->setdefaultIcon(icon);
        // Done for every added item, so that no instance made before the insertion is used
        // afterwards.
        PreviewFactory::resetSharedInstance();
        // With an empty address no field value is written, which makes Giphy the template without
        // an address.
        if (!url.empty()) {
            auto site = ItemInterationController::initWithItem(item);
            ASSERT_TRUE(site);
            ASSERT_TRUE(site->setValueForFieldName(url, "Url"));
        }
    }
};

TEST_F(WebSitesCompletionTest, TheTemplatesAreThoseOfTheWebAccountsSet) {
    const auto templates = Manager::webTemplates();
    std::vector<std::string> titles;
    for (const auto& site : templates) titles.push_back(site->title().value_or(""));
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Web Login"), titles.end());
    for (const char* title : {"GitHub", "GitLab", "Gitea", "Giphy"})
        EXPECT_NE(std::find(titles.begin(), titles.end(), title), titles.end()) << title;
    // Read once, then kept.
    EXPECT_EQ(Manager::webTemplates().front(), templates.front());
}

TEST_F(WebSitesCompletionTest, SuggestionsMatchTheBeginningOfTitlesWithAnAddress) {
    struct Case {
        const char* typed;
        // Signed, so that a row can pass -1. Compared unsigned, it becomes a huge limit and all
        // three matches are returned, whereas 0 returns none.
        int64_t count;
        Titles expected;
    } cases[] = {
        {"gi", 10, {"GitHub", "GitLab", "Gitea"}},  // Giphy has no address
        {"gi", 2, {"GitHub", "GitLab"}},            // the first two in the templates' order
        {"GIT", 10, {"GitHub", "GitLab", "Gitea"}},
        {"http://www.GitH", 10, {"GitHub"}},
        {"www.http://gitl", 10, {"GitLab"}},
        {"HTTP://gith", 10, {}},  // the prefixes are removed as typed, before the lower-casing
        {"WWW.gith", 10, {}},
        {"github", 10, {}},  // a whole title is not suggested
        {"hub", 10, {}},     // the beginning only
        {"", 10, {}},
        {"http://www.", 10, {}},
        {"git", 0, {}},
        {"git", -1, {"GitHub", "GitLab", "Gitea"}},  // compared unsigned
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Manager::templatesNamesMatchingWith(c.typed, c.count), c.expected) << c.typed << " " << c.count;
    }
}

TEST_F(WebSitesCompletionTest, AChosenTitleGivesTheTemplatesInformation) {
    using platform::Value;
    // The complete title works here, although the suggestions leave out a title that is already
    // typed in full.
    const auto github = Manager::templateNeededInfoForCreationWithName("GitHub");
    EXPECT_EQ(github.at("title").stringOr(), "GitHub");
    EXPECT_EQ(github.at("icon").stringOr(), "Icon_GitHub.png");
    EXPECT_EQ(github.at("url").stringOr(), "https://github.com");

    // Anywhere in the title, any case; the first template that matches.
    EXPECT_EQ(Manager::templateNeededInfoForCreationWithName("LAB").at("title").stringOr(), "GitLab");
    // Without an icon the key is left out.
    const auto gitea = Manager::templateNeededInfoForCreationWithName("gitea");
    EXPECT_EQ(gitea.count("icon"), 0u);
    EXPECT_EQ(gitea.at("url").stringOr(), "https://gitea.io");
    // A template without an address can still be chosen.
    const auto giphy = Manager::templateNeededInfoForCreationWithName("Giphy");
    EXPECT_EQ(giphy.at("title").stringOr(), "Giphy");
    // Both a missing key and an empty value are accepted as "no address".
    EXPECT_TRUE(giphy.count("url") == 0 || giphy.at("url").stringOr().empty());

    // No match gives an empty map, so callers must check for the keys before using them.
    EXPECT_TRUE(Manager::templateNeededInfoForCreationWithName("nowhere").empty());
}

TEST_F(WebSitesCompletionTest, AStoreWithoutTheSetGivesNothingAndIsAskedAgain) {
    auto set = configItem(kWebLoginTemplate)->PREVIEW_SET();
    ASSERT_TRUE(set);
    // Kept so that the set can get its own name back further down.
    const auto name = set->NAME();
    // The set is found by its name, so renaming it has the same effect as a store without it.
    set->setNAME(std::string("Renamed"));
    PreviewFactory::resetSharedInstance();
    EXPECT_TRUE(Manager::webTemplates().empty());
    EXPECT_TRUE(Manager::templatesNamesMatchingWith("git", 2).empty());
    EXPECT_TRUE(Manager::templateNeededInfoForCreationWithName("GitHub").empty());

    set->setNAME(name);
    PreviewFactory::resetSharedInstance();
    // The manager itself is not reset here. The match shows that the empty result from before was
    // not kept, and that the templates are read again once the set can be found.
    EXPECT_EQ(Manager::templatesNamesMatchingWith("gith", 2), Titles{"GitHub"});
}

}  // namespace
}  // namespace kestrin::test
