/*
 * Describes the entities of the stores in code and assembles them into two models. Each entity has
 * one function that lists its attributes, relationships and indexes and, except for SAFEBOX, binds
 * the class its objects use. makeModel calls the functions it is given, so both models take their
 * shared entities from the same descriptions. Entities refer to each other by name only: the two
 * ends of a relationship have to name each other as inverse, and every destination has to be in
 * the same model's list.
 */
#include "store/StoreDataModel.h"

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

namespace kestrin {

namespace {

using Type = platform::NSAttributeType;
using Rule = platform::NSDeleteRule;
constexpr bool kToOne = false;
constexpr bool kToMany = true;

// Every attribute may be without value: records are filled step by step and
// older stores lack the later attributes. Deleting an item deletes its field
// values (and a template its field definitions and sections); every other
// link is only cleared, since items find their category through CAT_NAME.
// Identifiers are indexed, and so are the columns item lists filter and sort
// by (CAT_NAME then ORDER).

platform::NSEntityDescription ITEMEntity() {
    // The names and types here are the contract with the typed class, whose accessors are tied to
    // the columns by name. Near neighbours differ in type: HAS_CUSTOM_BACKGROUND is a Boolean,
    // while IS_FAVORITE and IS_DEFAULT are strings.
    platform::NSEntityDescription e("ITEM");
    e.addAttribute({"ITEM_ID", Type::String});
    e.addAttribute({"itemIdAtCreation", Type::String});
    e.addAttribute({"ENC_ITEM_NAME", Type::Binary});
    e.addAttribute({"ENC_FILE_NAME", Type::Binary});
    e.addAttribute({"encIconURL", Type::Binary});
    e.addAttribute({"ENCRYPT_DEVICE", Type::String});
    e.addAttribute({"CAT_NAME", Type::String});
    e.addAttribute({"XIB_NAME", Type::String});
    e.addAttribute({"CONFIG_TYPENAME", Type::String});
    e.addAttribute({"TEMPLATE_ITEMNAME", Type::String});
    e.addAttribute({"DESCRIPTION", Type::String});
    e.addAttribute({"STATUS", Type::Integer64});
    e.addAttribute({"SEARCH_CRITERIA", Type::String});
    e.addAttribute({"PREVIEW_SECTION", Type::String});
    e.addAttribute({"deviceAvailability", Type::Integer64});
    e.addAttribute({"defaultIcon", Type::String});
    e.addAttribute({"BackgroundImage", Type::String});
    e.addAttribute({"HAS_CUSTOM_BACKGROUND", Type::Boolean});
    e.addAttribute({"IS_FAVORITE", Type::String});
    e.addAttribute({"IS_DEFAULT", Type::String});
    // ORDER, ALL_ORDER and FAV_ORDER are separate positions, so changing one leaves the others as
    // they were. As doubles they leave room between neighbours: an item can go between 1 and 2 as
    // 1.5 without renumbering either.
    e.addAttribute({"ORDER", Type::Double});
    e.addAttribute({"ALL_ORDER", Type::Double});
    e.addAttribute({"FAV_ORDER", Type::Double});
    e.addAttribute({"CREATED_DATE", Type::Date});
    e.addAttribute({"MODIFIED_DATE", Type::Date});
    e.addAttribute({"LAST_OPEN_ON_WEB", Type::Date});
    e.addAttribute({"CURRENT_OPENED_TAB", Type::String});
    e.addAttribute({"isPackageFile", Type::Boolean});
    // Deleting an item clears it from the category's ITEMS and leaves the category. The fields
    // give name, destination entity, to-one or to-many, the inverse on the destination, and what a
    // deletion of this side does.
    e.addRelationship({"CATEGORY", "CATEGORY", kToOne, "ITEMS", Rule::Nullify});
    // The inverse is empty because SAFEBOX declares no relationship back to ITEM.
    e.addRelationship({"SAFEBOX", "SAFEBOX", kToOne, "", Rule::Nullify});
    e.addRelationship({"TYPE_REL", "TYPE", kToOne, "ITEM_REL", Rule::Nullify});
    // These three cascade from the item to the rows it owns. Their inverses only nullify, so
    // deleting a single field, section or value leaves the item alive.
    e.addRelationship({"FIELD_REL", "ITEM_FIELD", kToMany, "ITEM_REL", Rule::Cascade});
    e.addRelationship({"SECTIONS", "FIELD_SECTION", kToMany, "ITEM", Rule::Cascade});
    e.addRelationship({"FIELD_VALUES", "FIELD_VALUE", kToMany, "ITEM", Rule::Cascade});
    e.addRelationship({"PREVIEW_SET", "PREVIEW_SET", kToOne, "ITEMS", Rule::Nullify});
    e.addIndex({"ITEM_ID"});
    // The column order matters: rows are grouped by CAT_NAME first and sorted by ORDER inside each
    // group, which suits a list of one category's items.
    e.addIndex({"CAT_NAME", "ORDER"});
    e.setManagedObjectClass<ITEM>();
    return e;
}

platform::NSEntityDescription CATEGORYEntity() {
    platform::NSEntityDescription e("CATEGORY");
    e.addAttribute({"categoryId", Type::String});
    e.addAttribute({"NAME", Type::String});
    e.addAttribute({"DESC", Type::String});
    e.addAttribute({"HELP_TEXT", Type::String});
    e.addAttribute({"ICON", Type::String});
    e.addAttribute({"BACKGROUND", Type::String});
    e.addAttribute({"IPHONE_BACKGROUND", Type::String});
    e.addAttribute({"CUSTOM_STANDARD", Type::String});
    e.addAttribute({"DEFAULT_CATEGORY", Type::String});
    e.addAttribute({"ORDER", Type::Double});
    e.addAttribute({"creationDate", Type::Date});
    e.addAttribute({"ENCRYPT_DEVICE", Type::String});
    e.addAttribute({"IS_MASTER_CODE_PROTECTED", Type::Boolean});
    e.addAttribute({"ENC_PASSWORD", Type::Binary});
    e.addAttribute({"ENC_PASSWORD_TYPE", Type::Binary});
    e.addAttribute({"ENC_SEC_QUESTION_1", Type::Binary});
    e.addAttribute({"ENC_SEC_ANSWER_1", Type::Binary});
    e.addAttribute({"ENC_SEC_QUESTION_2", Type::Binary});
    e.addAttribute({"ENC_SEC_ANSWER_2", Type::Binary});
    e.addAttribute({"PASSWORD_LAST_CHANGED_DATE", Type::Date});
    e.addAttribute({"is_smartview", Type::Boolean});
    e.addAttribute({"smartview_type", Type::Integer64});
    e.addAttribute({"search_text", Type::String});
    e.addAttribute({"catID_search", Type::String});
    e.addAttribute({"ck_recordID", Type::String});
    e.addAttribute({"ck_recordChangeTag", Type::String});
    e.addAttribute({"ck_syncStatus", Type::String});
    e.addAttribute({"ck_modifiedBy", Type::String});
    e.addAttribute({"ck_creationDate", Type::Date});
    e.addAttribute({"ck_modificationDate", Type::Date});
    // Deleting a category keeps its items: their CATEGORY link is cleared, while their CAT_NAME
    // text is a plain attribute that this rule does not touch.
    e.addRelationship({"ITEMS", "ITEM", kToMany, "CATEGORY", Rule::Nullify});
    // Unlike ITEMS, this link cascades: the rows that tie the category to its type sections go
    // with it, and the type sections themselves stay, since those rows only nullify towards them.
    e.addRelationship({"CATEGORY_TYPE_SECTION", "CATEGORY_TYPE_SECTION", kToMany, "CATEGORY", Rule::Cascade});
    e.addIndex({"categoryId"});
    e.addIndex({"ORDER"});
    e.setManagedObjectClass<CATEGORY>();
    return e;
}

// A value belongs to an item through ITEM and has no direct relationship to an ITEM_FIELD; the two
// entities have just the FIELD_NAME attribute in common. No index is declared, so the cheap way to
// an item's values is its FIELD_VALUES relationship.
platform::NSEntityDescription FIELD_VALUEEntity() {
    platform::NSEntityDescription e("FIELD_VALUE");
    e.addAttribute({"FIELD_NAME", Type::String});
    e.addAttribute({"TYPE", Type::String});
    e.addAttribute({"ENC_STRING_CONTENT", Type::Binary});
    e.addAttribute({"ENC_URL", Type::Binary});
    e.addAttribute({"ENC_JAVA_PATH", Type::Binary});
    e.addAttribute({"DATE_CONTENT", Type::Date});
    e.addAttribute({"ATTRIBUTE_1", Type::String});
    e.addAttribute({"form_field_name", Type::String});
    e.addAttribute({"form_field_mapping", Type::String});
    e.addRelationship({"ITEM", "ITEM", kToOne, "FIELD_VALUES", Rule::Nullify});
    e.setManagedObjectClass<FIELD_VALUE>();
    return e;
}

platform::NSEntityDescription ITEM_FIELDEntity() {
    platform::NSEntityDescription e("ITEM_FIELD");
    e.addAttribute({"FIELD_NAME", Type::String});
    e.addAttribute({"FIELD_TYPE", Type::String});
    e.addAttribute({"KEYBOARD_TYPE", Type::String});
    // An integer position, unlike the double ORDER of ITEM: putting a field between 1 and 2 means
    // renumbering. mainInfoOrder is a second, independent position.
    e.addAttribute({"ORDER", Type::Integer64});
    e.addAttribute({"PossibleVals", Type::String});
    e.addAttribute({"MASKING", Type::String});
    e.addAttribute({"mainInfoIsAvailable", Type::Boolean});
    e.addAttribute({"mainInfoOrder", Type::Integer64});
    e.addAttribute({"mainInfoLabelType", Type::Boolean});
    e.addAttribute({"mainInfoActionCopy", Type::Boolean});
    e.addAttribute({"mainInfoActionShow", Type::Boolean});
    e.addAttribute({"mainInfoActionOpenURL", Type::Boolean});
    // A field can hang on both a section and an item, but only the item's FIELD_REL cascades to
    // it. Deleting the section alone just clears this link.
    e.addRelationship({"SECTION", "FIELD_SECTION", kToOne, "FIELDS", Rule::Nullify});
    e.addRelationship({"ITEM_REL", "ITEM", kToOne, "FIELD_REL", Rule::Nullify});
    e.setManagedObjectClass<ITEM_FIELD>();
    return e;
}

platform::NSEntityDescription FIELD_SECTIONEntity() {
    platform::NSEntityDescription e("FIELD_SECTION");
    e.addAttribute({"SECTION_NAME", Type::String});
    e.addAttribute({"ORDER", Type::Integer64});
    // Nullify stops the item's cascade here: deleting an item deletes its sections, but a field is
    // deleted only if it is also in the item's FIELD_REL. A field that has a SECTION and no
    // ITEM_REL would outlive both.
    e.addRelationship({"FIELDS", "ITEM_FIELD", kToMany, "SECTION", Rule::Nullify});
    e.addRelationship({"ITEM", "ITEM", kToOne, "SECTIONS", Rule::Nullify});
    e.setManagedObjectClass<FIELD_SECTION>();
    return e;
}

platform::NSEntityDescription TYPEEntity() {
    platform::NSEntityDescription e("TYPE");
    e.addAttribute({"NAME", Type::String});
    e.addAttribute({"DESCRIPTION", Type::String});
    e.addAttribute({"GROUP_NAME", Type::String});
    e.addAttribute({"XIB_NAME", Type::String});
    // Deleting a type leaves its items in place with TYPE_REL cleared, so code that follows
    // TYPE_REL has to accept none.
    e.addRelationship({"ITEM_REL", "ITEM", kToMany, "TYPE_REL", Rule::Nullify});
    e.addIndex({"NAME"});
    e.setManagedObjectClass<TYPE>();
    return e;
}

platform::NSEntityDescription TYPE_SECTIONEntity() {
    platform::NSEntityDescription e("TYPE_SECTION");
    e.addAttribute({"NAME", Type::String});
    e.addAttribute({"ORDER", Type::Double});
    // One-way link: TYPE has no relationship back, so the sections of a type cannot be reached
    // from the type itself.
    e.addRelationship({"TYPE", "TYPE", kToMany, "", Rule::Nullify});
    e.addRelationship({"PREVIEW_SET", "PREVIEW_SET", kToMany, "SECTION", Rule::Nullify});
    // Deleting a type section leaves these rows behind with TYPE_SECTION cleared, whereas deleting
    // the category removes them. A reader of the rows has to expect one without a type section.
    e.addRelationship({"CATEGORY_TYPE_SECTION", "CATEGORY_TYPE_SECTION", kToMany, "TYPE_SECTION", Rule::Nullify});
    e.addIndex({"NAME"});
    e.setManagedObjectClass<TYPE_SECTION>();
    return e;
}

platform::NSEntityDescription PREVIEW_SETEntity() {
    platform::NSEntityDescription e("PREVIEW_SET");
    e.addAttribute({"NAME", Type::String});
    e.addAttribute({"ACTION_TAG", Type::String});
    e.addAttribute({"ICON", Type::String});
    e.addAttribute({"ORDER", Type::Double});
    e.addRelationship({"ITEMS", "ITEM", kToMany, "PREVIEW_SET", Rule::Nullify});
    e.addRelationship({"SECTION", "TYPE_SECTION", kToOne, "PREVIEW_SET", Rule::Nullify});
    e.setManagedObjectClass<PREVIEW_SET>();
    return e;
}

// Joins categories and type sections many to many. ORDER sits on the joining row, so the same type
// section can be first in one category and third in another.
platform::NSEntityDescription CATEGORY_TYPE_SECTIONEntity() {
    platform::NSEntityDescription e("CATEGORY_TYPE_SECTION");
    e.addAttribute({"ORDER", Type::Double});
    e.addRelationship({"CATEGORY", "CATEGORY", kToOne, "CATEGORY_TYPE_SECTION", Rule::Nullify});
    e.addRelationship({"TYPE_SECTION", "TYPE_SECTION", kToOne, "CATEGORY_TYPE_SECTION", Rule::Nullify});
    e.setManagedObjectClass<CATEGORY_TYPE_SECTION>();
    return e;
}

// Stands alone, with no relationships: a row is found by device_UUID, which is indexed. salt and
// iter_cnt are stored beside enc_key, so each row carries its own pair.
platform::NSEntityDescription ContextKeyEntity() {
    platform::NSEntityDescription e("ContextKey");
    e.addAttribute({"device_UUID", Type::String});
    e.addAttribute({"device_type", Type::String});
    e.addAttribute({"device_description", Type::String});
    e.addAttribute({"device_userInterfaceIdiom", Type::String});
    e.addAttribute({"enc_key", Type::Binary});
    e.addAttribute({"salt", Type::Binary});
    e.addAttribute({"iter_cnt", Type::Integer64});
    e.addAttribute({"passwordType", Type::String});
    e.addAttribute({"lastUpdated", Type::Date});
    e.addIndex({"device_UUID"});
    e.setManagedObjectClass<ContextKey>();
    return e;
}

// Has the same columns as ContextKey except salt, iter_cnt and passwordType, which it lacks.
platform::NSEntityDescription KEYSEntity() {
    platform::NSEntityDescription e("KEYS");
    e.addAttribute({"device_UUID", Type::String});
    e.addAttribute({"device_type", Type::String});
    e.addAttribute({"device_description", Type::String});
    e.addAttribute({"device_userInterfaceIdiom", Type::String});
    e.addAttribute({"enc_key", Type::Binary});
    e.addAttribute({"lastUpdated", Type::Date});
    e.addIndex({"device_UUID"});
    e.setManagedObjectClass<KEYS>();
    return e;
}

platform::NSEntityDescription SyncStatusEntity() {
    platform::NSEntityDescription e("SyncStatus");
    // The table is named by text, not by a relationship, and the index serves the lookup by that
    // name.
    e.addAttribute({"tableName", Type::String});
    e.addAttribute({"lastSyncCheck", Type::Date});
    e.addAttribute({"lastSyncRecord", Type::Date});
    e.addAttribute({"lastSyncDelete", Type::Date});
    e.addAttribute({"lastSubscriptionID", Type::String});
    e.addAttribute({"customSegmentedColumn", Type::String});
    e.addIndex({"tableName"});
    e.setManagedObjectClass<SyncStatus>();
    return e;
}

platform::NSEntityDescription SyncRecordStatusEntity() {
    platform::NSEntityDescription e("SyncRecordStatus");
    // ck_localID and ck_tableName point to the local record by value. With no relationship, no
    // delete rule reaches this row when the record goes, so it can still carry "dirtyDeletion"
    // afterwards.
    e.addAttribute({"ck_localID", Type::String});
    e.addAttribute({"ck_tableName", Type::String});
    e.addAttribute({"ck_recordID", Type::String});
    e.addAttribute({"ck_recordChangeTag", Type::String});
    e.addAttribute({"ck_modifiedBy", Type::String});
    e.addAttribute({"ck_creationDate", Type::Date});
    e.addAttribute({"ck_modificationDate", Type::Date});
    e.addAttribute({"ck_syncStatus", Type::String});
    e.addAttribute({"ck_syncProgress", Type::String});
    e.addAttribute({"ck_isDeleted", Type::Integer64});
    e.addAttribute({"localModificationDate", Type::Date});
    e.addAttribute({"ck_parkedError", Type::String});
    // Two separate indexes, because a row can be looked up from either side: by the local
    // identifier or by the CloudKit record name.
    e.addIndex({"ck_localID"});
    e.addIndex({"ck_recordID"});
    e.setManagedObjectClass<SyncRecordStatus>();
    return e;
}

// Has no attributes and no class of its own; it gives ITEM's SAFEBOX relationship a destination,
// so a model with ITEM needs it too.
platform::NSEntityDescription SAFEBOXEntity() {
    platform::NSEntityDescription e("SAFEBOX");
    return e;
}
// Takes functions rather than finished descriptions, so each model gets freshly built entities and
// shares none with another model.
std::shared_ptr<platform::NSManagedObjectModel> makeModel(
    const char* name, std::initializer_list<platform::NSEntityDescription (*)()> entities) {
    auto model = std::make_shared<platform::NSManagedObjectModel>(name);
    for (auto make : entities) model->addEntity(make());
    return model;
}

}  // namespace

std::shared_ptr<platform::NSManagedObjectModel> StoreDataModel::makeUserKestrin() {
    return makeModel(kUserModelName,
                     {ITEMEntity, CATEGORYEntity, FIELD_VALUEEntity, ContextKeyEntity, SyncStatusEntity,
                      SyncRecordStatusEntity, SAFEBOXEntity, KEYSEntity, ITEM_FIELDEntity, FIELD_SECTIONEntity,
                      TYPEEntity, TYPE_SECTIONEntity, PREVIEW_SETEntity, CATEGORY_TYPE_SECTIONEntity});
}

std::shared_ptr<platform::NSManagedObjectModel> StoreDataModel::makeKestrinHD() {
    // Leaves out ContextKey, KEYS, SyncStatus and SyncRecordStatus. No relationship leads to these
    // four, so the remaining ten still form a closed set.
    return makeModel(kConfigModelName,
                     {ITEMEntity, ITEM_FIELDEntity, FIELD_SECTIONEntity, FIELD_VALUEEntity, PREVIEW_SETEntity,
                      TYPEEntity, TYPE_SECTIONEntity, CATEGORY_TYPE_SECTIONEntity, CATEGORYEntity, SAFEBOXEntity});
}

}  // namespace kestrin
