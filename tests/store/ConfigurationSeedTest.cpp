/*
 * Builds a configuration database from the shipped seed before each test, opens it, and checks the
 * content through the queries and rules the app relies on. Item titles and prefilled values are
 * stored encrypted, so tests that need them fetch first and decrypt afterwards. A table of
 * expected templates describes the first launch; two tests use it, one for types, sets and fields
 * and one for the list offered to the user. The last tests compare the stored counts with the
 * loaded seed and check what a failed and a repeated build leave on disk.
 */
#include <fstream>
#include <map>
#include <set>

#include "crypto/DataKeyFactory.h"
#include "crypto/NSMutableData+Crypto.h"
#include "platform/coredata/NSPredicate.h"
#include "platform/foundation/NSBundle.h"
#include "store/ConfigurationSeed.h"
#include "store/FIELD_SECTION.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM.h"
#include "store/ITEM_FIELD.h"
#include "store/PREVIEW_SET.h"
#include "store/TYPE.h"
#include "store/TYPE_SECTION.h"
#include "store/Vault.h"
#include "tests/store/StoreTestSupport.h"

namespace kestrin::test {
namespace {

using platform::NSFetchRequest;
using platform::NSPredicate;
using platform::NSSortDescriptor;

// Gives nullopt for missing data, empty data and a failed decryption alike. Callers can compare
// the result with a string directly, and such a value simply does not match.
std::optional<std::string> decrypt(const std::optional<platform::Bytes>& data) {
    if (!data || data->empty()) return std::nullopt;
    // Works on a copy because decryption changes the buffer in place; the attribute of the managed
    // object must stay as stored.
    platform::Bytes bytes = *data;
    if (!Crypto::decryptWithDeviceIDIfNecessary(bytes, std::string(ConfigurationSeed::kEncryptDevice),
                                                *Vault::app()->dataKeys()))
        return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
}

// The seed folder of the app's resources.
std::filesystem::path seedFolder() { return platform::NSBundle::mainBundle().resourcePath() / "seed"; }

// The configuration store built from the shipped seed files, opened as the
// app opens it.
class ConfigurationSeedTest : public StoreTest {
protected:
    // Builds the file under "stores", where openConfig() then opens it. If the build fails, the
    // ASSERT leaves before context_ is set, and gtest does not run the test body after a fatal
    // failure in SetUp.
    void SetUp() override {
        StoreTest::SetUp();
        platform::Error error;
        ASSERT_TRUE(ConfigurationSeed::buildDatabase(seedFolder(), root() / "stores" / "KestrinHD.sqlite", &error))
            << error.localizedDescription();
        context_ = openConfig();
    }

    // Fetches objects of the entity belonging to T. An empty format sets no predicate and so
    // returns all of them. Errors in the format or the fetch are recorded as failures; a failed
    // fetch returns an empty vector.
    template <class T>
    std::vector<std::shared_ptr<T>> fetch(const std::string& format,
                                          std::vector<platform::NSPredicateArgument> args = {},
                                          std::vector<NSSortDescriptor> sort = {}) {
        NSFetchRequest request(T::kEntityName);
        if (!format.empty()) {
            platform::Error error;
            auto predicate = NSPredicate::predicateWithFormat(format, std::move(args), &error);
            EXPECT_TRUE(predicate) << format << ": " << error.localizedDescription();
            request.setPredicate(predicate);
        }
        request.setSortDescriptors(std::move(sort));
        platform::Error error;
        auto objects = context_->executeFetchRequest(request, &error);
        EXPECT_TRUE(objects) << error.localizedDescription();
        std::vector<std::shared_ptr<T>> out;
        if (objects)
            for (auto& object : *objects) out.push_back(std::dynamic_pointer_cast<T>(object));
        return out;
    }

    // The title is encrypted, so no predicate can match it, and each template is decrypted in
    // turn. Returns null when none matches. With two matches it records a failure and returns the
    // later one.
    std::shared_ptr<ITEM> templateTitled(const std::string& title) {
        std::shared_ptr<ITEM> found;
        for (auto& item : fetch<ITEM>("IS_DEFAULT == 'P'"))
            if (decrypt(item->ENC_ITEM_NAME()) == title) {
                EXPECT_FALSE(found) << "two templates titled " << title;
                found = item;
            }
        return found;
    }

    // The item whose FIELD_REL defines the fields of items of the template,
    // found the way the item model finds it.
    std::shared_ptr<ITEM> defaultConfigItem(const ITEM& item) {
        // Matches on the type name written in the template or on the name of the linked type. For
        // "Web Login" both are "WebLogin", so they lead to the same default item. Any count other
        // than one is a failure and gives null, so callers must check the result.
        auto type = item.TYPE_REL();
        auto matches = fetch<ITEM>("IS_DEFAULT='Y' and (TYPE_REL.NAME == %@ or TYPE_REL.NAME == %@)",
                                   {item.CONFIG_TYPENAME().value_or(""), type ? type->NAME().value_or("") : ""});
        EXPECT_EQ(matches.size(), 1u);
        return matches.size() == 1 ? matches.front() : nullptr;
    }

    std::shared_ptr<platform::NSManagedObjectContext> context_;
};

// The field list is a minimum: the test looks up each listed field and does not object to others.
// The e-mail entry, for example, leaves out "Incoming Port", although the template prefills it.
struct ExpectedTemplate {
    std::string title;
    std::string xibName;
    std::string typeName;
    std::string previewSet;                                   // empty: in no set
    std::string group;                                        // TYPE_SECTION of the set
    std::vector<std::pair<std::string, std::string>> fields;  // name, FIELD_TYPE
};

// What a user finds on a first launch. The web-login layout "Login", its
// fields "Username", "Password" and "Url", the payment-card layout
// "NormalCreditCard" and the generic picture layout "Generic_Picture" are
// names the rest of the app looks for.
const std::vector<ExpectedTemplate>& expectedTemplates() {
    static const std::vector<ExpectedTemplate> list = {
        {"Web Login",
         "Login",
         "WebLogin",
         "Web Accounts",
         "Computer",
         {{"Username", "UserName"}, {"Password", "Password"}, {"Url", "URL"}, {"addNote", "Long String"}}},
        {"Credit Card",
         "NormalCreditCard",
         "CreditCard",
         "Payment Cards",
         "Wallet",
         {{"Card Holder", "String"},
          {"Card Number", "Numeric ID"},
          {"Expiry Date", "MonthYear"},
          {"CVV", "Numeric Password"},
          {"PIN", "Numeric Password"},
          {"addWebsiteUrl", "URL"},
          {"addWebsiteLogin", "UserName"},
          {"addWebsitePassword", "Password"}}},
        {"Bank Account",
         "BankAccount",
         "BankAccount",
         "Bank Accounts",
         "Wallet",
         {{"Account Number", "AlphaNumeric ID"},
          {"IBAN", "AlphaNumeric ID"},
          {"BIC", "AlphaNumeric ID"},
          {"addContactPhone", "Phone Number"}}},
        {"Identity Card",
         "IdentityCard",
         "IdentityCard",
         "Identity Documents",
         "Wallet",
         {{"ID Number", "AlphaNumeric ID"}, {"DOB", "Date"}, {"DOE", "Date"}}},
        {"Passport",
         "Passport",
         "Passport",
         "Identity Documents",
         "Wallet",
         {{"Passport Number", "AlphaNumeric ID"}, {"Nationality", "String"}, {"DOE", "Date"}}},
        {"Driving Licence",
         "DrivingLicence",
         "DrivingLicence",
         "Identity Documents",
         "Wallet",
         {{"Licence Number", "AlphaNumeric ID"}, {"Categories", "String"}, {"DOE", "Date"}}},
        {"Note", "Note", "Note", "Notes", "Others", {{"Note", "Long String"}}},
        {"Wi-Fi Network",
         "WiFi",
         "WiFi",
         "Networks",
         "Computer",
         {{"Network Name", "String"}, {"Password", "Password"}, {"Security", "String"}}},
        {"Software Licence",
         "SoftwareLicence",
         "SoftwareLicence",
         "Software",
         "Computer",
         {{"Licence Key", "AlphaNumeric ID"}, {"Email", "Email"}, {"Purchase Date", "Date"}}},
        {"E-mail Account",
         "EmailAccount",
         "EmailAccount",
         "E-mail Accounts",
         "Computer",
         {{"Email", "Email"},
          {"Password", "Password"},
          {"Incoming Server", "String"},
          {"Outgoing Port", "Numeric ID"},
          {"Url", "URL"}}},
        // Every file item (picture, one- and two-sided scan, PDF, video, other
        // document) is made from this one template; the file decides the kind.
        {"Picture", "Generic_Picture", "Picture", "", "", {{"addNote", "Long String"}}},
    };
    return list;
}

TEST_F(ConfigurationSeedTest, EveryFirstLaunchTemplateIsThereWithItsTypeSetAndFields) {
    for (const auto& expected : expectedTemplates()) {
        SCOPED_TRACE(expected.title);
        // Null when the title is missing; the ASSERT then ends the test, since the lines below
        // dereference the item.
        auto item = templateTitled(expected.title);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->IS_DEFAULT(), "P");
        EXPECT_EQ(item->ENCRYPT_DEVICE(), "RXDJ-CTH");
        EXPECT_EQ(item->XIB_NAME(), expected.xibName);
        EXPECT_EQ(item->CONFIG_TYPENAME(), expected.typeName);
        ASSERT_TRUE(item->TYPE_REL());
        EXPECT_EQ(item->TYPE_REL()->NAME(), expected.typeName);
        // The layout name is stored twice, on the template and on its type, and the two must
        // agree.
        EXPECT_EQ(item->TYPE_REL()->XIB_NAME(), expected.xibName);
        EXPECT_EQ(item->STATUS(), 1);
        EXPECT_EQ(item->ITEM_ID(), item->itemIdAtCreation());
        // Tests the lowest bit only: a value of 5 passes and 4 does not. A missing value counts as
        // 0 and fails.
        EXPECT_TRUE(item->deviceAvailability().value_or(0) & 1) << "not offered on this system";
        // The picture template belongs to no set, so here the relationship must be empty and there
        // is no group to check.
        if (expected.previewSet.empty()) {
            EXPECT_FALSE(item->PREVIEW_SET());
        } else {
            ASSERT_TRUE(item->PREVIEW_SET());
            EXPECT_EQ(item->PREVIEW_SET()->NAME(), expected.previewSet);
            ASSERT_TRUE(item->PREVIEW_SET()->SECTION());
            EXPECT_EQ(item->PREVIEW_SET()->SECTION()->NAME(), expected.group);
        }

        auto defaults = defaultConfigItem(*item);
        ASSERT_TRUE(defaults);
        // Layout lookups such as XIB_NAME == "Login" do not filter on IS_DEFAULT, so a default
        // item with a layout name would turn up among the templates.
        EXPECT_FALSE(defaults->XIB_NAME()) << "a default item must not look like a template of its layout";
        std::map<std::string, std::shared_ptr<ITEM_FIELD>> fields;
        for (auto& field : defaults->FIELD_REL()) fields[field->FIELD_NAME().value_or("")] = field;
        for (const auto& [name, type] : expected.fields) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(fields.count(name));
            EXPECT_EQ(fields[name]->FIELD_TYPE(), type);
            ASSERT_TRUE(fields[name]->SECTION());
            // Closes the loop from item to field to section and back: the field's section must
            // belong to the same default item that holds the field.
            EXPECT_EQ(fields[name]->SECTION()->ITEM(), defaults);
        }
        EXPECT_FALSE(defaults->SECTIONS().empty());
    }
}

TEST_F(ConfigurationSeedTest, DefinitionsFollowTheFieldConventions) {
    // Tags above 90 are reserved, and each stands for one fixed field name. The loop below checks
    // the pairing for whichever of them a type uses.
    const std::map<int64_t, std::string> sectionFields = {
        {91, "addNote"},          {92, "addContactName"},  {93, "addContactPhone"},
        {94, "addContactMobile"}, {95, "addContactEmail"}, {96, "addWebsiteName"},
        {97, "addWebsiteUrl"},    {98, "addWebsiteLogin"}, {99, "addWebsitePassword"}};
    const std::set<std::string> fieldTypes = {
        "String", "Long String", "UserName", "AlphaNumeric ID", "Numeric ID", "Numeric Password", "Phone Number",
        "Email",  "Password",    "URL",      "ImageButton",     "Date",       "MonthYear",        "Time"};
    const std::set<std::string> keyboards = {"String", "URL", "Password", "Number", "Email Address"};
    auto defaults = fetch<ITEM>("IS_DEFAULT == 'Y'");
    // Compares counts only. Together with the single match demanded in defaultConfigItem, it keeps
    // types and default items paired one to one.
    ASSERT_EQ(defaults.size(), fetch<TYPE>("").size()) << "one default item per type";
    for (auto& item : defaults) {
        SCOPED_TRACE(item->CONFIG_TYPENAME().value_or("?"));
        // Declared inside the loop because tags and names must be unique within one type only; tag
        // 1 may appear again in the next.
        std::set<int64_t> tags;
        std::set<std::string> names;
        for (auto& field : item->FIELD_REL()) {
            auto name = field->FIELD_NAME().value_or("");
            // A missing ORDER becomes 0 and so fails the lower bound of 1 below.
            auto order = field->ORDER().value_or(0);
            EXPECT_TRUE(names.insert(name).second) << name;
            EXPECT_TRUE(tags.insert(order).second) << order;
            EXPECT_TRUE(fieldTypes.count(field->FIELD_TYPE().value_or(""))) << name;
            // The keyboard is optional, and a field without one counts as "String".
            EXPECT_TRUE(keyboards.count(field->KEYBOARD_TYPE().value_or("String"))) << name;
            if (order > 90) {
                // at() throws for a tag missing from the table, such as 100, and that fails the
                // test as well.
                EXPECT_EQ(sectionFields.at(order), name);
            } else {
                EXPECT_GE(order, 1);
            }
            // These prefixes are kept out of the shipped names; the loader also refuses "custom_"
            // in a seed.
            EXPECT_FALSE(name.starts_with("custom_") || name.starts_with("webform_")) << name;
        }
    }
}

TEST_F(ConfigurationSeedTest, TitlesAndPrefilledValuesDecryptWithTheConfigurationKey) {
    std::set<std::string> titles;
    // No predicate here, so default items are included: each item needs a title that decrypts, and
    // a default item may not share its title with a template.
    for (auto& item : fetch<ITEM>("")) {
        auto title = decrypt(item->ENC_ITEM_NAME());
        ASSERT_TRUE(title) << item->ITEM_ID().value_or("?");
        // Older items name their template by title: it must be unique.
        EXPECT_TRUE(titles.insert(*title).second) << *title;
    }

    auto mail = templateTitled("E-mail Account");
    ASSERT_TRUE(mail);
    std::map<std::string, std::shared_ptr<FIELD_VALUE>> values;
    for (auto& value : mail->FIELD_VALUES()) values[value->FIELD_NAME().value_or("")] = value;
    // Fixes the number of prefilled names, so an additional prefilled field fails here even though
    // only two are looked up below.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(decrypt(values["Incoming Port"]->ENC_STRING_CONTENT()), "993");
    EXPECT_EQ(decrypt(values["Outgoing Port"]->ENC_STRING_CONTENT()), "587");
    // The stored value carries its own type, which has to suit the field it fills: a port number
    // is a "Numeric ID".
    EXPECT_EQ(values["Incoming Port"]->TYPE(), "Numeric ID");

    auto wifi = templateTitled("Wi-Fi Network");
    ASSERT_TRUE(wifi);
    ASSERT_EQ(wifi->FIELD_VALUES().size(), 1u);
    EXPECT_EQ(wifi->FIELD_VALUES().front()->FIELD_NAME(), "Security");
    EXPECT_EQ(decrypt(wifi->FIELD_VALUES().front()->ENC_STRING_CONTENT()), "WPA2");
}

TEST_F(ConfigurationSeedTest, TemplateLookupsOfTheAppFindOneAnswer) {
    // The generic picture template of file items: the only match of its layout.
    auto generic = fetch<ITEM>("XIB_NAME LIKE[CD] %@", {"Generic_Picture"});
    // LIKE[CD] ignores case and accents, and the query does not ask for 'P'. A second item whose
    // layout differs only in case would therefore also break the single match.
    ASSERT_EQ(generic.size(), 1u);
    EXPECT_EQ(generic.front()->IS_DEFAULT(), "P");
    EXPECT_EQ(generic.front()->SEARCH_CRITERIA(), "NEVER") << "made by imports, not offered in the picker";

    // A template by identifier, as items made from it find it again.
    for (auto& item : fetch<ITEM>("IS_DEFAULT == 'P'")) {
        // The query looks through all items, default items included, so an identifier shared
        // between the two kinds would give two results.
        auto byID = fetch<ITEM>("ITEM_ID==%@", {item->ITEM_ID().value_or("")});
        ASSERT_EQ(byID.size(), 1u);
        // Compares pointers: within one context the same record is represented by the same object.
        EXPECT_EQ(byID.front(), item);
    }

    // Web logins are found by layout: the one offered in the lists, and the
    // hidden one the new-item menu opens by its identifier.
    std::set<std::string> logins;
    for (auto& login : fetch<ITEM>("XIB_NAME == %@", {"Login"}))
        logins.insert(decrypt(login->ENC_ITEM_NAME()).value_or("?"));
    // The set must match exactly, so a third item with this layout fails the test, as does a
    // missing one.
    EXPECT_EQ(logins, (std::set<std::string>{"Web Login", "Regular Web Account"}));
    // Looks up the hidden web login by its fixed identifier. "NEVER" keeps it out of the lists
    // while the lookup by identifier still finds it.
    auto quick = fetch<ITEM>("ITEM_ID == %@", {"A2C4C5CB-CCA2-48F9-8031-14CC112C350F"});
    ASSERT_EQ(quick.size(), 1u);
    EXPECT_EQ(quick.front()->SEARCH_CRITERIA(), "NEVER") << "never offered in the lists";
}

TEST_F(ConfigurationSeedTest, TemplateSetsFillTheThreeGroupsInOrder) {
    const std::map<std::string, std::vector<std::string>> groups = {
        {"Wallet", {"Payment Cards", "Bank Accounts", "Identity Documents"}},
        {"Computer", {"Web Accounts", "E-mail Accounts", "Networks", "Software"}},
        {"Others", {"Notes"}}};
    for (const auto& [group, expectedSets] : groups) {
        SCOPED_TRACE(group);
        // Sorted by ORDER, so comparing the vectors below checks the sequence of the sets as well
        // as their names.
        auto sets = fetch<PREVIEW_SET>("SECTION.NAME==%@", {group}, {NSSortDescriptor("ORDER", true)});
        std::vector<std::string> names;
        for (auto& set : sets) {
            names.push_back(set->NAME().value_or(""));
            auto templates = fetch<ITEM>("PREVIEW_SET==%@", {set});
            EXPECT_FALSE(templates.empty()) << names.back();
            // Counts the relationship from both ends: the templates that point to the set, and the
            // items the set itself lists.
            EXPECT_EQ(templates.size(), set->ITEMS().size());
        }
        EXPECT_EQ(names, expectedSets);
    }
    // The loader refuses this name as retired, so the built store must not contain it either.
    EXPECT_TRUE(fetch<PREVIEW_SET>("NAME == %@", {"DIY Card"}).empty());
    EXPECT_EQ(fetch<TYPE_SECTION>("").size(), 3u);
    // Each of the three groups must have at least one type, apart from the template sets checked
    // above.
    for (auto& section : fetch<TYPE_SECTION>("")) EXPECT_FALSE(section->TYPE().empty());
}

TEST_F(ConfigurationSeedTest, TheUsersListOffersEveryTemplateButThePictureOne) {
    // The rule of the template picker: a template, not retired, offered on
    // this system, not hidden from search, in one of the device's packs.
    const std::set<std::string> retired = {
        "FABEBB2D-FD4D-48DA-B1A5-CFB2C0711DA2", "76C2367C-2C34-492F-B516-463F248124EB",
        "81BAC812-917C-4DCC-AF02-26304064F76E", "CABB9EC1-F44D-4EBA-9B4F-125CCC8855B1",
        "29CC5472-41D8-4FD6-9EAE-1501E9BE4216"};
    // Stands for the packs chosen on the device; a template whose CAT_NAME is not in this set is
    // skipped.
    const std::set<std::string> localizations = {"International"};
    // The sort order has no bearing on the result here, because the titles are gathered in a set.
    auto all = fetch<ITEM>("", {}, {NSSortDescriptor("PREVIEW_SECTION", false), NSSortDescriptor("ORDER", true)});
    std::set<std::string> offered;
    for (auto& item : all) {
        if (item->IS_DEFAULT() != "P") continue;
        auto criteria = item->SEARCH_CRITERIA().value_or("");
        // One matching condition is enough to skip the item. A missing identifier or search rule
        // reads as an empty string and does not exclude it, while a missing device value reads as
        // 0 and does.
        if (retired.count(item->ITEM_ID().value_or("")) || !(item->deviceAvailability().value_or(0) & 1) ||
            criteria == "NEVER" || criteria == "PRIVATE_BROWSER_ONLY" ||
            !localizations.count(item->CAT_NAME().value_or("")))
            continue;
        offered.insert(decrypt(item->ENC_ITEM_NAME()).value_or("?"));
    }
    std::set<std::string> expected;
    // The table has eleven entries and one is the picture layout, so ten titles are expected. The
    // hidden "Regular Web Account" is not in the table, so it would show up as an extra title if
    // the rule let it through.
    for (const auto& t : expectedTemplates())
        if (t.xibName != "Generic_Picture") expected.insert(t.title);
    EXPECT_EQ(offered, expected);

    // Sections of the picker: every template names a known one.
    EXPECT_EQ(fetch<ITEM>("IS_DEFAULT == 'P' AND NOT (PREVIEW_SECTION IN %@)",
                          {std::vector<std::string>{"0-GENERIC", "1-SPECIFIC", "2-SHOPPING", "3-APPLE", ""}})
                  .size(),
              0u);
    // The hidden quick web-login template sits in the same section.
    EXPECT_EQ(fetch<ITEM>("PREVIEW_SECTION == %@", {"0-GENERIC"}).size(), expectedTemplates().size() + 1);
}

// Loads the seed a second time, independently of the build in SetUp, and compares the number of
// objects of each kind. A record dropped or written twice during the build changes one of the
// counts.
TEST_F(ConfigurationSeedTest, TheSeedReadsBackAsWritten) {
    platform::Error error;
    auto seed = ConfigurationSeed::load(seedFolder(), &error);
    ASSERT_TRUE(seed) << error.localizedDescription();
    EXPECT_EQ(fetch<ITEM>("IS_DEFAULT == 'P'").size(), seed->templates().size());
    EXPECT_EQ(fetch<TYPE>("").size(), seed->types().size());
    EXPECT_EQ(fetch<PREVIEW_SET>("").size(), seed->previewSets().size());
    // Sections and fields are nested inside the types, so they are added up first. A type with two
    // sections of four and one fields adds 2 to sections and 5 to fields.
    size_t fields = 0, sections = 0;
    for (const auto& type : seed->types()) {
        sections += type.sections.size();
        for (const auto& section : type.sections) fields += section.fields.size();
    }
    EXPECT_EQ(fetch<ITEM_FIELD>("").size(), fields);
    EXPECT_EQ(fetch<FIELD_SECTION>("").size(), sections);
}

TEST_F(ConfigurationSeedTest, AFailedWriteLeavesNothingBehind) {
    // The target's folder is a file: nothing can be created there.
    auto blocker = root() / "blocker";
    { std::ofstream(blocker) << "x"; }
    // The seed itself is valid here, so the expected code is the database error and not one of the
    // content errors. The same error object is passed to the later builds.
    platform::Error error;
    EXPECT_FALSE(ConfigurationSeed::buildDatabase(seedFolder(), blocker / "KestrinHD.sqlite", &error));
    EXPECT_EQ(error.domain, ConfigurationSeed::kErrorDomain);
    EXPECT_EQ(error.code, ConfigurationSeed::kErrorDatabase);

    // A rebuild over an existing database replaces it whole.
    auto target = root() / "again" / "KestrinHD.sqlite";
    // The folder "again" does not exist yet, so the build has to create it. The second call then
    // finds a finished database in place and must succeed too.
    ASSERT_TRUE(ConfigurationSeed::buildDatabase(seedFolder(), target, &error)) << error.localizedDescription();
    ASSERT_TRUE(ConfigurationSeed::buildDatabase(seedFolder(), target, &error)) << error.localizedDescription();
    std::set<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(target.parent_path()))
        names.insert(entry.path().filename().string());
    // An exact match on the folder's content: a journal or temporary file left beside the database
    // would fail it.
    EXPECT_EQ(names, std::set<std::string>{"KestrinHD.sqlite"});
}

}  // namespace
}  // namespace kestrin::test
