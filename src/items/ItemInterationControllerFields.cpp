// ItemInterationController: the item's fields, their values and its web-form fields.
#include <algorithm>

#include "common/NSString+extensionUtil.h"
#include "common/SystemVersionManager.h"
#include "items/FieldInteractionController.h"
#include "items/FieldValueRowSave.h"
#include "items/ItemErrors.h"
#include "items/ItemInterationController.h"
#include "items/ItemServices.h"
#include "items/TextFormat.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM.h"
#include "store/ITEM_FIELD.h"

namespace kestrin {

namespace {

using FieldList = std::vector<std::shared_ptr<FieldInteractionController>>;

// The value rows of an item in the order they were made (the relationship is a set).
std::vector<std::shared_ptr<FIELD_VALUE>> valuesInCreationOrder(const ITEM& item) {
    auto values = item.FIELD_VALUES();
    // The primary key stands for the order of creation: rows with keys 12, 7 and 9 come back as 7,
    // 9, 12.
    std::stable_sort(values.begin(), values.end(),
                     [](const auto& a, const auto& b) { return a->objectID().primaryKey < b->objectID().primaryKey; });
    return values;
}

// Ties a numeric field ID to the name the field is stored under and to a label, which
// getTitleForFieldID localizes before returning it.
struct FieldIDRow {
    int32_t fieldID;
    const char* fieldName;
    const char* label;
};

// Labels repeat ("Name" belongs to both 92 and 96), so a row can be told apart only by ID or field
// name. isFieldIDVisibleInThumbnail treats IDs from 91 up as a group, so a new row with a lower ID
// would get the other visibility rule.
constexpr FieldIDRow kFieldIDs[] = {
    {91, "addNote", "Notes"},           {92, "addContactName", "Name"},   {93, "addContactPhone", "Phone"},
    {94, "addContactMobile", "Mobile"}, {95, "addContactEmail", "Email"}, {96, "addWebsiteName", "Name"},
    {97, "addWebsiteUrl", "URL"},       {98, "addWebsiteLogin", "Login"}, {99, "addWebsitePassword", "Password"},
};

// Points into the constant table, so the result stays valid and must not be freed. ID 93 gives the
// "addContactPhone" row, ID 90 gives null.
const FieldIDRow* fieldIDRow(int32_t fieldID) {
    for (const auto& row : kFieldIDs)
        if (row.fieldID == fieldID) return &row;
    return nullptr;
}

// Removes spaces at both ends but keeps tabs, line breaks and inner spaces. In "  a b " the first
// kept position is 2 and the last is 4, so 4 - 2 + 1 = 3 characters remain: "a b".
std::string trimSpaces(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    // Empty text and text made only of spaces end here, since there is no position to cut from.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

// ---- Field lists ----

const FieldList& ItemInterationController::FieldInteractionControllers() {
    platform::assertMainQueue();
    // A static list, so that the returned reference outlives the call.
    static const FieldList none;
    if (fieldInteractionControllers_) return *fieldInteractionControllers_;
    // The empty answer for an unavailable item is not cached, so a later call can still build the
    // real list.
    if (informationIsNotAvailable()) return none;
    FieldList fields;
    // Without a default item the list stays empty, and that empty list is cached until the next
    // reset.
    if (auto defaultItem = DefaultConfigItem())
        for (const auto& definition : sortedFieldDefinitions(*defaultItem))
            fields.push_back(FieldInteractionController::FieldInteractionControlleWithITEM_FIELD(definition, item_, sharedServices()));
    fieldInteractionControllers_ = std::move(fields);
    return *fieldInteractionControllers_;
}

// A definition without an ORDER sorts as 0, and equal orders keep the sequence they came in.
// Orders 3, none and 1 come out as none, 1, 3.
std::vector<std::shared_ptr<ITEM_FIELD>> ItemInterationController::sortedFieldDefinitions(const ITEM& defaultItem) {
    auto definitions = defaultItem.FIELD_REL();
    std::stable_sort(definitions.begin(), definitions.end(),
                     [](const auto& a, const auto& b) { return a->ORDER().value_or(0) < b->ORDER().value_or(0); });
    return definitions;
}

// Destroys the cached list at once, so a reference obtained earlier from
// FieldInteractionControllers must not be used after this call. The next call builds new
// controllers.
void ItemInterationController::reloadFieldInteractionControllersNextTime() { fieldInteractionControllers_.reset(); }

// Built anew on each call, unlike the template and web-form lists, so the controllers are
// different objects each time.
FieldList ItemInterationController::customFieldInteractionControllers() {
    platform::assertMainQueue();
    FieldList fields;
    if (informationIsNotAvailable()) return fields;
    for (const auto& value : valuesInCreationOrder(*item_))
        if (TextFormat::startsWith(value->FIELD_NAME().value_or(""), FieldInteractionController::kCustomFieldPrefix))
            fields.push_back(FieldInteractionController::FieldInteractionControllerForFieldValue(value, item_, sharedServices()));
    // customFieldOrder is the same for every field: the stable sort keeps creation order.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const auto& a, const auto& b) { return a->customFieldOrder() < b->customFieldOrder(); });
    return fields;
}

// Returns the member list itself, so a caller holding the reference sees fields that
// setStringForFormFieldNameFieldType adds later. Only a list with entries counts as loaded: an
// empty one is read from the rows again on the next call.
FieldList& ItemInterationController::webFormFieldInteractionControllers() {
    platform::assertMainQueue();
    if (!webFieldInteractionControllers_.empty() || informationIsNotAvailable()) return webFieldInteractionControllers_;
    for (const auto& value : valuesInCreationOrder(*item_)) {
        const std::string name = value->FIELD_NAME().value_or("");
        // Rows without stored content are left out of the list. setStringForFormFieldNameFieldType
        // therefore searches the rows itself before it adds a field.
        if (!TextFormat::startsWith(name, FieldInteractionController::kWebFormFieldPrefix) ||
            !value->ENC_STRING_CONTENT())
            continue;
        // Listing also writes the type into the row, judged by its name. "username" is tested
        // first, so a name containing both words becomes text, and a name with neither keeps the
        // type it has.
        if (extensionUtil::contain(name, std::string("username")))
            value->setTYPE(std::string("text"));
        else if (extensionUtil::contain(name, std::string("password")))
            value->setTYPE(std::string("password"));
        webFieldInteractionControllers_.push_back(
            FieldInteractionController::FieldInteractionControllerForFieldValue(value, item_, sharedServices()));
    }
    return webFieldInteractionControllers_;
}

FieldList ItemInterationController::mainInformationItemFields() {
    platform::assertMainQueue();
    FieldList fields;
    for (const auto& field : FieldInteractionControllers())
        if (field->isMainInformation()) fields.push_back(field);
    // Fields with the same mainOrder keep their template order.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const auto& a, const auto& b) { return a->mainOrder() < b->mainOrder(); });
    return fields;
}

// Looks at the template's fields only: the title, custom fields and web-form fields do not count.
// An empty string counts as no information, and an unavailable item, having no fields to list,
// gives true.
bool ItemInterationController::hasItemNoInformationInItsFields() {
    platform::assertMainQueue();
    for (const auto& field : FieldInteractionControllers()) {
        auto value = field->value();
        if (value && !value->empty()) return false;
    }
    return true;
}

// Returns the item's current title, with an empty string in place of a missing one.
std::string ItemInterationController::expectedTitleFromTemplate() {
    platform::assertMainQueue();
    auto current = title();
    return current && !current->empty() ? *current : std::string();
}

// ---- Lookups ----

std::shared_ptr<FieldInteractionController> ItemInterationController::getFieldInteractionControllerForFieldName(
    const std::string& name) {
    platform::assertMainQueue();
    // A template field's row carries its definition's name: comparing the
    // definitions finds the field without making rows for the others.
    for (const auto& field : FieldInteractionControllers())
        if (field->configField() && field->configField()->FIELD_NAME() == name) return field;
    // Custom and web-form fields end here too, because only the template's definitions are
    // searched.
    return nullptr;
}

// A tag is the definition's ORDER as an integer, and a definition without an ORDER answers to tag
// 0. An unknown tag also shows a critical error, so callers handle the title's tag -1 before they
// come here.
std::optional<std::string> ItemInterationController::getFieldNameForTag(int32_t tag) {
    platform::assertMainQueue();
    if (auto defaultItem = DefaultConfigItem())
        for (const auto& definition : defaultItem->FIELD_REL())
            if (static_cast<int32_t>(definition->ORDER().value_or(0)) == tag) return definition->FIELD_NAME();
    ErrorManagement::displayCriticalErrorMessage("Config field for tag " + std::to_string(tag) + " not found");
    return std::nullopt;
}

// Unlike a tag, an unknown ID gives nullopt without showing a message.
std::optional<std::string> ItemInterationController::getFieldNameForFieldID(int32_t fieldID) {
    platform::assertMainQueue();
    const auto* row = fieldIDRow(fieldID);
    return row ? std::optional<std::string>(row->fieldName) : std::nullopt;
}

std::optional<std::string> ItemInterationController::getTitleForFieldID(int32_t fieldID) {
    platform::assertMainQueue();
    const auto* row = fieldIDRow(fieldID);
    return row ? std::optional<std::string>(platform::NSLocalizedString(row->label)) : std::nullopt;
}

// Expects the full stored name, prefix included. The search goes through
// webFormFieldInteractionControllers, which loads the list if it is still empty.
std::shared_ptr<FieldInteractionController> ItemInterationController::_getWebFieldInteractionControllerForFieldName(
    const std::string& name) {
    platform::assertMainQueue();
    for (const auto& field : webFormFieldInteractionControllers())
        if (field->name() == name) return field;
    return nullptr;
}

// Goes from the template field to its mapping, and from the mapping to the web-form field stored
// under that name. Null means that the field, its mapping or the mapped field is missing.
std::shared_ptr<FieldInteractionController> ItemInterationController::getWebFieldInteractionControllerForFieldName(
    const std::string& name) {
    platform::assertMainQueue();
    auto field = getFieldInteractionControllerForFieldName(name);
    if (!field) return nullptr;
    const auto mapping = field->formFieldMapping();
    return mapping ? _getWebFieldInteractionControllerForFieldName(*mapping) : nullptr;
}

// Fields below 91 count as visible on every device, those from 91 up only when the device is not
// an iPhone. The setters that take a controller pass its tag through this same limit.
bool ItemInterationController::isFieldIDVisibleInThumbnail(int32_t fieldID) {
    platform::assertMainQueue();
    return fieldID < 91 || !SystemVersionManager::isIphone();
}

// ---- Values ----

std::optional<std::string> ItemInterationController::getValueForFieldName(const std::string& name) {
    platform::assertMainQueue();
    if (informationIsNotAvailable()) return std::nullopt;
    auto field = getFieldInteractionControllerForFieldName(name);
    return field ? field->value() : std::nullopt;
}

// -1 stands for the title, which has no field row. ID 98 becomes the name "addWebsiteLogin", whose
// value is then read.
std::optional<std::string> ItemInterationController::getValueForFieldID(int32_t fieldID) {
    platform::assertMainQueue();
    if (fieldID == -1) return title();
    auto name = getFieldNameForFieldID(fieldID);
    return name ? getValueForFieldName(*name) : std::nullopt;
}

std::optional<std::string> ItemInterationController::getValueForTag(int32_t tag) {
    platform::assertMainQueue();
    if (tag == -1) return title();
    auto name = getFieldNameForTag(tag);
    return name ? getValueForFieldName(*name) : std::nullopt;
}

// The field is known only by name here, so the change is taken to be visible in the thumbnail.
bool ItemInterationController::setValueForFieldName(const std::optional<std::string>& value, const std::string& name,
                                                    platform::Error* error) {
    platform::assertMainQueue();
    if (informationIsNotAvailable()) return platform::fail(error, ItemErrors::itemNotAvailable());
    return setStringForFieldNameIsPartOfThumbnail(value, name, true, error);
}

bool ItemInterationController::setValueForFieldID(const std::optional<std::string>& value, int32_t fieldID,
                                                  platform::Error* error) {
    platform::assertMainQueue();
    if (fieldID == -1) return setTitle(value, error);
    auto name = getFieldNameForFieldID(fieldID);
    if (!name) return platform::fail(error, ItemErrors::noSuchField(std::to_string(fieldID)));
    return setStringForFieldNameIsPartOfThumbnail(value, *name, isFieldIDVisibleInThumbnail(fieldID), error);
}

// An unknown tag both shows the message from getFieldNameForTag and fills the error.
bool ItemInterationController::setValueForTag(const std::optional<std::string>& value, int32_t tag,
                                              platform::Error* error) {
    platform::assertMainQueue();
    if (tag == -1) return setTitle(value, error);
    auto name = getFieldNameForTag(tag);
    if (!name) return platform::fail(error, ItemErrors::noSuchField(std::to_string(tag)));
    return setStringForFieldNameIsPartOfThumbnail(value, *name, isFieldWithTagVisibleInThumbnail(tag), error);
}

// Finds or makes the row, compares its decrypted text with the new value, and stores and marks a
// change only if they differ. False means either a failure or nothing to change: only the error
// tells them apart, so callers who care must pass one.
bool ItemInterationController::setStringForFieldNameIsPartOfThumbnail(const std::optional<std::string>& value,
                                                                      const std::string& name, bool partOfThumbnail,
                                                                      platform::Error* error) {
    platform::assertMainQueue();
    if (informationIsNotAvailable()) return platform::fail(error, ItemErrors::itemNotAvailable());
    std::vector<std::shared_ptr<FIELD_VALUE>> rows;
    // Searches the item's rows directly, which covers custom fields as well and brings duplicates
    // to light.
    for (const auto& row : item_->FIELD_VALUES())
        if (row->FIELD_NAME() == name) rows.push_back(row);
    // With two rows of one name there is no telling which one counts, so neither is changed.
    if (rows.size() > 1) {
        ErrorManagement::displayCriticalErrorMessage(
            "Unexpected error setting value: more than one value for Fieldname " + name);
        return platform::fail(error, ItemErrors::duplicateField(name));
    }
    const bool nothingToStore = !value || value->empty();
    std::shared_ptr<FIELD_VALUE> row = rows.empty() ? nullptr : rows.front();
    if (!row) {
        // Clearing a field that has no row is no change, and no empty row is made for it.
        if (nothingToStore) return false;
        // An edit is never dropped: the row is made from the template's
        // definition, or as a custom field for a "custom_" name.
        if (auto field = getFieldInteractionControllerForFieldName(name))
            row = field->fieldValue();
        else if (TextFormat::startsWith(name, FieldInteractionController::kCustomFieldPrefix))
            row = FieldInteractionController::fieldInteractionControllerForFieldName(
                      name, FieldInteractionController::kStringType, item_, sharedServices())
                      ->fieldValue();
        if (!row) {
            DDLogWarn("Unexpected error setting value: no value for Fieldname {}", name);
            return platform::fail(error, ItemErrors::noSuchField(name));
        }
    }
    const auto current =
        services().files().decryptDataWithDeviceRef(row->ENC_STRING_CONTENT(), deviceID());
    // Equality needs a readable current value, so content that gives no text is never taken as
    // unchanged.
    if (current && current == value) return false;
    // A row without content has nothing to clear. If content exists but could not be read, the
    // clearing goes on and replaces it.
    if (!current && nothingToStore && !row->ENC_STRING_CONTENT()) return false;
    // Through the field, so that the web-form value mapped to it stays equal.
    auto field = FieldInteractionController::FieldInteractionControllerForFieldValue(row, item_, sharedServices());
    // The change is marked only after the value has been stored.
    if (!field->storeValue(value, false, error)) return false;
    changeOccuredAndIsVisibleInThumbnail(partOfThumbnail, false);
    return true;
}

// Compares first, so writing an equal value marks no change and leaves the error untouched. As
// with the setters by name, false alone does not mean failure.
bool ItemInterationController::setValueForFieldIC(const std::optional<std::string>& value,
                                                  FieldInteractionController& fieldIC, platform::Error* error) {
    platform::assertMainQueue();
    if (fieldIC.value() == value) return false;
    if (!fieldIC.setValue(value, error)) return false;
    changeOccuredAndIsVisibleInThumbnail(isFieldIDVisibleInThumbnail(fieldIC.tag()), false);
    return true;
}

bool ItemInterationController::setSecureTextEntryForFieldIC(bool secure, FieldInteractionController& fieldIC,
                                                            platform::Error* error) {
    platform::assertMainQueue();
    if (fieldIC.isSecureTextEntry() == secure) return false;
    if (!fieldIC.setSecureTextEntry(secure, error)) return false;
    changeOccuredAndIsVisibleInThumbnail(isFieldIDVisibleInThumbnail(fieldIC.tag()), false);
    return true;
}

// A path is not shown in the thumbnail, so the change is marked as not visible there. The same
// holds for the URL setter.
bool ItemInterationController::setJavaPathForFieldIC(const std::optional<std::string>& path,
                                                     FieldInteractionController& fieldIC, platform::Error* error) {
    platform::assertMainQueue();
    if (fieldIC.javaPath() == path) return false;
    if (!fieldIC.setJavaPath(path, error)) return false;
    changeOccuredAndIsVisibleInThumbnail(false, false);
    return true;
}

bool ItemInterationController::setURLForFieldIC(const std::optional<std::string>& url,
                                                FieldInteractionController& fieldIC, platform::Error* error) {
    platform::assertMainQueue();
    if (fieldIC.urlPath() == url) return false;
    // Spaces around a pasted address are cut before it is stored, while nullopt is passed on as it
    // is.
    if (!fieldIC.setURLPath(url ? std::optional(trimSpaces(*url)) : std::nullopt, error)) return false;
    changeOccuredAndIsVisibleInThumbnail(false, false);
    return true;
}

// The name is looked up among the template's fields, so the name of a custom field gives the
// noSuchField error.
bool ItemInterationController::setJavaPathForFieldName(const std::optional<std::string>& path, const std::string& name,
                                                       platform::Error* error) {
    platform::assertMainQueue();
    auto field = getFieldInteractionControllerForFieldName(name);
    if (!field) return platform::fail(error, ItemErrors::noSuchField(name));
    return setJavaPathForFieldIC(path, *field, error);
}

bool ItemInterationController::setURLForFieldName(const std::optional<std::string>& url, const std::string& name,
                                                  platform::Error* error) {
    platform::assertMainQueue();
    auto field = getFieldInteractionControllerForFieldName(name);
    if (!field) return platform::fail(error, ItemErrors::noSuchField(name));
    return setURLForFieldIC(url, *field, error);
}

// Writes empty strings rather than nullopt. Each setter skips the write if its value is already an
// empty string.
void ItemInterationController::resetURLJavaPathForFieldIC(FieldInteractionController& fieldIC) {
    platform::assertMainQueue();
    setURLForFieldIC(std::string(), fieldIC);
    setJavaPathForFieldIC(std::string(), fieldIC);
}

// A name the template does not define is passed over in silence, which lets resetURLJavaPathInNote
// try names that a given layout may lack.
void ItemInterationController::resetURLjavaPathForFieldName(const std::string& name) {
    platform::assertMainQueue();
    if (auto field = getFieldInteractionControllerForFieldName(name)) resetURLJavaPathForFieldIC(*field);
}

void ItemInterationController::resetURLJavaPathInNote(bool inNote) {
    platform::assertMainQueue();
    const std::string xib = XIBName().value_or("");
    // Chooses between two sets of password, login and URL fields: the website ones or those of the
    // main card. The field names depend on the item's XIB name, and a missing one is looked up as
    // an empty string.
    if (inNote) {
        resetURLjavaPathForFieldName(mainCardWebsitePasswordFieldNameForXIBName(xib));
        resetURLjavaPathForFieldName(mainCardWebsiteLoginFieldNameForXIBName(xib));
        resetURLjavaPathForFieldName(mainCardWebsiteUrlFieldNameForXIBName(xib));
    } else {
        resetURLjavaPathForFieldName(mainCardPasswordFieldNameForXIBName(xib));
        resetURLjavaPathForFieldName(mainCardLoginFieldNameForXIBName(xib));
        resetURLjavaPathForFieldName(mainCardUrlFieldNameForXIBName(xib));
    }
}

// ---- Web-form fields ----

std::shared_ptr<FieldInteractionController> ItemInterationController::setStringForFormFieldNameFieldType(
    const std::optional<std::string>& value, const std::string& formFieldName, const std::string& fieldType,
    platform::Error* error) {
    platform::assertMainQueue();
    // An unavailable item is the only case that returns null. If storing the value fails, the
    // field is still returned and the error is set, so callers should check both.
    if (informationIsNotAvailable()) {
        platform::fail(error, ItemErrors::itemNotAvailable());
        return nullptr;
    }
    // Looked up by the full name the field is stored under, so that a page
    // field recorded twice updates one value instead of adding another.
    const std::string fullName = TextFormat::startsWith(formFieldName, FieldInteractionController::kWebFormFieldPrefix)
                                     ? formFieldName
                                     : FieldInteractionController::kWebFormFieldPrefix + formFieldName;
    // "username" with or without the prefix leads to the same full name, and so to the same field.
    auto field = _getWebFieldInteractionControllerForFieldName(fullName);
    if (!field) {
        // A stored web-form value without content is not listed: reuse it rather than add a second.
        for (const auto& row : item_->FIELD_VALUES())
            if (row->FIELD_NAME() == fullName) {
                field = FieldInteractionController::FieldInteractionControllerForFieldValue(row, item_, sharedServices());
                // Added to the list by hand, because a list that already has entries is not read
                // from the rows again.
                webFieldInteractionControllers_.push_back(field);
                break;
            }
    }
    if (!field) {
        field = FieldInteractionController::FieldInteractionControllerForFormField(formFieldName, fieldType, item_, sharedServices());
        webFieldInteractionControllers_.push_back(field);
    }
    field->setFormFieldType(fieldType);
    // setValueForFieldIC also returns false for an unchanged value, so its result cannot show a
    // failure. A separate error, empty at the start, can: a domain is present only if something
    // went wrong.
    platform::Error valueError;
    setValueForFieldIC(value, *field, &valueError);
    if (!valueError.domain.empty()) platform::fail(error, valueError);
    return field;
}

// Copies Username and Password into the web-form fields "username" and "password", then maps each
// template field to its copy. Running it again updates the same two fields, because they are
// looked up by name first.
void ItemInterationController::createDefaultWebFormFieldValues() {
    platform::assertMainQueue();
    auto username = setStringForFormFieldNameFieldType(getValueForFieldName("Username"), "username", "text");
    auto password = setStringForFormFieldNameFieldType(getValueForFieldName("Password"), "password", "password");
    // The mapping holds the web field's full stored name, which is what the lookup compares.
    // Without it checkWebFormFieldsIntegrity would reset the fields on its next run.
    if (auto field = getFieldInteractionControllerForFieldName("Username"); field && username)
        field->setFormFieldMapping(username->name());
    if (auto field = getFieldInteractionControllerForFieldName("Password"); field && password)
        field->setFormFieldMapping(password->name());
}

// Removes all web-form values of the item and makes only the two default ones again, so other
// recorded page fields are lost.
bool ItemInterationController::resetWebFormFields(platform::Error* error) {
    platform::assertMainQueue();
    if (informationIsNotAvailable()) return platform::fail(error, ItemErrors::itemNotAvailable());
    // The rows are gathered first and deleted together in one call afterwards. If that fails, the
    // list and the mappings stay as they were.
    std::vector<std::shared_ptr<FIELD_VALUE>> rows;
    for (const auto& value : item_->FIELD_VALUES())
        if (TextFormat::startsWith(value->FIELD_NAME().value_or(""), FieldInteractionController::kWebFormFieldPrefix))
            rows.push_back(value);
    platform::Error deleteError;
    if (!FieldValueRowSave::deleteRows(rows, &deleteError))
        return platform::fail(error, ItemErrors::saveFailed(deleteError));
    // The old controllers belong to deleted rows. They must go before the defaults are made, or
    // the lookup by name would find and reuse them.
    webFieldInteractionControllers_.clear();
    createDefaultWebFormFieldValues();
    return true;
}

// A missing field or mapping leads to a full reset, while intact mappings without any listed web
// value only need the defaults made again. If both are in place the method returns early, so the
// commit and its notification happen only after a repair was tried.
void ItemInterationController::checkWebFormFieldsIntegrity() {
    platform::assertMainQueue();
    auto& webFields = webFormFieldInteractionControllers();
    auto username = getFieldInteractionControllerForFieldName("Username");
    auto password = getFieldInteractionControllerForFieldName("Password");
    if (!username || !username->formFieldMapping() || !password || !password->formFieldMapping())
        resetWebFormFields();
    else if (webFields.empty())
        createDefaultWebFormFieldValues();
    else
        return;
    commitChangesWithChangeNotification(true);
}

// The prefix is always added here, so the form field name must be given without it, unlike in
// setStringForFormFieldNameFieldType, which takes both forms. An unavailable item or an unknown
// template field is ignored.
void ItemInterationController::setFormFieldMappingForFieldName(const std::string& formFieldName,
                                                               const std::string& fieldName) {
    platform::assertMainQueue();
    if (informationIsNotAvailable()) return;
    if (auto field = getFieldInteractionControllerForFieldName(fieldName))
        field->setFormFieldMapping(FieldInteractionController::kWebFormFieldPrefix + formFieldName);
}

}  // namespace kestrin
