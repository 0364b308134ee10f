/*
 * Records written through the typed accessors must come back unchanged from the store, and edits
 * to a relationship must keep both of its ends in step. The cases insert objects into a context
 * and save it; three of them then read from a second context, so what they see has gone through
 * the save. Items with field values and categories are tested in the context from openUser,
 * templates with their types, sections and sets in the one from openConfig. What a delete takes
 * along is measured by counting the records left after a save.
 */
#include "store/ITEM.h"

#include "store/CATEGORY.h"
#include "store/FIELD_SECTION.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM_FIELD.h"
#include "store/PREVIEW_SET.h"
#include "store/TYPE.h"
#include "store/TYPE_SECTION.h"
#include "tests/store/StoreTestSupport.h"

namespace kestrin::test {
namespace {

using platform::Date;

// Sorted, so that a comparison does not depend on the order in which a relationship hands out its
// objects: fields added as Username, Password, Url give Password, Url, Username. A field without a
// name shows up as "<nil>" instead of dropping out, and duplicates are kept, so the length of the
// result equals the number of fields.
template <class T>
std::vector<std::string> fieldNames(const std::vector<std::shared_ptr<T>>& fields) {
    std::vector<std::string> out;
    for (const auto& f : fields) out.push_back(f->FIELD_NAME().value_or("<nil>"));
    std::sort(out.begin(), out.end());
    return out;
}

class ITEMTest : public StoreTest {};

TEST_F(ITEMTest, TypedValuesKeepTheStoredConventions) {
    // A whole number of seconds, so the equality check after the reload does not hinge on how
    // fractions are kept.
    const Date created = Date::fromTimeIntervalSince1970(1700000000);
    {
        // The block drops the local handles to the first context and its objects before the store
        // is opened again.
        auto context = openUser();
        auto item = insert<ITEM>(*context);
        item->setITEM_ID("6F9619FF-8B86-D011-B42D-00C04FC964FF");
        item->setENC_ITEM_NAME(platform::Bytes{1, 2, 3});
        item->setIS_FAVORITE("Y");
        item->setSTATUS(3);
        // 2.5 is exact in binary floating point, so it can be compared with plain equality below.
        item->setORDER(2.5);
        item->setHAS_CUSTOM_BACKGROUND(true);
        item->setCREATED_DATE(created);
        item->setCAT_NAME("");
        auto category = insert<CATEGORY>(*context);
        // An explicit false must come back as false, not as a missing value; is_smartview, which
        // is left unset, is the counterpart.
        category->setIS_MASTER_CODE_PROTECTED(false);
        category->setsmartview_type(6);
        ASSERT_TRUE(context->save());
    }
    auto context = openUser();
    auto items = context->executeFetchRequest(platform::NSFetchRequest("ITEM"));
    // Stops the case here on a failed or empty fetch, because at(0) below needs a record.
    ASSERT_TRUE(items && items->size() == 1);
    auto item = std::dynamic_pointer_cast<ITEM>(items->at(0));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->ITEM_ID(), "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    EXPECT_EQ(item->ENC_ITEM_NAME(), (platform::Bytes{1, 2, 3}));
    EXPECT_EQ(item->IS_FAVORITE(), "Y");
    EXPECT_EQ(item->STATUS(), 3);
    EXPECT_EQ(item->ORDER(), 2.5);
    EXPECT_EQ(item->HAS_CUSTOM_BACKGROUND(), true);
    EXPECT_EQ(item->CREATED_DATE(), created);
    EXPECT_EQ(item->CAT_NAME(), "");  // an empty text stays distinct from no value
    // Attributes that were never set read as nullopt, not as an empty text or a zero.
    EXPECT_EQ(item->XIB_NAME(), std::nullopt);
    EXPECT_EQ(item->FAV_ORDER(), std::nullopt);
    auto category =
        std::dynamic_pointer_cast<CATEGORY>(context->executeFetchRequest(platform::NSFetchRequest("CATEGORY"))->at(0));
    EXPECT_EQ(category->IS_MASTER_CODE_PROTECTED(), false);
    EXPECT_EQ(category->smartview_type(), 6);
    EXPECT_EQ(category->is_smartview(), std::nullopt);
}

TEST_F(ITEMTest, FieldValuesFollowTheToManyOperations) {
    auto context = openUser();
    auto item = insert<ITEM>(*context);
    auto other = insert<ITEM>(*context);
    std::vector<std::shared_ptr<FIELD_VALUE>> fields;
    for (const char* n : {"Username", "Password", "Url"}) {
        auto f = insert<FIELD_VALUE>(*context);
        f->setFIELD_NAME(n);
        fields.push_back(f);
    }
    // The first field goes in through the single-object call and the other two through the
    // collection call; both must end up in the same relationship.
    item->addFIELD_VALUESObject(fields[0]);
    item->addFIELD_VALUES({fields[1], fields[2]});
    EXPECT_EQ(fieldNames(item->FIELD_VALUES()), (std::vector<std::string>{"Password", "Url", "Username"}));
    EXPECT_EQ(fields[1]->ITEM(), item);  // the inverse follows

    // Removal cuts the link but does not delete the record: "Url" is still counted after the save
    // below.
    item->removeFIELD_VALUESObject(fields[2]);
    EXPECT_EQ(fields[2]->ITEM(), nullptr);
    // Adding the field to the second item takes it away from the first without a remove call,
    // which leaves "Username" alone there.
    other->addFIELD_VALUESObject(fields[1]);  // a field belongs to one item
    EXPECT_EQ(fieldNames(item->FIELD_VALUES()), std::vector<std::string>{"Username"});
    other->removeFIELD_VALUES({fields[1]});
    EXPECT_TRUE(other->FIELD_VALUES().empty());
    // Links from the to-one side this time. Without this step "Password" would be saved with no
    // item, and the count of fields without one would be 2.
    fields[1]->setITEM(item);
    ASSERT_TRUE(context->save());

    auto again = openUser();
    platform::NSFetchRequest request("FIELD_VALUE");
    request.setPredicate(platform::NSPredicate::predicateWithFormat("ITEM == nil"));
    EXPECT_EQ(again->countForFetchRequest(request), 1u);  // "Url" was let go
    auto stored =
        std::dynamic_pointer_cast<ITEM>(again->executeFetchRequest(platform::NSFetchRequest("ITEM"), nullptr)->at(0));
    EXPECT_EQ(fieldNames(stored->FIELD_VALUES()), (std::vector<std::string>{"Password", "Username"}));
}

TEST_F(ITEMTest, DeletingAnItemDeletesItsFieldValues) {
    auto context = openUser();
    auto category = insert<CATEGORY>(*context);
    auto item = insert<ITEM>(*context);
    item->setCATEGORY(category);
    for (const char* n : {"Username", "Password"}) {
        auto f = insert<FIELD_VALUE>(*context);
        f->setFIELD_NAME(n);
        item->addFIELD_VALUESObject(f);
    }
    ASSERT_TRUE(context->save());
    context->deleteObject(item);
    // Checked before the save: the category loses the item as soon as it is deleted in the
    // context.
    EXPECT_TRUE(category->ITEMS().empty());
    ASSERT_TRUE(context->save());
    // Neither field was deleted by hand, so a count of zero means that the delete of the item
    // reached both.
    EXPECT_EQ(context->countForFetchRequest(platform::NSFetchRequest("FIELD_VALUE")), 0u);
    EXPECT_EQ(context->countForFetchRequest(platform::NSFetchRequest("CATEGORY")), 1u);  // only the link goes
}

TEST_F(ITEMTest, TemplateRelationshipsAndTemplateSets) {
    auto context = openConfig();
    auto type = insert<TYPE>(*context);
    type->setNAME("Login");
    auto section = insert<TYPE_SECTION>(*context);
    section->setNAME("Computer");
    auto set = insert<PREVIEW_SET>(*context);
    set->setNAME("Web Accounts");
    set->setSECTION(section);
    // The relationship is given by name; the typed getter TYPE() reads the same link back after
    // the reload.
    section->addObjectToRelationship(type, "TYPE");  // a link without inverse

    auto templateItem = insert<ITEM>(*context);
    templateItem->setIS_DEFAULT("P");
    // Only this side is set. The type's ITEM_REL, checked after the reload, has to be filled in by
    // the inverse.
    templateItem->setTYPE_REL(type);
    auto fieldSection = insert<FIELD_SECTION>(*context);
    fieldSection->setSECTION_NAME("Main");
    templateItem->addSECTIONSObject(fieldSection);
    auto definition = insert<ITEM_FIELD>(*context);
    definition->setFIELD_NAME("Username");
    definition->setORDER(1);
    // The definition hangs on two owners, its section here and the template through FIELD_REL
    // below, and both links are checked after the reload.
    definition->setSECTION(fieldSection);
    templateItem->addFIELD_RELObject(definition);
    set->addITEMSObject(templateItem);
    ASSERT_TRUE(context->save());

    auto again = openConfig();
    auto item = std::dynamic_pointer_cast<ITEM>(again->executeFetchRequest(platform::NSFetchRequest("ITEM"))->at(0));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->TYPE_REL()->NAME(), "Login");
    EXPECT_EQ(item->PREVIEW_SET()->NAME(), "Web Accounts");
    EXPECT_EQ(item->PREVIEW_SET()->SECTION()->NAME(), "Computer");
    ASSERT_EQ(item->FIELD_REL().size(), 1u);
    EXPECT_EQ(item->FIELD_REL()[0]->SECTION()->SECTION_NAME(), "Main");
    EXPECT_EQ(item->SECTIONS()[0]->FIELDS().size(), 1u);
    ASSERT_EQ(item->PREVIEW_SET()->SECTION()->TYPE().size(), 1u);
    EXPECT_EQ(item->TYPE_REL()->ITEM_REL().size(), 1u);

    // Keeps hold of the set, since the item no longer leads to it once the link is removed.
    auto storedSet = item->PREVIEW_SET();
    storedSet->removeITEMSObject(item);
    EXPECT_EQ(item->PREVIEW_SET(), nullptr);
    storedSet->addITEMS({item});
    EXPECT_EQ(item->PREVIEW_SET(), storedSet);
    // The item leaves the set before it is deleted, so the delete below starts from an unlinked
    // template.
    storedSet->removeITEMS({item});
    EXPECT_TRUE(storedSet->ITEMS().empty());
    // A template goes with its definitions and sections.
    again->deleteObject(item);
    ASSERT_TRUE(again->save());
    EXPECT_EQ(again->countForFetchRequest(platform::NSFetchRequest("ITEM_FIELD")), 0u);
    EXPECT_EQ(again->countForFetchRequest(platform::NSFetchRequest("FIELD_SECTION")), 0u);
    // The type is shared data and not part of the template, so it outlives the template that
    // pointed to it.
    EXPECT_EQ(again->countForFetchRequest(platform::NSFetchRequest("TYPE")), 1u);
}

}  // namespace
}  // namespace kestrin::test
