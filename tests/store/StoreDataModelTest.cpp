/*
 * Pins down the data model: which entities, attributes and relationships exist, and which columns
 * and indexes they get in SQLite. expectedEntities holds the wanted shape, and expectModel
 * compares it with both the model in memory and the table in the store file, read over a separate
 * SQLite connection. The tests run this for fresh user and configuration stores and for a store
 * first written with a smaller model. Others check that both models agree on shared entities and
 * that inserted objects come back as their own classes.
 */
#include "store/StoreDataModel.h"

#include <sqlite3.h>

#include <set>

#include "store/CATEGORY.h"
#include "store/CATEGORY_TYPE_SECTION.h"
#include "store/ContextKey.h"
#include "store/FIELD_SECTION.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM.h"
#include "store/ITEM_FIELD.h"
#include "store/KEYS.h"
#include "store/PREVIEW_SET.h"
#include "store/SyncRecordStatus.h"
#include "store/SyncStatus.h"
#include "store/TYPE.h"
#include "store/TYPE_SECTION.h"
#include "tests/store/StoreTestSupport.h"

namespace kestrin::test {
namespace {

using T = platform::NSAttributeType;

// The wanted shape of one entity. Attributes and relationships are vectors because their order is
// compared as well; a change to the model has to be matched at the same place here.
struct ExpectedEntity {
    std::string name;
    std::vector<std::pair<std::string, T>> attributes;
    struct Rel {
        std::string name, destination;
        // Decides whether a column is expected: a to-one relationship is stored in the table of
        // its own entity, a to-many one is not.
        bool toMany;
    };
    std::vector<Rel> relationships;
};

// Every entity, attribute (with its kind) and relationship of the data model.
const std::vector<ExpectedEntity>& expectedEntities() {
    // Built once on first use. One table serves both models, so an entity that appears in both is
    // held to the same shape in each.
    static const std::vector<ExpectedEntity> entities = {
        {"ITEM",
         {{"ITEM_ID", T::String},           {"itemIdAtCreation", T::String}, {"ENC_ITEM_NAME", T::Binary},
          {"ENC_FILE_NAME", T::Binary},     {"encIconURL", T::Binary},       {"ENCRYPT_DEVICE", T::String},
          {"CAT_NAME", T::String},          {"XIB_NAME", T::String},         {"CONFIG_TYPENAME", T::String},
          {"TEMPLATE_ITEMNAME", T::String}, {"DESCRIPTION", T::String},      {"STATUS", T::Integer64},
          {"SEARCH_CRITERIA", T::String},   {"PREVIEW_SECTION", T::String},  {"deviceAvailability", T::Integer64},
          {"defaultIcon", T::String},       {"BackgroundImage", T::String},  {"HAS_CUSTOM_BACKGROUND", T::Boolean},
          {"IS_FAVORITE", T::String},       {"IS_DEFAULT", T::String},       {"ORDER", T::Double},
          {"ALL_ORDER", T::Double},         {"FAV_ORDER", T::Double},        {"CREATED_DATE", T::Date},
          {"MODIFIED_DATE", T::Date},       {"LAST_OPEN_ON_WEB", T::Date},   {"CURRENT_OPENED_TAB", T::String},
          {"isPackageFile", T::Boolean}},
         {{"CATEGORY", "CATEGORY", false},
          {"SAFEBOX", "SAFEBOX", false},
          {"TYPE_REL", "TYPE", false},
          {"FIELD_REL", "ITEM_FIELD", true},
          {"SECTIONS", "FIELD_SECTION", true},
          {"FIELD_VALUES", "FIELD_VALUE", true},
          {"PREVIEW_SET", "PREVIEW_SET", false}}},
        {"CATEGORY",
         {{"categoryId", T::String},
          {"NAME", T::String},
          {"DESC", T::String},
          {"HELP_TEXT", T::String},
          {"ICON", T::String},
          {"BACKGROUND", T::String},
          {"IPHONE_BACKGROUND", T::String},
          {"CUSTOM_STANDARD", T::String},
          {"DEFAULT_CATEGORY", T::String},
          {"ORDER", T::Double},
          {"creationDate", T::Date},
          {"ENCRYPT_DEVICE", T::String},
          {"IS_MASTER_CODE_PROTECTED", T::Boolean},
          {"ENC_PASSWORD", T::Binary},
          {"ENC_PASSWORD_TYPE", T::Binary},
          {"ENC_SEC_QUESTION_1", T::Binary},
          {"ENC_SEC_ANSWER_1", T::Binary},
          {"ENC_SEC_QUESTION_2", T::Binary},
          {"ENC_SEC_ANSWER_2", T::Binary},
          {"PASSWORD_LAST_CHANGED_DATE", T::Date},
          {"is_smartview", T::Boolean},
          {"smartview_type", T::Integer64},
          {"search_text", T::String},
          {"catID_search", T::String},
          {"ck_recordID", T::String},
          {"ck_recordChangeTag", T::String},
          {"ck_syncStatus", T::String},
          {"ck_modifiedBy", T::String},
          {"ck_creationDate", T::Date},
          {"ck_modificationDate", T::Date}},
         {{"ITEMS", "ITEM", true}, {"CATEGORY_TYPE_SECTION", "CATEGORY_TYPE_SECTION", true}}},
        {"FIELD_VALUE",
         {{"FIELD_NAME", T::String},
          {"TYPE", T::String},
          {"ENC_STRING_CONTENT", T::Binary},
          {"ENC_URL", T::Binary},
          {"ENC_JAVA_PATH", T::Binary},
          {"DATE_CONTENT", T::Date},
          {"ATTRIBUTE_1", T::String},
          {"form_field_name", T::String},
          {"form_field_mapping", T::String}},
         {{"ITEM", "ITEM", false}}},
        {"ITEM_FIELD",
         {{"FIELD_NAME", T::String},
          {"FIELD_TYPE", T::String},
          {"KEYBOARD_TYPE", T::String},
          {"ORDER", T::Integer64},
          {"PossibleVals", T::String},
          {"MASKING", T::String},
          {"mainInfoIsAvailable", T::Boolean},
          {"mainInfoOrder", T::Integer64},
          {"mainInfoLabelType", T::Boolean},
          {"mainInfoActionCopy", T::Boolean},
          {"mainInfoActionShow", T::Boolean},
          {"mainInfoActionOpenURL", T::Boolean}},
         {{"SECTION", "FIELD_SECTION", false}, {"ITEM_REL", "ITEM", false}}},
        {"FIELD_SECTION",
         {{"SECTION_NAME", T::String}, {"ORDER", T::Integer64}},
         {{"FIELDS", "ITEM_FIELD", true}, {"ITEM", "ITEM", false}}},
        {"TYPE",
         {{"NAME", T::String}, {"DESCRIPTION", T::String}, {"GROUP_NAME", T::String}, {"XIB_NAME", T::String}},
         {{"ITEM_REL", "ITEM", true}}},
        {"TYPE_SECTION",
         {{"NAME", T::String}, {"ORDER", T::Double}},
         {{"TYPE", "TYPE", true},
          {"PREVIEW_SET", "PREVIEW_SET", true},
          {"CATEGORY_TYPE_SECTION", "CATEGORY_TYPE_SECTION", true}}},
        {"PREVIEW_SET",
         {{"NAME", T::String}, {"ACTION_TAG", T::String}, {"ICON", T::String}, {"ORDER", T::Double}},
         {{"ITEMS", "ITEM", true}, {"SECTION", "TYPE_SECTION", false}}},
        {"CATEGORY_TYPE_SECTION",
         {{"ORDER", T::Double}},
         {{"CATEGORY", "CATEGORY", false}, {"TYPE_SECTION", "TYPE_SECTION", false}}},
        {"ContextKey",
         {{"device_UUID", T::String},
          {"device_type", T::String},
          {"device_description", T::String},
          {"device_userInterfaceIdiom", T::String},
          {"enc_key", T::Binary},
          {"salt", T::Binary},
          {"iter_cnt", T::Integer64},
          {"passwordType", T::String},
          {"lastUpdated", T::Date}},
         {}},
        {"KEYS",
         {{"device_UUID", T::String},
          {"device_type", T::String},
          {"device_description", T::String},
          {"device_userInterfaceIdiom", T::String},
          {"enc_key", T::Binary},
          {"lastUpdated", T::Date}},
         {}},
        {"SyncStatus",
         {{"tableName", T::String},
          {"lastSyncCheck", T::Date},
          {"lastSyncRecord", T::Date},
          {"lastSyncDelete", T::Date},
          {"lastSubscriptionID", T::String},
          {"customSegmentedColumn", T::String}},
         {}},
        {"SyncRecordStatus",
         {{"ck_localID", T::String},
          {"ck_tableName", T::String},
          {"ck_recordID", T::String},
          {"ck_recordChangeTag", T::String},
          {"ck_modifiedBy", T::String},
          {"ck_creationDate", T::Date},
          {"ck_modificationDate", T::Date},
          {"ck_syncStatus", T::String},
          {"ck_syncProgress", T::String},
          {"ck_isDeleted", T::Integer64},
          {"localModificationDate", T::Date},
          {"ck_parkedError", T::String}},
         {}},
        {"SAFEBOX", {}, {}},
    };
    return entities;
}

// Throws for an unknown name, so a misspelt entity in a test's list stops the test instead of
// being compared with an empty description.
const ExpectedEntity& expected(const std::string& name) {
    for (const auto& e : expectedEntities())
        if (e.name == name) return e;
    throw std::runtime_error("no entity " + name);
}

// Gives the column names of a table as SQLite sees them, using a connection of its own while the
// store's context is still open. A table that does not exist yields an empty set.
std::set<std::string> tableColumns(const std::filesystem::path& file, const std::string& table) {
    std::set<std::string> out;
    sqlite3* db = nullptr;
    // Opened read-only, so the check cannot change the store and a wrong path does not create an
    // empty database.
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?)", -1, &st, nullptr);
    // -1 takes the text up to its terminator, and SQLITE_TRANSIENT makes SQLite keep a copy of it.
    sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) out.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// Gives the indexes of a table by the columns they cover, ignoring index names, so tests do not
// depend on how indexes are named.
std::set<std::string> indexColumns(const std::filesystem::path& file, const std::string& table) {
    std::set<std::string> out;  // "A" or "A,B" per index
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT group_concat(c.name, ',') FROM pragma_index_list(?1) l, pragma_index_info(l.name) c "
                       "GROUP BY l.name",
                       -1, &st, nullptr);
    sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) out.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

class StoreDataModelTest : public StoreTest {
protected:
    // Compares a model and its store file with the expected shape for the named entities. The
    // names must match exactly in both directions: an entity that was added or dropped fails at
    // the first check. A fatal failure leaves this helper but not the calling test, which goes on
    // with its next line.
    void expectModel(const platform::NSManagedObjectModel& model, const std::set<std::string>& entityNames,
                     const std::filesystem::path& file) {
        std::set<std::string> actual;
        for (const auto& e : model.entities()) actual.insert(e->name());
        EXPECT_EQ(actual, entityNames);
        for (const auto& name : entityNames) {
            const auto* entity = model.entityNamed(name);
            // ASSERT, since the pointer is dereferenced below; the name in the message tells which
            // entity is missing.
            ASSERT_TRUE(entity) << name;
            const ExpectedEntity& want = expected(name);
            std::vector<std::string> attributeNames;
            // Starts from the primary key column that each table has in addition to the model's
            // attributes. For FIELD_SECTION the result is Z_PK, SECTION_NAME, ORDER and ITEM; its
            // to-many FIELDS adds nothing.
            std::set<std::string> columns{"Z_PK"};
            for (const auto& [attribute, kind] : want.attributes) {
                attributeNames.push_back(attribute);
                columns.insert(attribute);
                const auto* a = entity->attributeNamed(attribute);
                ASSERT_TRUE(a) << name << "." << attribute;
                EXPECT_EQ(a->attributeType(), kind) << name << "." << attribute;
                // Every attribute must be optional. That lets rows written before an attribute
                // existed remain valid, as the test with the earlier store shows.
                EXPECT_TRUE(a->isOptional()) << name << "." << attribute;
            }
            // Compares vectors, so an attribute that is extra or out of place fails here, which
            // the lookups by name above would not notice.
            EXPECT_EQ(entity->attributeNames(), attributeNames) << name;
            std::vector<std::string> relationshipNames;
            for (const auto& r : want.relationships) {
                relationshipNames.push_back(r.name);
                // A to-one relationship is kept as a column with the relationship's own name.
                if (!r.toMany) columns.insert(r.name);
                const auto* rel = entity->relationshipNamed(r.name);
                ASSERT_TRUE(rel) << name << "." << r.name;
                EXPECT_EQ(rel->destinationEntityName(), r.destination) << name << "." << r.name;
                EXPECT_EQ(rel->isToMany(), r.toMany) << name << "." << r.name;
            }
            EXPECT_EQ(entity->relationshipNames(), relationshipNames) << name;
            // An exact comparison of sets: columns missing from the file and columns the model
            // does not know both fail. Column order plays no part.
            EXPECT_EQ(tableColumns(file, name), columns) << name;
        }
    }
};

// The user model has all the entities of the expected table. Beyond the shape, the indexes that
// lookups and sorted lists rely on are checked by the columns they cover.
TEST_F(StoreDataModelTest, UserModelIsCreatedFromScratch) {
    auto context = openUser();
    const auto& model = *context->persistentStoreCoordinator()->managedObjectModel();
    EXPECT_EQ(model.name(), "UserKestrin");
    expectModel(model,
                {"ITEM", "CATEGORY", "FIELD_VALUE", "ContextKey", "SyncStatus", "SyncRecordStatus", "SAFEBOX", "KEYS",
                 "ITEM_FIELD", "FIELD_SECTION", "TYPE", "TYPE_SECTION", "PREVIEW_SET", "CATEGORY_TYPE_SECTION"},
                root() / "stores" / "UserKestrin.sqlite");
    const auto file = root() / "stores" / "UserKestrin.sqlite";
    // count gives 1 when an index with exactly these columns exists. Further indexes on the table
    // are allowed and do not fail the test.
    EXPECT_TRUE(indexColumns(file, "ITEM").count("ITEM_ID"));
    // One index over both columns, not two separate ones; two would appear as "CAT_NAME" and
    // "ORDER" and fail here.
    EXPECT_TRUE(indexColumns(file, "ITEM").count("CAT_NAME,ORDER"));
    EXPECT_TRUE(indexColumns(file, "CATEGORY").count("categoryId"));
    EXPECT_TRUE(indexColumns(file, "CATEGORY").count("ORDER"));
    // ITEM is the to-one relationship back to the owning item, stored as a column, so the values
    // of one item can be found through the index.
    EXPECT_TRUE(indexColumns(file, "FIELD_VALUE").count("ITEM"));
    EXPECT_TRUE(indexColumns(file, "ContextKey").count("device_UUID"));
    EXPECT_TRUE(indexColumns(file, "SyncStatus").count("tableName"));
    EXPECT_TRUE(indexColumns(file, "SyncRecordStatus").count("ck_localID"));
    EXPECT_TRUE(indexColumns(file, "SyncRecordStatus").count("ck_recordID"));
    // TYPE_SECTION.TYPE has no inverse: it lives in a link table.
    EXPECT_EQ(tableColumns(file, "Z_TYPE_SECTION_TYPE"), (std::set<std::string>{"Z_SOURCE", "Z_DESTINATION"}));
}

// The configuration model shares ten entities with the user model and has no ContextKey, KEYS,
// SyncStatus or SyncRecordStatus. An entry of one of these names in it would fail the comparison
// of entity names.
TEST_F(StoreDataModelTest, ConfigurationModelIsCreatedFromScratch) {
    auto context = openConfig();
    const auto& model = *context->persistentStoreCoordinator()->managedObjectModel();
    EXPECT_EQ(model.name(), "KestrinHD");
    expectModel(model,
                {"ITEM", "ITEM_FIELD", "FIELD_SECTION", "FIELD_VALUE", "PREVIEW_SET", "TYPE", "TYPE_SECTION",
                 "CATEGORY_TYPE_SECTION", "CATEGORY", "SAFEBOX"},
                root() / "stores" / "KestrinHD.sqlite");
    EXPECT_TRUE(indexColumns(root() / "stores" / "KestrinHD.sqlite", "TYPE").count("NAME"));
}

// Builds both models without opening a store and compares names in order. Types are not compared
// here; the two tests above check them against the same expected table.
TEST_F(StoreDataModelTest, ItemAndCategoryAreTheSameInBothModels) {
    auto user = StoreDataModel::makeUserKestrin();
    auto config = StoreDataModel::makeKestrinHD();
    // Validated first, because the lookups below dereference entityNamed without a check.
    ASSERT_TRUE(user->validate());
    ASSERT_TRUE(config->validate());
    for (const char* name : {"ITEM", "CATEGORY", "FIELD_VALUE"}) {
        EXPECT_EQ(user->entityNamed(name)->attributeNames(), config->entityNamed(name)->attributeNames()) << name;
        EXPECT_EQ(user->entityNamed(name)->relationshipNames(), config->entityNamed(name)->relationshipNames()) << name;
    }
}

// insert gives a typed pointer, so a true result means that the entity produced an object of the
// requested class. An entity without its class set up would fail on its own line.
TEST_F(StoreDataModelTest, EveryEntityHasItsClass) {
    auto context = openUser();
    EXPECT_TRUE(insert<ITEM>(*context));
    EXPECT_TRUE(insert<CATEGORY>(*context));
    EXPECT_TRUE(insert<FIELD_VALUE>(*context));
    EXPECT_TRUE(insert<ITEM_FIELD>(*context));
    EXPECT_TRUE(insert<FIELD_SECTION>(*context));
    EXPECT_TRUE(insert<TYPE>(*context));
    EXPECT_TRUE(insert<TYPE_SECTION>(*context));
    EXPECT_TRUE(insert<PREVIEW_SET>(*context));
    EXPECT_TRUE(insert<CATEGORY_TYPE_SECTION>(*context));
    EXPECT_TRUE(insert<ContextKey>(*context));
    EXPECT_TRUE(insert<KEYS>(*context));
    EXPECT_TRUE(insert<SyncStatus>(*context));
    EXPECT_TRUE(insert<SyncRecordStatus>(*context));
    // SAFEBOX has no class of its own.
    auto safebox = context->insertNewObjectForEntityForName("SAFEBOX");
    ASSERT_TRUE(safebox);
    // The object must not pass for one of the model's classes; ITEM stands in as the example.
    EXPECT_FALSE(std::dynamic_pointer_cast<ITEM>(safebox));
    // Saves one row of each entity with no values set, which works because all attributes are
    // optional.
    EXPECT_TRUE(context->save());
}

// A store written by an earlier model (fewer entities and attributes, the
// key records still in KEYS) opens under the current user model.
TEST_F(StoreDataModelTest, EarlierUserStoreOpensWithItsRowsIntact) {
    using platform::NSEntityDescription;
    // Carries the same model name as the current one but just three entities with a few
    // attributes. Whatever the current model has beyond that must be added when the file is
    // opened.
    auto earlier = std::make_shared<platform::NSManagedObjectModel>("UserKestrin");
    NSEntityDescription oldItem("ITEM");
    // An attribute is given by its name and type.
    oldItem.addAttribute({"ITEM_ID", T::String});
    oldItem.addAttribute({"ORDER", T::Double});
    // A relationship is given by name, destination, whether it is to-many, and the name of its
    // inverse. ITEM.CATEGORY and CATEGORY.ITEMS point at each other, so setting one side is enough
    // below.
    oldItem.addRelationship({"CATEGORY", "CATEGORY", false, "ITEMS"});
    // The description is moved into the model and must not be used afterwards.
    earlier->addEntity(std::move(oldItem));
    NSEntityDescription oldCategory("CATEGORY");
    oldCategory.addAttribute({"NAME", T::String});
    oldCategory.addRelationship({"ITEMS", "ITEM", true, "CATEGORY"});
    earlier->addEntity(std::move(oldCategory));
    NSEntityDescription oldKeys("KEYS");
    oldKeys.addAttribute({"device_UUID", T::String});
    oldKeys.addAttribute({"enc_key", T::Binary});
    earlier->addEntity(std::move(oldKeys));
    {
        // The block limits the life of this context, so the file is let go before it is opened
        // again under the current model.
        auto context = open(earlier, "Earlier.sqlite");
        auto c = context->insertNewObjectForEntityForName("CATEGORY");
        c->setValue("Old category", "NAME");
        auto i = context->insertNewObjectForEntityForName("ITEM");
        i->setValue("old-item", "ITEM_ID");
        i->setValue(7.0, "ORDER");
        // Links the item to its category, to find out later whether references between rows
        // survive and not just plain values.
        i->setObjectForRelationship(c, "CATEGORY");
        auto k = context->insertNewObjectForEntityForName("KEYS");
        k->setValue("device-1", "device_UUID");
        k->setValue(platform::Bytes{9, 9}, "enc_key");
        // The rows have to be on disk before the block ends; unsaved objects would be lost with
        // the context.
        ASSERT_TRUE(context->save());
    }
    // The same file name as above, now with the current user model. Opening it is what brings the
    // tables up to date.
    auto context = openUser("Earlier.sqlite");
    auto items = context->executeFetchRequest(platform::NSFetchRequest("ITEM"));
    ASSERT_TRUE(items && items->size() == 1);
    // The row was inserted as a plain managed object of an entity without a class; read under the
    // current model it must come back as an ITEM.
    auto item = std::dynamic_pointer_cast<ITEM>(items->at(0));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->ITEM_ID(), "old-item");
    EXPECT_EQ(item->ORDER(), 7.0);
    EXPECT_EQ(item->CAT_NAME(), std::nullopt);  // added, without value
    ASSERT_TRUE(item->CATEGORY());
    // The link set in the earlier store still leads to the right category row.
    EXPECT_EQ(item->CATEGORY()->NAME(), "Old category");
    auto keys = context->executeFetchRequest(platform::NSFetchRequest("KEYS"));
    ASSERT_TRUE(keys && keys->size() == 1);
    // The old key record remains in KEYS with its two bytes intact; opening does not remove it.
    EXPECT_EQ(std::dynamic_pointer_cast<KEYS>(keys->at(0))->enc_key(), (platform::Bytes{9, 9}));
    // The entities the earlier model lacked are there now.
    insert<ContextKey>(*context)->setdevice_UUID("device-1");
    item->setCAT_NAME("new-category");
    ASSERT_TRUE(context->save());
    // The opened file has to end up with the same entities and columns as a store made from
    // scratch, which is the list used in the first test. A column left out while bringing the file
    // up to date would show here even if no row uses it.
    expectModel(*context->persistentStoreCoordinator()->managedObjectModel(),
                {"ITEM", "CATEGORY", "FIELD_VALUE", "ContextKey", "SyncStatus", "SyncRecordStatus", "SAFEBOX", "KEYS",
                 "ITEM_FIELD", "FIELD_SECTION", "TYPE", "TYPE_SECTION", "PREVIEW_SET", "CATEGORY_TYPE_SECTION"},
                root() / "stores" / "Earlier.sqlite");
}

}  // namespace
}  // namespace kestrin::test
