/*
 * Tests which item templates the user is offered and how they are filtered, sorted, searched,
 * sectioned and grouped into sets. Templates are put into the configuration store unsaved, after
 * which the shared factory is dropped, so that the next request builds one that reads them. Tests
 * therefore ask for the factory again after adding a template instead of holding on to it.
 * Expectations mix seeded templates with added ones, so a change to the seed data can move counts
 * and orders here. The last test installs a process-wide localizer and removes it before it ends.
 */
#include "items/templates/ITEM+Type.h"
#include "items/TemplateText.h"
#include "items/templates/PREVIEW_SET+IC.h"
#include "items/templates/PreviewSetContext.h"
#include "items/templates/PreviewSetFactory.h"
#include "store/EncFileManagement.h"
#include "store/PREVIEW_SET.h"
#include "store/TYPE.h"
#include "store/TYPE_SECTION.h"
#include "store/Vault.h"
#include "tests/items/ItemsFixture.h"

namespace kestrin::test {
namespace {

class TemplatesTest : public ItemsTest {
protected:
    // The process's template factory, as it is now (a test may reset it).
    static std::shared_ptr<PreviewFactory> templates() { return PreviewFactory::sharedInstance(); }
    // The defaults describe a template that is offered, so a test names only what it varies:
    // availability 0 alone turns it into one offered nowhere. Field order matters, because
    // designated initialisers must follow it and one test fills id and title by position.
    struct Spec {
        std::string id;
        std::string title;
        // Optional because a missing section and an empty one are different inputs; the section
        // test needs both.
        std::optional<std::string> section = std::string("1-SPECIFIC");
        double order = 1;
        int64_t availability = 1;
        std::string criteria = "";
        std::string pack = "International";
        std::string set = "Web Accounts";
    };

    // A template of our own in the configuration store (not saved), of the WebLogin type.
    std::shared_ptr<ITEM> addTemplate(const Spec& spec) {
        auto moc = config()->moc();
        auto item = std::dynamic_pointer_cast<ITEM>(moc->insertNewObjectForEntityForName(ITEM::kEntityName));
        item->setITEM_ID(spec.id);
        item->setIS_DEFAULT(std::string("P"));
        item->setENCRYPT_DEVICE(std::string("RXDJ-CTH"));
        // The title is stored encrypted, under the same device reference that the row carries in
        // ENCRYPT_DEVICE. The two strings belong together and must be changed together.
        item->setENC_ITEM_NAME(Vault::app()->files()->encryptStringForDeviceRef(spec.title, "RXDJ-CTH"));
        item->setPREVIEW_SECTION(spec.section);
        item->setORDER(spec.order);
        item->setdeviceAvailability(spec.availability);
        item->setSEARCH_CRITERIA(spec.criteria);
        item->setCAT_NAME(spec.pack);
        // The type is borrowed from the seeded web login, so the new template points to an
        // existing TYPE row. It stays a WebLogin whichever set it is put in.
        auto webLogin = configItem(kWebLoginTemplate);
        item->setTYPE_REL(webLogin->TYPE_REL());
        item->setCONFIG_TYPENAME(std::string("WebLogin"));
        item->setPREVIEW_SET(setNamed(spec.set));
        // This must come last: setNamed above goes through the shared factory and may make it read
        // its lists before the template is complete. The next call to templates() then starts from
        // a new factory.
        PreviewFactory::resetSharedInstance();
        return item;
    }

    // Sets are reached through the templates that belong to them, so a set without templates is
    // not found and gives nullptr. The test list is searched because availability does not narrow
    // it.
    std::shared_ptr<PREVIEW_SET> setNamed(const std::string& name) {
        for (const auto& item : templates()->previewAvailableForTest())
            if (auto set = item->PREVIEW_SET(); set && set->NAME() == name) return set;
        return nullptr;
    }

    // A template without an identifier appears as an empty string rather than being skipped, so
    // the result is as long as the input.
    static std::vector<std::string> ids(const PreviewFactory::Items& items) {
        std::vector<std::string> out;
        for (const auto& item : items) out.push_back(item->ITEM_ID().value_or(""));
        return out;
    }
    static bool listed(const std::string& id) {
        const auto all = ids(templates()->previewAvailableForUser());
        return std::find(all.begin(), all.end(), id) != all.end();
    }
    static std::vector<std::string> titles(const PreviewFactory::Items& items) {
        std::vector<std::string> out;
        for (const auto& item : items) out.push_back(previewIC::title(*item).value_or(""));
        return out;
    }
};

TEST_F(TemplatesTest, TheUsersListFollowsAvailabilityAndIsSortedBySectionThenOrder) {
    auto list = templates()->previewAvailableForUser();
    // Every seeded template but the picture one and the new-item menu's quick
    // web login, which are never searchable.
    EXPECT_EQ(list.size(), templates()->previewAvailableForTest().size() - 2);
    EXPECT_FALSE(listed("3DCA6D63-2315-4E29-BF72-2F6C651DCEA5"));
    EXPECT_FALSE(listed("A2C4C5CB-CCA2-48F9-8031-14CC112C350F"));
    // Neighbours are compared pairwise, which is enough to prove the whole order. Sections descend
    // ("1-SPECIFIC" comes before "0-GENERIC") while ORDER ascends inside one section. A missing
    // section reads as "" and therefore sorts last; equal ORDER values may stand either way.
    for (size_t i = 1; i < list.size(); ++i) {
        const auto a = list[i - 1]->PREVIEW_SECTION().value_or(""), b = list[i]->PREVIEW_SECTION().value_or("");
        EXPECT_GE(a, b);
        if (a == b) {
            EXPECT_LE(list[i - 1]->ORDER(), list[i]->ORDER());
        }
    }

    struct Case {
        Spec spec;
        bool offered;
    };
    // Availability 17 is 16 + 1 and is offered just as 1 is, while 0 and 2, which lack the lowest
    // bit, are not. The rows with ALWAYS that are still refused show that this criterion overrides
    // neither the pack nor a retired identifier.
    const std::vector<Case> cases = {
        {{.id = "T-IOS", .title = "Offered"}, true},
        {{.id = "T-IOS-WEB", .title = "Offered too", .availability = 17}, true},
        {{.id = "T-NONE", .title = "Nowhere", .availability = 0}, false},
        {{.id = "T-MAC", .title = "Desktop only", .availability = 2}, false},
        {{.id = "T-NEVER", .title = "Never", .criteria = "NEVER"}, false},
        {{.id = "T-BROWSER", .title = "Browser", .criteria = "PRIVATE_BROWSER_ONLY"}, false},
        {{.id = "T-PACK", .title = "Elsewhere", .criteria = "ALWAYS", .pack = "Japan"}, false},
        {{.id = "FABEBB2D-FD4D-48DA-B1A5-CFB2C0711DA2", .title = "Retired", .criteria = "ALWAYS"}, false},
        {{.id = "29CC5472-41D8-4FD6-9EAE-1501E9BE4216", .title = "Retired too"}, false},
    };
    for (const auto& c : cases) {
        // Templates of earlier rows stay in the store, which is why the checks after the loop can
        // look them up again by identifier.
        auto item = addTemplate(c.spec);
        // The check on a single template and the factory's list have to agree, so both are asked
        // for each row.
        EXPECT_EQ(previewIC::isAvailableForUser(*item), c.offered) << c.spec.id;
        EXPECT_EQ(listed(c.spec.id), c.offered) << c.spec.id;
    }
    // Asking for all countries lifts the pack condition but not the criterion: T-PACK passes and
    // T-BROWSER still fails. The test check is looser again and accepts availability 0.
    EXPECT_FALSE(previewIC::isAvailableForUserAllOverTheWorld(*configItem("T-BROWSER")));
    EXPECT_TRUE(previewIC::isAvailableForUserAllOverTheWorld(*configItem("T-PACK")));
    EXPECT_TRUE(previewIC::isAvailableForTest(*configItem("T-NONE")));

    // The search never finds what the list does not hold.
    for (int option : {0, 1}) {
        // The term equals the title of T-BROWSER, so matching the text alone would find it; it
        // stays out because the search starts from the filtered list.
        auto found = ids(templates()->previewICForSearch("Browser", option));
        EXPECT_EQ(std::find(found.begin(), found.end(), "T-BROWSER"), found.end()) << option;
    }

    // The every-country list keeps all but the unsearchable ones; the test list keeps all.
    auto world = ids(templates()->previewAvailableAllOverTheWord());
    EXPECT_TRUE(std::find(world.begin(), world.end(), "T-PACK") != world.end());
    EXPECT_TRUE(std::find(world.begin(), world.end(), "T-NEVER") == world.end());
}

TEST_F(TemplatesTest, WithoutPacksNothingIsOfferedAndTheEmptyListIsNotKept) {
    // With this key gone no pack is offered, and even the seeded templates drop out. The reset
    // that follows makes the factory read the changed defaults instead of answering from a list
    // filled earlier.
    platform::NSUserDefaults::standardUserDefaults()->removeObjectForKey(previewIC::kLocalizationsKey);
    PreviewFactory::resetSharedInstance();
    EXPECT_TRUE(templates()->previewAvailableForUser().empty());
    // The factory is not reset between the two questions. Had it kept the empty answer, the list
    // would still be empty here.
    offerPacks({"All", "International"});
    EXPECT_FALSE(templates()->previewAvailableForUser().empty());
    // Once filled, the list stays for the process.
    offerPacks({});
    // A list built now would be empty, as the first expectation of this test shows, so a filled
    // one can only be the list that was kept.
    EXPECT_FALSE(templates()->previewAvailableForUser().empty());
}

TEST_F(TemplatesTest, SearchIgnoresCaseDiacriticsAndWidth) {
    addTemplate({.id = "T-ECRAN", .title = "Écran Géant"});
    addTemplate({.id = "T-STRASSE", .title = "Straße"});
    addTemplate({.id = "T-ALWAYS", .title = "Fallback", .criteria = "ALWAYS"});
    const std::string fullWidthEcran = "\uFF45\uFF43\uFF52\uFF41\uFF4E";  // ｅｃｒａｎ

    struct Case {
        std::string term;
        bool ecran;
    };
    // "Écran Géant" folds to "ecran geant". That holds "cran g" from its second letter on, so a
    // match may start inside a word and cross a space, but it does not hold "ecrans", because a
    // space follows the n. An empty term matches.
    for (const Case& c : {Case{"ecran", true}, Case{"GÉANT", true}, Case{"cran g", true}, Case{fullWidthEcran, true},
                          Case{"Écran Géant!", false}, Case{"ecrans", false}, Case{"", true}}) {
        auto found = ids(templates()->previewICForSearch(c.term, 0));
        EXPECT_EQ(std::find(found.begin(), found.end(), "T-ECRAN") != found.end(), c.ecran) << c.term;
    }
    auto street = configItem("T-STRASSE");
    EXPECT_TRUE(previewIC::contains(*street, "strasse"));  // folded as the item search folds: "ß" is "ss"
    // The capital sharp s folds like the small one, so both the term and the title become
    // "strasse".
    EXPECT_TRUE(previewIC::contains(*street, "STRAẞE"));
    EXPECT_TRUE(previewIC::contains(*street, ""));
    EXPECT_FALSE(previewIC::contains(*street, "Straße Straße"));

    // Option 1: the always-searchable templates the term misses; never both options.
    auto best = ids(templates()->previewICForSearch("ecran", 0));
    auto other = ids(templates()->previewICForSearch("ecran", 1));
    EXPECT_EQ(best, (std::vector<std::string>{"T-ECRAN"}));
    EXPECT_TRUE(std::find(other.begin(), other.end(), "T-ALWAYS") != other.end());
    EXPECT_TRUE(std::find(other.begin(), other.end(), kWebLoginTemplate) != other.end());  // seeded "ALWAYS"
    // No template may be in both answers, since previewItemICSearch puts the two together and
    // would otherwise show it twice.
    for (const auto& id : other) {
        EXPECT_EQ(std::find(best.begin(), best.end(), id), best.end());
    }
    // An option other than 0 and 1 gives an empty result, not a fallback to one of them.
    EXPECT_TRUE(templates()->previewICForSearch("ecran", 2).empty());
    auto controllers = templates()->previewItemICSearch("ecran");
    // The combined search holds the text matches first and the always-searchable templates after
    // them. With T-ECRAN as the single match, it must be the first controller; the assertion on
    // the size guards the access by index.
    ASSERT_EQ(controllers.size(), best.size() + other.size());
    EXPECT_EQ(controllers[0]->itemID(), "T-ECRAN");
    EXPECT_TRUE(templates()->previewICForSearch("ecran", 1).size() >= 2);
    // An empty term matches the always-searchable templates as well, which leaves none that the
    // term misses.
    EXPECT_EQ(templates()->previewICForSearch("", 1).size(), 0u);
}

TEST_F(TemplatesTest, SectionsOfATemplateSet) {
    const auto set = setNamed("Networks");
    ASSERT_TRUE(set);
    // The three added templates differ in their section: a named one, none at all and an empty
    // one. The set already holds a seeded template in "0-GENERIC".
    addTemplate({.id = "T-S1", .title = "One", .section = std::string("1-SPECIFIC"), .set = "Networks"});
    addTemplate({.id = "T-NIL", .title = "Nil", .section = std::nullopt, .set = "Networks"});
    addTemplate({.id = "T-EMPTY", .title = "Empty", .section = std::string(""), .set = "Networks"});
    // T-NIL and T-EMPTY share the single "" entry, and the sections come in ascending order, the
    // reverse of the user's list.
    EXPECT_EQ(templates()->previewSectionForTemplateSet(set),
              (std::vector<std::string>{"", "0-GENERIC", "1-SPECIFIC"}));
    // Within a set the section is compared exactly, so T-NIL is not returned for "". Across all
    // sets, allPreviewForSection below treats a missing and an empty section alike and returns
    // both templates for either question.
    EXPECT_EQ(ids(templates()->previewForSection("", set)), (std::vector<std::string>{"T-EMPTY"}));
    EXPECT_EQ(ids(templates()->previewForSection("1-SPECIFIC", set)), (std::vector<std::string>{"T-S1"}));
    // Both templates have the same ORDER, so the identifiers are sorted before they are compared.
    auto loose = ids(templates()->allPreviewForSection(std::string("")));
    std::sort(loose.begin(), loose.end());
    EXPECT_EQ(loose, (std::vector<std::string>{"T-EMPTY", "T-NIL"}));
    EXPECT_EQ(ids(templates()->allPreviewForSection(std::nullopt)).size(), 2u);
    EXPECT_EQ(templates()->allPreviewSection(), (std::vector<std::string>{"", "0-GENERIC", "1-SPECIFIC"}));

    std::vector<std::string> bySection;
    for (const auto& controller : templates()->previewItemICForTemplateSet(set))
        bySection.push_back(*controller->itemID());
    // Section by section; a template without section is counted in the ""
    // section but only one whose section is "" is listed under it.
    EXPECT_EQ(bySection, (std::vector<std::string>{"T-EMPTY", "03D895EB-5612-4A06-A602-7C3F5A41B5F3", "T-S1"}));
    // This list is not derived from the stored templates: it names sections that allPreviewSection
    // did not find above, and it puts "" last.
    EXPECT_EQ(PreviewFactory::availablePreviewSection(),
              (std::vector<std::string>{"0-GENERIC", "1-SPECIFIC", "2-SHOPPING", "3-APPLE", ""}));
    EXPECT_EQ(PreviewFactory::localizedNameForSection("0-GENERIC"), "0-GENERIC");
    // The templates added to this set carry the WebLogin type, so membership in Networks does not
    // make them WiFi templates.
    EXPECT_EQ(ids(templates()->allPreviewForType("WiFi")),
              (std::vector<std::string>{"03D895EB-5612-4A06-A602-7C3F5A41B5F3"}));
    // An unknown identifier is skipped without leaving an empty entry: three are asked for and two
    // come back.
    auto chosen = templates()->previewWithIDs({kNoteTemplate, "T-S1", "unknown"});
    ASSERT_EQ(chosen.size(), 2u);
}

TEST_F(TemplatesTest, TemplateOperations) {
    auto item = configItem(kWebLoginTemplate);
    EXPECT_TRUE(previewIC::isPreview(*item));
    EXPECT_EQ(previewIC::englishTitle(*item), "Web Login");
    EXPECT_EQ(previewIC::title(*item), "Web Login");
    EXPECT_TRUE(previewIC::isOfType(*item, "WebLogin"));
    EXPECT_EQ(previewIC::masterType(*item), "WebLogin");
    EXPECT_TRUE(previewIC::isAlawaysAvailableInSearch(*item));

    struct Case {
        std::optional<std::string> stored;
        int reading;
    };
    // Reading loses detail: PRIVATE_BROWSER_ONLY and NEVER both give 2, and an unknown word gives
    // 0 like an empty or missing one. Since 2 is written as "NEVER" below, reading a browser-only
    // criterion and setting it again would change what is stored.
    for (const Case& c :
         {Case{std::string("ALWAYS"), 1}, Case{std::string("NEVER"), 2}, Case{std::string("PRIVATE_BROWSER_ONLY"), 2},
          Case{std::string(""), 0}, Case{std::nullopt, 0}, Case{std::string("SOMETIMES"), 0}}) {
        item->setSEARCH_CRITERIA(c.stored);
        EXPECT_EQ(previewIC::searchCriteria(*item), c.reading) << c.stored.value_or("none");
    }
    for (const auto& [value, stored] : std::vector<std::pair<int, std::string>>{{0, ""}, {1, "ALWAYS"}, {2, "NEVER"}}) {
        previewIC::setSearchCriteria(*item, value);
        EXPECT_EQ(item->SEARCH_CRITERIA(), stored);
    }
    // The loop above ended by storing "NEVER", and the value 3, which has no word of its own, must
    // not replace it.
    previewIC::setSearchCriteria(*item, 3);
    EXPECT_EQ(item->SEARCH_CRITERIA(), "NEVER");
    EXPECT_EQ(previewIC::depreactedItemId().size(), 5u);

    auto type = Type::typeToDicitonnary(*item);
    ASSERT_TRUE(type);
    EXPECT_EQ((*type)["CONFIG_TYPE_DESCRIPTION"].stringOr(), "Login and password of a web site");
    for (const auto& key : Type::unecessaryKeys()) EXPECT_FALSE(type->contains(key)) << key;
    EXPECT_EQ((*type)["ITEM_ID"].stringOr(), kWebLoginTemplate);
    EXPECT_EQ(Type::uniqueIdentifier(*item), "WebLogin");
    // Without a type there is nothing to describe, and the answer is no dictionary rather than an
    // empty one. This comes last because it takes the type away from the item used above.
    item->setTYPE_REL(nullptr);
    EXPECT_FALSE(Type::typeToDicitonnary(*item));
}

TEST_F(TemplatesTest, TemplateSetGroups) {
    auto groups = PreviewSetFactory::availablePreviewSetContextWithAll(false, templates());
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0]->title(), "Computer");
    EXPECT_EQ(groups[1]->title(), "Wallet");
    EXPECT_EQ(groups[2]->title(), "Others");
    // Asking with All adds that group in front, so the position of the other groups depends on the
    // flag.
    EXPECT_EQ(PreviewSetFactory::availablePreviewSetContextWithAll(true, templates())[0]->previewSetContext(),
              PreviewSetContext::All);
    EXPECT_EQ(groups[0]->localizedTitle(), "Username / Password");
    EXPECT_EQ(groups[1]->localizedDescription(), "Cards, IDs, bank account, ...");
    EXPECT_EQ(groups[2]->localizedDescription(), "");
    EXPECT_EQ(groups[1]->icon(), "MenuIcon_Wallet.png");
    EXPECT_FALSE(PreviewSetContext::previewSetContext(3, templates())->icon());
    EXPECT_FALSE(PreviewSetContext::previewSetContext(4, templates())->icon());
    // A number without a group of its own is not refused: 7 gives the group titled "Others".
    EXPECT_EQ(PreviewSetContext::previewSetContext(7, templates())->title(), "Others");

    // English titles are compared, so the result does not depend on a registered localizer.
    auto names = [](const std::shared_ptr<PreviewSetContext>& group) {
        std::vector<std::string> out;
        for (const auto& set : *group->previewSets()) out.push_back(IC::englishTitle(*set));
        return out;
    };
    EXPECT_EQ(names(groups[0]), (std::vector<std::string>{"Web Accounts", "E-mail Accounts", "Networks", "Software"}));

    // A retired set is in no group, not even All, which lists every other set by ORDER.
    auto diy = std::dynamic_pointer_cast<PREVIEW_SET>(
        config()->moc()->insertNewObjectForEntityForName(PREVIEW_SET::kEntityName));
    diy->setNAME(std::string("DIY Card"));
    // A low ORDER would bring this set towards the front of All, and it takes its section from
    // Networks, a Computer set. The first name and both counts below would show it if it were
    // listed.
    diy->setORDER(0.5);
    diy->setSECTION(setNamed("Networks")->SECTION());
    auto all = PreviewSetContext::previewSetContext(PreviewSetContext::All, templates());
    EXPECT_EQ(names(all).size(), 8u);
    EXPECT_EQ(names(all).front(), "Payment Cards");
    EXPECT_EQ(names(PreviewSetContext::previewSetContext(PreviewSetContext::Computer, templates())).size(), 4u);
    // All's templates are the whole user's list.
    EXPECT_EQ(all->previews().size(), templates()->previewAvailableForUser().size());

    // A template not offered is left out of the group and the set's controllers but counts in the set.
    auto web = setNamed("Web Accounts");
    addTemplate({.id = "T-HIDDEN", .title = "Hidden", .availability = 2, .set = "Web Accounts"});
    // The set counts its stored templates, the seeded one and T-HIDDEN, while itemICs keeps only
    // what the user is offered: 2 against 1.
    EXPECT_EQ(IC::previewCount(*web), 2u);
    EXPECT_EQ(IC::itemICs(*templates(), web).size(), 1u);
    auto computer = PreviewSetContext::previewSetContext(PreviewSetContext::Computer, templates());
    // From here on the local variable hides the fixture's templates() method, so the factory can
    // no longer be asked by that name in this test.
    auto templates = ids(computer->previews());
    EXPECT_TRUE(std::find(templates.begin(), templates.end(), "T-HIDDEN") == templates.end());
    EXPECT_EQ(computer->previewItemICs().size(), templates.size());
    EXPECT_EQ(IC::title(*web), "Web Accounts");
    EXPECT_EQ(IC::toDictionary(*web)["title"].stringOr(), "Web Accounts");
    EXPECT_EQ(IC::toDictionary(*web)["iconFile"].stringOr(), "PreviewSet_WebAccounts.png");

    auto sections = PreviewSetFactory::availableSection();
    ASSERT_TRUE(sections);
    EXPECT_EQ(sections->size(), 3u);
}

}  // namespace
TEST_F(TemplatesTest, TemplateTitlesAndFieldValuesGoThroughTheRegisteredLocalizer) {
    auto entry = addTemplate({"T-LOCAL", "Passport"});
    std::vector<std::pair<std::string, std::string>> asked;
    // The localizer wraps the key it is given, so "[Passport]" proves both that the English text
    // was the key and that the answer was used. It refers to the local vector and must not stay
    // registered after this test.
    TemplateText::setLocalizer([&asked](const std::string& key, const std::string& table) {
        asked.emplace_back(key, table);
        return "[" + key + "]";
    });
    EXPECT_EQ(previewIC::title(*entry), "[Passport]");
    auto set = setNamed("Web Accounts");
    ASSERT_TRUE(set);
    EXPECT_EQ(IC::title(*set), "[Web Accounts]");
    auto web = templateIC();
    ASSERT_TRUE(web);
    const auto english = previewIC::englishTitle(*configItem(kWebLoginTemplate));
    ASSERT_TRUE(english);
    EXPECT_EQ(web->title(), "[" + *english + "]");
    for (const auto& [key, table] : asked) EXPECT_EQ(table, "Localizable") << key;
    // An empty function takes the localizer away, and the same template shows its English title
    // again, so the localized text was not kept on it.
    TemplateText::setLocalizer({});
    EXPECT_EQ(previewIC::title(*entry), "Passport");
}

}  // namespace kestrin::test
