/*
 * Checks what an item's controller makes of its field values: which login, password and address
 * count as the main ones, how content is split into dictionaries and saved back, how tab, card
 * side and background are kept, and what a search text finds. SetUp adds website fields to the
 * template before making the item from it, so the tests can fill card, note and website fields by
 * name. Several tests also look at dbItem(), the record beneath the controller, to see what was
 * really stored.
 */
#include "items/IconGlyphs.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "store/Vault.h"
#include "tests/items/ItemsFixture.h"

namespace kestrin::test {
namespace {

class ItemContentTest : public ItemsTest {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests use `item` without
    // checking it.
    void SetUp() override {
        ItemsTest::SetUp();
        addWebsiteFields(kEmailTemplate);
        item = newItem(kEmailTemplate);
        ASSERT_TRUE(item);
    }

    // The ASSERT returns from this helper only, so the calling test goes on after a failure. The
    // map hands the fields over sorted by name, not in the order the caller wrote them.
    void fill(const std::map<std::string, std::string>& values) {
        for (const auto& [name, value] : values) ASSERT_TRUE(item->setValueForFieldName(value, name)) << name;
    }

    std::shared_ptr<ItemInterationController> item;
};

TEST_F(ItemContentTest, MainPositionThePasswordDecidesFirst) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> values;
        int position;
        // An empty optional means that there is no such value, which is not the same as an empty
        // text.
        std::optional<std::string> login, password, url;
    };
    const auto none = std::nullopt;
    // Position 1 is the card, 2 the website, 0 neither. A password settles it first: with "u1" on
    // the card but "wp" on the website, the answer is 2 and the login is "wl". The other values
    // then come from that same place, so a password on the card gives no address even though the
    // website has one.
    const std::vector<Case> cases = {
        {"nothing filled", {}, 0, none, none, none},
        {"card login only", {{"Username", "u1"}}, 1, "u1", none, none},
        {"website password beats card login",
         {{"Username", "u1"}, {"addWebsitePassword", "wp"}, {"addWebsiteLogin", "wl"}},
         2,
         "wl",
         "wp",
         none},
        {"card password first",
         {{"Password", "cp"}, {"addWebsitePassword", "wp"}, {"addWebsiteUrl", "https://w"}},
         1,
         none,
         "cp",
         none},
        {"website address only", {{"addWebsiteUrl", "https://w"}}, 2, none, none, "https://w"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new item, since values left from the case before would take part
        // in the decision.
        item = newItem(kEmailTemplate);
        fill(c.values);
        EXPECT_EQ(item->mainPosition(), c.position);
        EXPECT_EQ(item->mainLogin(), c.login);
        EXPECT_EQ(item->mainPassword(), c.password);
        EXPECT_EQ(item->mainURL(), c.url);
        EXPECT_EQ(item->containAtLeastOnePasswordInformation(), c.password.has_value());
    }
}

TEST_F(ItemContentTest, MainFieldNamesAndPasswords) {
    EXPECT_EQ(ItemInterationController::mainCardLoginFieldNameForXIBName("LoginAppleStore"), "Login");
    EXPECT_EQ(ItemInterationController::mainCardLoginFieldNameForXIBName("LoginAppleID"), "Login");
    EXPECT_EQ(ItemInterationController::mainCardLoginFieldNameForXIBName("Login"), "Username");
    EXPECT_EQ(ItemInterationController::possibleFieldNameForLogin(),
              (std::vector<std::string>{"Login", "Username", "addWebsiteLogin"}));

    // Card and website both have a password here: passwords() lists the card's first, and that one
    // is the main password.
    fill({{"Password", "card"}, {"addWebsitePassword", "site"}, {"Username", "me"}, {"Url", "https://x"}});
    EXPECT_EQ(item->passwords(), (std::vector<std::string>{"card", "site"}));
    EXPECT_EQ(item->mainPasswordFieldValue(), "card");
    EXPECT_EQ(item->mainUsernameFieldValue(), "me");
    EXPECT_TRUE(item->isMainURLAvailable());
    // The login is shown in front of the glyph, while the password variants give the glyph alone.
    EXPECT_EQ(item->mainLoginWithIconCopy(), "me \uF0C5");
    EXPECT_EQ(item->mainPasswordWithIconCopy(), "\uF0C5");  // never the password itself
    EXPECT_EQ(item->mainPasswordWithIconEye(), "\uF06E");
    EXPECT_EQ(item->mainPasswordWithCopyTooltip(), "Copy the password to your clipboard");

    std::string shown;
    // showPassword returns nothing and posts the text in a notification whose object is the item.
    // The test reads `shown` right after the call, so delivery has to be synchronous.
    auto token = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        "displayInLargeString", item.get(),
        [&](const platform::NSNotification& n) { shown = n.userInfo["text"].stringOr(); });
    item->showPassword();
    EXPECT_EQ(shown, "card");

    // With nothing filled in, the variants with an icon give no value at all, so no lone glyph
    // appears, while mainPasswordFieldValue gives an empty string.
    auto empty = newItem(kEmailTemplate);
    EXPECT_FALSE(empty->mainLoginWithIconCopy());
    EXPECT_FALSE(empty->mainPasswordWithIconEye());
    EXPECT_TRUE(empty->passwords().empty());
    EXPECT_EQ(empty->mainPasswordFieldValue(), "");
}

TEST_F(ItemContentTest, ContentDictionariesSplitTheCardFromTheNotes) {
    fill({{"Username", "kim"}, {"addNote", "remember"}});
    auto card = item->dataContentForMainCard();
    const auto* cardFields = card["fieldInfo"].dictionary();
    ASSERT_TRUE(cardFields);
    EXPECT_TRUE(cardFields->count("Username"));
    EXPECT_FALSE(cardFields->count("addNote"));
    EXPECT_EQ(card["fieldInfo"]["Username"]["text"].stringOr(), "kim");
    auto notes = item->dataContentForNoteAndMore();
    EXPECT_EQ(notes["fieldInfo"]["addNote"]["text"].stringOr(), "remember");
    EXPECT_EQ(notes["additionnalInfo"]["tabSelected"].stringOr(), "tabNote");
    // Only the note counts; the user name is card content.
    EXPECT_EQ(item->numberOfInformationInNoteContactAndWeb(), 1);

    // Saving card content: known names change, unknown ones are ignored.
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    // Builds the nesting that the content getters return: fieldInfo, then the field's name, then
    // its text.
    platform::Value content;
    platform::Value fields;
    platform::Value entry;
    entry.set("text", "lee");
    fields.set("Username", entry);
    fields.set("NotAField", entry);
    content.set("fieldInfo", fields);
    EXPECT_TRUE(item->setValueForDataContent(content));
    EXPECT_EQ(item->getValueForFieldName("Username"), "lee");
    EXPECT_TRUE(item->requiereThumbnailRegeneration());

    // Commits the changes above, so that hasBeenUpdated below speaks only for the content with the
    // unknown name.
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    platform::Value onlyUnknown;
    platform::Value unknownFields;
    unknownFields.set("NotAField", entry);
    onlyUnknown.set("fieldInfo", unknownFields);
    // The answer is true although no name was known, so it does not tell whether anything changed;
    // hasBeenUpdated does.
    EXPECT_TRUE(item->setValueForDataContent(onlyUnknown));
    EXPECT_FALSE(item->hasBeenUpdated());

    // Note content: no thumbnail change, and the tab it names.
    platform::Value note;
    platform::Value noteFields;
    platform::Value noteEntry;
    noteEntry.set("text", "new note");
    noteFields.set("addNote", noteEntry);
    note.set("fieldInfo", noteFields);
    platform::Value extra;
    extra.set("tabSelected", "tabWeb");
    note.set("additionnalInfo", extra);
    EXPECT_TRUE(item->setValueForNoteContent(note));
    EXPECT_EQ(item->getValueForFieldName("addNote"), "new note");
    EXPECT_FALSE(item->requiereThumbnailRegeneration());
    EXPECT_EQ(item->tabSelected(), "tabWeb");
}

TEST_F(ItemContentTest, TabAndCardSide) {
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    item->setTabSelected(std::string("tabNote"));  // the default tab on an item with none stored
    EXPECT_FALSE(item->dbItem()->CURRENT_OPENED_TAB());
    EXPECT_FALSE(item->hasBeenUpdated());
    // With nothing stored, the front side is the answer.
    EXPECT_EQ(item->cardSide(), "frontSide");
    EXPECT_TRUE(item->isFrontCardSide());

    // Tab and side share one stored string, here "tabNote" followed by "frontSide". Changing one
    // must keep the other: the new side gives "tabNotebackSide", and the new tab then gives
    // "tabContactbackSide".
    item->dbItem()->setCURRENT_OPENED_TAB(std::string("tabNotefrontSide"));
    item->setCardSide("backSide");
    EXPECT_EQ(item->dbItem()->CURRENT_OPENED_TAB(), "tabNotebackSide");
    EXPECT_EQ(item->tabSelected(), "tabNote");
    EXPECT_FALSE(item->isFrontCardSide());
    EXPECT_TRUE(item->requiereThumbnailRegeneration());

    item->setTabSelected(std::string("tabContact"));
    EXPECT_EQ(item->dbItem()->CURRENT_OPENED_TAB(), "tabContactbackSide");
}

TEST_F(ItemContentTest, CardBackgroundAndLabelColour) {
    struct Case {
        std::optional<std::string> background;
        bool dark;
        bool field;
    };
    // Both answers follow from the file name. In these names WT goes with a dark background unless
    // the image is the transparent one, BK goes with a light one, and an F right after either asks
    // for a field background.
    for (const Case& c :
         {Case{std::string("Safe_WT_Landscape.png"), true, false},
          Case{std::string("Safe_WT_transparent.png"), false, false}, Case{std::string("Paper_WTF_x.png"), true, true},
          Case{std::string("Paper_BKF_x.png"), false, true}, Case{std::string("Plain_BK.png"), false, false},
          Case{std::string(""), true, false}}) {
        item->setCustomBackgoundImageFile(c.background);
        EXPECT_EQ(item->labelIsOnDarkBackground(), c.dark) << *c.background;
        EXPECT_EQ(item->needBackgroundField(), c.field) << *c.background;
        EXPECT_TRUE(item->hasCustomCardBackground());
    }
    item->setCustomBackgoundImageFile(std::string("Wood.png"));
    // The name is set with .png and comes back with .jpg, so the result must not be compared with
    // the stored name.
    EXPECT_EQ(item->getBackgroundImageFile(), "Wood.jpg");
    // No background: the template's is copied in.
    item->dbItem()->setBackgroundImage(std::nullopt);
    // This getter also writes: it stores the template's .png name in the record, which the next
    // check reads.
    EXPECT_EQ(item->getBackgroundImageFile(), "CardBackground_WT_EmailAccount.jpg");
    EXPECT_EQ(item->dbItem()->BackgroundImage(), "CardBackground_WT_EmailAccount.png");
    item->setCustomBackgoundImageFile(std::string("Other.png"));
    item->resetCustomBackground();
    EXPECT_EQ(item->dbItem()->BackgroundImage(), "CardBackground_WT_EmailAccount.png");
    EXPECT_TRUE(item->canBackgroundCardBeModified());
    EXPECT_EQ(templateIC(kEmailTemplate)->getBackgroundImageFile(), "CardBackground_WT_EmailAccount.jpg");
}

TEST_F(ItemContentTest, FullTextSearchTerms) {
    // Accents and capitals differ on purpose: the search has to see all four spellings as one
    // word.
    fill({{"Username", "Crème brûlée"}, {"addNote", "creme creme CREME"}});
    ASSERT_TRUE(item->setTitle(std::string("Dessert")));
    // The record keeps the file name encrypted, so it is stored that way here. Its extension is in
    // capitals and must still match "kind:pdf".
    item->dbItem()->setENC_FILE_NAME(Vault::app()->files()->encryptStringForDeviceRef(
        std::string("Recipe.PDF"), CryptoHelper::getDeviceID()));

    using Hits = std::map<std::string, int64_t>;
    struct Case {
        const char* text;
        Hits hits;
    };
    // Maps each term found to its number of hits. "creme" gives 4, one from the user name and
    // three from the note. The key is the term in lower case with its accents kept, so "CRÈME" is
    // reported as "crème" with the same 4 hits. A term that finds nothing has no entry.
    const std::vector<Case> cases = {
        {"Kind:PDF  favorite:yes", {{"kind:pdf", 1}}},
        {"kind:p", {{"kind:p", 1}}},
        {"kind:", {}},
        {"kind:picture", {}},
        {"favorite:no", {{"favorite:no", 1}}},
        {"favorite:maybe", {}},
        {"*", {{"*", 1}}},
        {"creme", {{"creme", 4}}},
        {"CRÈME dessert", {{"crème", 4}, {"dessert", 1}}},
        {"cat:category", {{"cat:category", 1}}},
        {"cat:cat-1", {{"cat:cat-1", 1}}},
        {"cat:other", {}},
        {"nowhere", {}},
        {"   ", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(item->fullTextSearchWithString(c.text), c.hits) << c.text;

    item->setFavorite(true);
    EXPECT_EQ(item->fullTextSearchWithString("favorite:YES"), (Hits{{"favorite:yes", 1}}));
    EXPECT_TRUE(item->contains(std::string("BRÛLÉE")));
    // An empty text is contained in any item, an absent one in none.
    EXPECT_TRUE(item->contains(std::string()));
    EXPECT_FALSE(item->contains(std::nullopt));
    EXPECT_FALSE(item->contains(std::string("absent")));
    EXPECT_EQ(item->nbOccurrencesOfString("creme"), 4u);
}

TEST_F(ItemContentTest, KindWordsFollowTheDocumentType) {
    // Gives the record a file name and puts a new controller over it. No document is written, so
    // the kind can come only from the name.
    auto named = [&](const std::string& fileName) {
        auto other = newItem(kNoteTemplate);
        other->dbItem()->setENC_FILE_NAME(
            Vault::app()->files()->encryptStringForDeviceRef(fileName, CryptoHelper::getDeviceID()));
        return ItemInterationController::initWithItem(other->dbItem());
    };
    // The name decides before the extension does: "scan.jpg" is a scanned card and not a picture,
    // although "a.png" is one.
    EXPECT_EQ(named("scan.jpg")->docType(), 3);
    EXPECT_TRUE(named("scan.jpg")->isMatchingFileType("scancard"));
    EXPECT_TRUE(named("scanDoubleFace.jpg")->isMatchingFileType("scancard"));
    EXPECT_FALSE(named("scan.jpg")->isMatchingFileType("picture"));
    for (const char* word : {"image", "picture", "photo"}) EXPECT_TRUE(named("a.png")->isMatchingFileType(word));
    EXPECT_TRUE(named("film.mov")->isMatchingFileType("video"));
    EXPECT_TRUE(named("deck.pptx")->isMatchingFileType("pt"));
    EXPECT_FALSE(newItem(kNoteTemplate)->isMatchingFileType("pdf"));
    EXPECT_EQ(newItem(kNoteTemplate)->docType(), 1);
    EXPECT_FALSE(newItem(kNoteTemplate)->hasFileDocument());
    EXPECT_TRUE(named("a.png")->hasFileDocument());
    // An item with a document cannot change its card background, unlike the plain item in the
    // background test above.
    EXPECT_FALSE(named("a.png")->canBackgroundCardBeModified());
}

}  // namespace
}  // namespace kestrin::test
