// The item model's side of the password tools: reused main passwords, found
// by the similar-password detection, and an item's web login handed to the
// browser-link manager.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "browser/BrowserLinkManager.h"
#include "browser/PasswordCorrelationReuse.h"
#include "items/ItemURLOpening.h"
#include "items/PasswordReuse.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/items/ItemsFixture.h"
#include "tests/support/RecordingLogger.h"

namespace kestrin::test {
namespace {

// Counts the questions asked and finds nothing.
class CountingReuse : public PasswordReuse {
public:
    double defaultMinScore() const override { return 5.0; }
    std::vector<ScoredItem> itemScoredInfosInContext(const ContextObject&, const std::string&,
                                                     const std::vector<std::string>&) const override {
        ++asked;
        return {};
    }
    unsigned long numberOfCompromisedPasswordInContext(const ContextObject&, const std::string&,
                                                       const std::vector<std::string>&, double) const override {
        ++asked;
        return 0;
    }
    // Mutable because the overridden questions are const.
    mutable int asked = 0;
};

// Records what it is handed.
class RecordingOpening : public ItemURLOpening {
public:
    struct Handed {
        // The order follows openURL: address, password, login. All three are strings, so a swap
        // would compile and show up just in the comparison.
        std::string url, password, login;
        bool operator==(const Handed&) const = default;
    };
    void openURL(const std::string& url, const std::string& password, const std::string& login) const override {
        handed.push_back({url, password, login});
    }
    mutable std::vector<Handed> handed;
};

class ItemPasswordToolsTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        // Adds the addWebsite fields to the web login template, so that one item can hold a second
        // web login beside its main one.
        addWebsiteFields(kWebLoginTemplate);
    }
    void TearDown() override {
        // Both shared objects outlive a test; clearing them keeps one test's finder or opener out
        // of the next.
        PasswordReuse::setShared(nullptr);
        ItemURLOpening::setShared(nullptr);
        ItemsTest::TearDown();
    }
    // A committed web login item with these field values.
    std::shared_ptr<ItemInterationController> item(const std::map<std::string, std::string>& values) {
        auto made = newItem();
        // EXPECT is used because googletest's ASSERT macros need a function that returns void.
        EXPECT_TRUE(made);
        for (const auto& [name, value] : values) EXPECT_TRUE(made->setValueForFieldName(value, name)) << name;
        // The item is committed before it is returned, because the similar-password search looks
        // through stored items.
        EXPECT_TRUE(made->commitChangesWithChangeNotification(false));
        return made;
    }
};

TEST_F(ItemPasswordToolsTest, AMainPasswordIsCompromisedByTheOtherItemsOfItsStoreCloserThanFive) {
    PasswordCorrelationReuse::install();
    auto subject = item({{"Password", "Secret1"}});
    struct Other {
        const char* what;
        const char* field;
        const char* password;
        float score;  // nothing stored: no main password, never scored
    };
    // Scores are edit distances from "secret1", after trimming and lower-casing. "sec" lacks four
    // characters and scores 4; "se" lacks five and scores 5, which is no longer below the limit of
    // five.
    const Other others[] = {
        {"the same password", "Password", "Secret1", 0},
        {"the same but for case and the ends", "Password", " secret1\n", 0},
        {"as a web-site password", "addWebsitePassword", "SECRET1", 0},
        {"two letters swapped", "Password", "Secert1", 1},
        {"one letter added", "Password", "Secret12", 1},
        {"at distance 4", "Password", "sec", 4},
        {"at distance 5: not counted", "Password", "se", 5},
        {"nothing alike", "Password", "zq-90-xw", 8},
        {"no main password", "Username", "ann", -1},
    };
    // Keyed by the password as stored, so the rows need distinct texts. Three of them differ in
    // case or outer white space alone and still get entries of their own.
    std::map<std::string, float> expected;
    for (const auto& other : others) {
        item({{other.field, other.password}});
        // The negative score marks the row without a main password, which must not turn up among
        // the cards.
        if (other.score >= 0) expected[other.password] = other.score;
    }
    // The scores 0, 0, 0, 1, 1 and 4 are below five; 5 and 8 are not.
    EXPECT_EQ(subject->numberOfCompromisedPassword(), 6u);
    EXPECT_EQ(subject->numberOfCompromisedPasswordDesc(), "6");
    EXPECT_TRUE(subject->securityIsCompromised());
    const auto cards = subject->compromisedCards();
    ASSERT_TRUE(cards);
    std::map<std::string, float> scored;
    for (const auto& card : *cards) {
        EXPECT_FALSE(card.itemIC->isEqual(*subject));  // never the item itself
        scored[card.password] = card.score;
    }
    // The cards hold the distant items too: the limit applies to the count, not to this list.
    EXPECT_EQ(scored, expected);

    // A password nobody else has: nothing reused, every other item still scored.
    auto unique = item({{"Password", "Only-Mine-77"}});
    EXPECT_EQ(unique->numberOfCompromisedPassword(), 0u);
    EXPECT_EQ(unique->numberOfCompromisedPasswordDesc(), "0");
    EXPECT_FALSE(unique->securityIsCompromised());
    ASSERT_TRUE(unique->compromisedCards());
    // Eight scored rows and the subject make nine. The new item is left out of its own list.
    EXPECT_EQ(unique->compromisedCards()->size(), expected.size() + 1);  // the subject too
}

TEST_F(ItemPasswordToolsTest, AnItemWithoutAMainPasswordAsksNothing) {
    auto finder = std::make_shared<CountingReuse>();
    PasswordReuse::setShared(finder);
    auto subject = item({{"Username", "ann"}, {"Url", "site.example"}});
    EXPECT_EQ(subject->numberOfCompromisedPassword(), 0u);
    EXPECT_EQ(subject->numberOfCompromisedPasswordDesc(), "0");
    EXPECT_FALSE(subject->securityIsCompromised());
    // No list at all, unlike the filled list that an item with a unique password gets above.
    EXPECT_FALSE(subject->compromisedCards());
    // The zeros above come from the item itself, without a search of the store.
    EXPECT_EQ(finder->asked, 0);
}

TEST_F(ItemPasswordToolsTest, OpeningAnAddressHandsTheOneWebLoginOfTheFieldOver) {
    using Handed = RecordingOpening::Handed;
    // Both web logins are filled with different values, so a mix-up of their addresses, logins or
    // passwords would show.
    auto both = item({{"Url", "site.example/in"}, {"Username", "ann"}, {"Password", "pw"},
                      {"addWebsiteUrl", "https://web.example/"}, {"addWebsiteLogin", "wl"},
                      {"addWebsitePassword", "wp"}});
    auto none = item({{"Username", "ann"}, {"Password", "pw"}});
    struct Case {
        const char* what;
        std::shared_ptr<ITEM> item;
        std::optional<std::string> field;
        std::vector<Handed> handed;
    };
    const Case cases[] = {
        {"the main address, made usable", both->dbItem(), "Url", {{"http://site.example/in", "pw", "ann"}}},
        {"the web-site address", both->dbItem(), "addWebsiteUrl", {{"https://web.example/", "wp", "wl"}}},
        {"two web logins for any field", both->dbItem(), std::nullopt, {}},
        {"no address", none->dbItem(), "Url", {}},
        {"another field", both->dbItem(), "Username", {}},
        {"no item", nullptr, "Url", {}},
    };
    // This one controller serves all rows; the item to open is passed in, so it can be another
    // item or none.
    auto field = both->getFieldInteractionControllerForFieldName("Url");
    ASSERT_TRUE(field);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto opening = std::make_shared<RecordingOpening>();
        ItemURLOpening::setShared(opening);
        auto logger = std::make_shared<RecordingLogger>();
        platform::DDLog::addLogger(logger);
        field->openURLFieldName(c.field, c.item);
        // Flushed before the checks so that messages still queued reach the logger, which is then
        // removed so that the next row's messages do not land in it.
        platform::DDLog::flushLog();
        platform::DDLog::removeLogger(logger);
        EXPECT_EQ(opening->handed, c.handed);
        // The message is expected exactly when nothing was handed over. Its spelling has to match
        // the logged text letter for letter.
        EXPECT_EQ(logger->contains("unexpeted case in openURLFiledName"), c.handed.empty());
        // The main password must stay out of the log, whether the address was opened or not.
        EXPECT_FALSE(logger->contains("pw"));
    }

    // The app's browser-link manager takes the hand-over: it copies the password.
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    std::vector<std::string> copied;
    auto manager = std::make_shared<BrowserLinkManager>(defaults, [&](const std::string& text) { copied.push_back(text); });
    // Just the switch is turned on. The choice between login and password is left unset, which
    // means the password.
    manager->setIsCopyOptionActivated(true);
    ItemURLOpening::setShared(manager);
    field->openURLFieldName("Url", both->dbItem());
    EXPECT_EQ(copied, std::vector<std::string>{"pw"});
}

}  // namespace
}  // namespace kestrin::test
