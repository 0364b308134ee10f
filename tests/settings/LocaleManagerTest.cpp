/*
 * Checks how the device's region decides which string table and which template packs are used. The
 * fixture writes a small resource folder, points the bundle at it and discards the shared
 * LocaleManager, which keeps its choice of table once made. For that reason a test that changes
 * the locale goes through useLocale, which sets the identifier and drops the manager together.
 * Later tests switch to the app's own resources and cover the pack rows shown to the user, whose
 * ticks are stored in the user defaults.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "items/TemplateText.h"
#include "items/templates/ITEM+previewIC.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSUserDefaults.h"
#include "settings/LocaleManager.h"
#include "settings/LocalizationCellData.h"
#include "settings/SettingsKeys.h"
#include "tests/support/TestDevice.h"

namespace kestrin {
namespace {

// A resource folder of its own: a common and a French string table, and the
// packs of the common entry, France and Germany.
class LocaleManagerTest : public test::TestDevice {
protected:
    // Order matters: the files are written first, then the bundle is pointed at them, and last the
    // manager is reset so that the next one is created from this folder.
    void SetUp() override {
        TestDevice::SetUp();
        // Kept both to restore the bundle afterwards and to let one test go back to the app's own
        // resources.
        savedResources_ = platform::NSBundle::mainBundle().resourcePath();
        resources_ = root() / "resources";
        std::filesystem::create_directories(resources_);
        write("Localizable.strings", "\"Passport\" = \"Passport\";\n");
        write("Localizable-FR.strings", "\"Passport\" = \"Passeport\";\n");
        write("localizationCategories.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>ALL</key><string>International</string><key>FR</key><string>PackFR</string>"
              "<key>DE</key><string>PackDE</string></dict></plist>\n");
        platform::NSBundle::setResourcePath(resources_);
        LocaleManager::resetSharedManager();
    }
    // Locale, manager and resource path are process-wide, so each is put back before the base
    // fixture goes; otherwise later tests would read from this test's folder.
    void TearDown() override {
        platform::NSLocale::setCurrentLocaleIdentifier(std::nullopt);
        LocaleManager::resetSharedManager();
        platform::NSBundle::setResourcePath(savedResources_);
        TestDevice::TearDown();
    }
    void write(const std::string& name, const std::string& content) {
        // The temporary stream is closed at the end of the statement, so the content is on disk
        // before the next line reads it.
        std::ofstream(resources_ / name) << content;
    }
    // Setting the identifier alone is not enough: an existing manager would go on answering for
    // the old region.
    static void useLocale(const char* identifier) {
        platform::NSLocale::setCurrentLocaleIdentifier(std::string(identifier));
        LocaleManager::resetSharedManager();
    }

    std::filesystem::path resources_;
    std::filesystem::path savedResources_;
};

TEST_F(LocaleManagerTest, RegionCodesAreTwoLettersOnly) {
    // The region is the last part, upper-cased, with an encoding suffix such as ".UTF-8" dropped:
    // "zh_Hans_CN" gives CN and "pt-br" gives BR. The numeric 419 and the path-like "../x" give
    // nothing, which matters because the code becomes part of a file name.
    const struct {
        const char* identifier;
        std::optional<std::string> region;
    } cases[] = {{"fr_FR", "FR"},         {"pt-br", "BR"},        {"zh_Hans_CN", "CN"}, {"de_DE.UTF-8", "DE"},
                 {"en", std::nullopt},     {"C", std::nullopt},    {"fr_../x", std::nullopt},
                 {"es_419", std::nullopt}, {"", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(LocaleManager::regionCodeOf(c.identifier), c.region) << c.identifier;
}

TEST_F(LocaleManagerTest, TheCountryTableIsUsedWhenTheResourcesHoldIt) {
    // The region alone is not enough: fr_CA asks for a Canadian table, the folder has none, and
    // the common table is used although the language is French.
    const struct {
        const char* locale;
        const char* table;
        const char* text;
    } cases[] = {{"fr_FR", "Localizable-FR", "Passeport"},
                 {"fr_CA", "Localizable", "Passport"},
                 {"en", "Localizable", "Passport"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        useLocale(c.locale);
        EXPECT_EQ(LocaleManager::sharedManager()->getRealTable("Localizable"), c.table);
        EXPECT_EQ(LocaleManager::localizeString("Passport", "Localizable"), c.text);
    }
    // The choice is kept: a table added later is not seen by this process.
    useLocale("fr_CA");
    EXPECT_EQ(LocaleManager::sharedManager()->getRealTable("Localizable"), "Localizable");
    // The file is written without a reset, so the same manager answers again and must repeat its
    // first choice.
    write("Localizable-CA.strings", "\"Passport\" = \"Passeport (CA)\";\n");
    EXPECT_EQ(LocaleManager::sharedManager()->getRealTable("Localizable"), "Localizable");
    // A table name that is no plain name is never combined with the country.
    useLocale("fr_FR");
    EXPECT_EQ(LocaleManager::sharedManager()->getRealTable("../Localizable"), "../Localizable");
}

TEST_F(LocaleManagerTest, TemplateTextsComeFromTheCountryTableOnceTheManagerIsRegistered) {
    useLocale("fr_FR");
    // Without a registered localiser the common table answers.
    TemplateText::setLocalizer({});
    EXPECT_EQ(TemplateText::localize("Passport"), "Passport");
    // The localiser is passed in as a function, so the template code gets country texts without
    // calling the manager by name.
    TemplateText::setLocalizer(&LocaleManager::localizeString);
    EXPECT_EQ(TemplateText::localize("Passport"), "Passeport");
    EXPECT_EQ(TemplateText::localize("Visa"), "Visa");  // a key no table holds
    // The localiser is static state of TemplateText and would otherwise stay in place for later
    // tests.
    TemplateText::setLocalizer({});
}

TEST_F(LocaleManagerTest, TheLaunchEnablesTheCommonAndTheCountryPacks) {
    const struct {
        const char* locale;
        platform::Value::Array packs;
    } cases[] = {{"fr_FR", {platform::Value("International"), platform::Value("PackFR")}},
                 {"de_AT", {platform::Value("International")}},
                 {"en", {platform::Value("International")}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        useLocale(c.locale);
        // PackDE is stored beforehand to show that the update replaces the list: it is gone
        // afterwards in each case, even for de_AT, whose region AT has no entry in the file.
        platform::NSUserDefaults::standardUserDefaults()->setObject(
            platform::Value(platform::Value::Array{platform::Value("PackDE")}), previewIC::kLocalizationsKey);
        LocaleManager::updateCategoriesLocalization();
        EXPECT_EQ(platform::NSUserDefaults::standardUserDefaults()->objectForKey(previewIC::kLocalizationsKey),
                  platform::Value(c.packs));
    }
    // Without the common entry nothing is enabled; a damaged file likewise.
    write("localizationCategories.plist", "<plist><dict><key>FR</key><string>PackFR</string></dict></plist>");
    // Called again although the locale is unchanged, so that a new manager works from the
    // rewritten file.
    useLocale("fr_FR");
    EXPECT_TRUE(LocaleManager::availableCategoriesLocalization().empty());
    write("localizationCategories.plist", "not a property list");
    useLocale("fr_FR");
    EXPECT_TRUE(LocaleManager::availableCategoriesLocalization().empty());
}

TEST_F(LocaleManagerTest, TickingAPackAddsItAndUntickingRemovesEveryCopy) {
    const auto defaults = platform::NSUserDefaults::standardUserDefaults();
    // PackDE is stored twice on purpose: unticking must remove both copies, or the pack would
    // still count as enabled.
    defaults->setObject(platform::Value(platform::Value::Array{platform::Value("International"),
                                                               platform::Value("PackDE"), platform::Value("PackDE")}),
                        previewIC::kLocalizationsKey);
    auto pack = LocalizationCellData::dataWithCountryName("Germany", "flag_de.png", true, "PackDE", 1);
    pack->setChecked(false);
    EXPECT_EQ(defaults->objectForKey(previewIC::kLocalizationsKey),
              platform::Value(platform::Value::Array{platform::Value("International")}));
    // Ticking again appends a single entry after the ones already there.
    pack->setChecked(true);
    EXPECT_TRUE(pack->checked);
    // Drops the shared instances, so the list below is read through a new one and must have been
    // stored, not just held in memory.
    platform::NSUserDefaults::resetSharedInstances();
    EXPECT_EQ(platform::NSUserDefaults::standardUserDefaults()->objectForKey(previewIC::kLocalizationsKey),
              platform::Value(platform::Value::Array{platform::Value("International"), platform::Value("PackDE")}));
    EXPECT_EQ(pack->templatesCount(), "1 template");
    // The count text is built from the current number on each call, with the singular form for 1
    // only.
    pack->itemNb = 3;
    EXPECT_EQ(pack->templatesCount(), "3 templates");
}

// The app's own resources: a device set to France reads the shipped
// templates' titles and template sets in French, any other region in the
// common table.
TEST_F(LocaleManagerTest, TheShippedTemplatesReadInTheFrenchTableOnADeviceInFrance) {
    // Leaves the fixture's folder for the app's own resources. The useLocale call in the loop then
    // resets the manager, so no choice made for the old folder remains.
    platform::NSBundle::setResourcePath(savedResources_);
    const struct {
        const char* key;
        const char* french;
    } cases[] = {{"Web Login", "Identifiant Web"},          {"Credit Card", "Carte bancaire"},
                 {"Identity Card", "Carte d'identité"},     {"Passport", "Passeport"},
                 {"Driving Licence", "Permis de conduire"}, {"Identity Documents", "Pièces d'identité"},
                 {"Payment Cards", "Cartes de paiement"}};
    // fr_BE is French by language but not by region, so it must read the common table just like
    // en_GB.
    for (const char* locale : {"fr_FR", "fr_BE", "en_GB"}) {
        SCOPED_TRACE(locale);
        useLocale(locale);
        const bool france = std::string(locale) == "fr_FR";
        EXPECT_EQ(LocaleManager::sharedManager()->getRealTable("Localizable"),
                  france ? "Localizable-FR" : "Localizable");
        // In the common table the expected text is the key itself, so outside France each key must
        // come back unchanged.
        for (const auto& c : cases)
            EXPECT_EQ(LocaleManager::localizeString(c.key, "Localizable"), france ? c.french : c.key) << c.key;
    }
}

TEST_F(LocaleManagerTest, RegionNamesComeFromTheCurrentLocale) {
    // The locale decides the language of the name, not which region is named: FR is "France" here,
    // while DE under fr_FR is "Allemagne".
    useLocale("en_US");
    EXPECT_EQ(LocalizationCellData::displayNameForRegion("FR"), "France");
    useLocale("fr_FR");
    EXPECT_EQ(LocalizationCellData::displayNameForRegion("DE"), "Allemagne");
}

}  // namespace
}  // namespace kestrin

namespace kestrin {
namespace {

TEST_F(LocaleManagerTest, PackRowsLeaveOutTheCommonPackAndEmptyOnesAndSortByName) {
    useLocale("en_US");
    // Only P-ES among the country packs is stored as enabled, so its row alone must come out
    // ticked.
    platform::NSUserDefaults::standardUserDefaults()->setObject(
        platform::Value(platform::Value::Array{platform::Value("International"), platform::Value("P-ES")}),
        previewIC::kLocalizationsKey);
    // Six packs go in and three rows come out: ALL and International are the common ones, and DE
    // has no templates. Sorting is by displayed name, so France comes before Spain, whereas the
    // codes would put ES before FR.
    const std::vector<LocalizationCellData::Pack> packs = {
        {"FR", "P-FR", 4}, {"ALL", "P-ALL", 9}, {"International", "International", 12},
        {"ES", "P-ES", 1}, {"DE", "P-DE", 0},   {"BE", "P-BE", 2}};
    const auto rows = LocalizationCellData::rowsForPacks(packs, "International");
    std::vector<std::string> shown;
    for (const auto& row : rows) {
        // Each row is flattened to one string, so a single comparison covers content, tick state
        // and order.
        shown.push_back(row->countryName + "/" + row->countryId + "/" + std::to_string(row->itemNb) +
                        (row->checked ? "/on" : "/off"));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Belgium/P-BE/2/off", "France/P-FR/4/off", "Spain/P-ES/1/on"}));
}

}  // namespace
}  // namespace kestrin
