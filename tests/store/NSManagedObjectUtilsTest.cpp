/*
 * An object's property names are listed from its entity, attributes before relationships, less the
 * names in two ignore lists, the first for attributes and the second for relationships.
 */
#include "store/NSManagedObject+Utils.h"

#include "store/CATEGORY.h"
#include "store/FIELD_VALUE.h"
#include "tests/store/StoreTestSupport.h"

namespace kestrin::test {
namespace {

class NSManagedObjectUtilsTest : public StoreTest {};

TEST_F(NSManagedObjectUtilsTest, NamesAttributesThenRelationshipsLeavingOutTheIgnoredOnes) {
    auto context = openUser();
    auto field = insert<FIELD_VALUE>(*context);
    // Compared as a vector, so the order counts as well as the names: ITEM, the relationship, has
    // to come last.
    const std::vector<std::string> all = {"FIELD_NAME",         "TYPE",         "ENC_STRING_CONTENT", "ENC_URL",
                                          "ENC_JAVA_PATH",      "DATE_CONTENT", "ATTRIBUTE_1",        "form_field_name",
                                          "form_field_mapping", "ITEM"};
    EXPECT_EQ(Utils::objectAttributesIgnoringAttributesList(*field, {}, {}), all);
    // Names the entity lacks ("TYPE_GROUP", "order") change nothing.
    EXPECT_EQ(Utils::objectAttributesIgnoringAttributesList(
                  *field, {"TYPE_GROUP", "TYPE", "ENC_URL", "ENC_JAVA_PATH", "DATE_CONTENT", "ATTRIBUTE_1", "order"},
                  {"ITEM"}),
              (std::vector<std::string>{"FIELD_NAME", "ENC_STRING_CONTENT", "form_field_name", "form_field_mapping"}));

    auto category = insert<CATEGORY>(*context);
    auto names = Utils::objectAttributesIgnoringAttributesList(*category, {"ENCRYPT_DEVICE", "creationDate"},
                                                               {"ITEMS", "CATEGORY_TYPE_SECTION"});
    // The number left once the ignored names are out. It has to be adjusted whenever CATEGORY
    // gains or loses a property that is not ignored.
    EXPECT_EQ(names.size(), 28u);
    EXPECT_EQ(names.front(), "categoryId");
    // The size alone would not tell which names were dropped, so one from each ignore list is
    // looked up.
    EXPECT_EQ(std::count(names.begin(), names.end(), "ENCRYPT_DEVICE"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "ITEMS"), 0);
}

}  // namespace
}  // namespace kestrin::test
