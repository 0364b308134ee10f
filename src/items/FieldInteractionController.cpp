/*
 * Reads and edits one field of an item by joining an optional template definition with the item's
 * stored value row. Methods that need the row go through fieldValue(), which returns the cached
 * row, else the item's row of the definition's name, else inserts a new one; so even a read can
 * add a row, while existingFieldValue() and storedValue() never do. Text is decrypted and
 * encrypted with the device the item names, and a write encrypts before it touches a row. Edits
 * stay pending in the item's context, except that setSecureTextEntry() saves its own attribute at
 * once.
 */
#include "items/FieldInteractionController.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "common/NSDate+Formatter.h"
#include "common/NSDate+Utilities.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/UnicodeText.h"
#include "crypto/NSMutableData+Crypto.h"
#include "items/FieldValueRowSave.h"
#include "items/IconGlyphs.h"
#include "items/ItemErrors.h"
#include "items/ItemInterationController.h"
#include "items/ItemServices.h"
#include "items/TemplateText.h"
#include "items/TextFormat.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/UnicodeText.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM.h"
#include "store/ITEM_FIELD.h"
#include "common/NSDate+Formatter.h"
#include "common/NSDate+Utilities.h"

namespace kestrin {

using TextFormat::fillFormat;
using TextFormat::replaceAll;
using TextFormat::startsWith;

namespace {

// Null when there is no item or the item has no context. The constructor keeps that null, and
// isTemplateConfig() then answers NO, so values are treated as those of a user store.
std::shared_ptr<ContextObject> storeOf(const std::shared_ptr<ITEM>& item, const ItemServices& services) {
    if (!item) return nullptr;
    auto context = item->managedObjectContext();
    return context ? services.stores().contextForManagedObjectContext(context) : nullptr;
}

}  // namespace

// The list is built on the first call and the same vector is returned by reference afterwards, so
// callers may keep the reference but share one copy.
const std::vector<std::string>& FieldInteractionController::fieldTypeNames() {
    platform::assertMainQueue();
    static const std::vector<std::string> names = {kStringType,      kLongStringType,
                                                   kUserNameType,    kAlphaNumericIDType,
                                                   kNumericIDType,   kNumericPasswordType,
                                                   kPhoneNumberType, kEmailType,
                                                   kPasswordType,    kURLType,
                                                   kIconType,        kDateType,
                                                   kMonthYearType,   kTimeType};
    return names;
}

// ---- Creation ----

FieldInteractionController::FieldInteractionController(std::shared_ptr<ITEM_FIELD> definition,
                                                       std::shared_ptr<FIELD_VALUE> value, std::shared_ptr<ITEM> item,
                                                       std::shared_ptr<const ItemServices> services)
    : services_(ItemServices::orApp(std::move(services))),
      configField_(std::move(definition)),
      fieldValue_(std::move(value)),
      item_(std::move(item)),
      context_(storeOf(item_, *services_)) {}

// Leaves the value row empty: nothing is looked up or inserted until a method asks for it through
// fieldValue().
std::shared_ptr<FieldInteractionController> FieldInteractionController::FieldInteractionControlleWithITEM_FIELD(
    const std::shared_ptr<ITEM_FIELD>& definition, const std::shared_ptr<ITEM>& item,
    std::shared_ptr<const ItemServices> services) {
    platform::assertMainQueue();
    return std::make_shared<FieldInteractionController>(definition, nullptr, item, std::move(services));
}

// The controller is built first, without a row, because the row is made by its own method from its
// item. If the row cannot be made (no item, or an item without context) the controller is still
// returned, with a null row; callers cannot take a non-null result as proof of a stored row.
std::shared_ptr<FieldInteractionController> FieldInteractionController::fieldInteractionControllerForFieldName(
    const std::string& fieldName, const std::string& fieldType, const std::shared_ptr<ITEM>& item,
    std::shared_ptr<const ItemServices> services) {
    platform::assertMainQueue();
    auto field = std::make_shared<FieldInteractionController>(nullptr, nullptr, item, std::move(services));
    field->fieldValue_ = field->createFieldValueInDBWithFieldType(fieldName, fieldType);
    return field;
}

// The prefix is added only when missing: "email" and "webform_email" both give FIELD_NAME
// "webform_email". form_field_name keeps the argument as passed, so it is "email" in the first
// case and "webform_email" in the second.
std::shared_ptr<FieldInteractionController> FieldInteractionController::FieldInteractionControllerForFormField(
    const std::string& formFieldName, const std::string& fieldType, const std::shared_ptr<ITEM>& item,
    std::shared_ptr<const ItemServices> services) {
    platform::assertMainQueue();
    const std::string fullName =
        startsWith(formFieldName, kWebFormFieldPrefix) ? formFieldName : kWebFormFieldPrefix + formFieldName;
    auto field = fieldInteractionControllerForFieldName(fullName, fieldType, item, std::move(services));
    // The row is null when the item has no context, hence the test before the name is set.
    if (field->fieldValue_) field->fieldValue_->setform_field_name(formFieldName);
    return field;
}

std::shared_ptr<FieldInteractionController> FieldInteractionController::FieldInteractionControllerForFieldValue(
    const std::shared_ptr<FIELD_VALUE>& fieldValue, const std::shared_ptr<ITEM>& item,
    std::shared_ptr<const ItemServices> services) {
    platform::assertMainQueue();
    return std::make_shared<FieldInteractionController>(nullptr, fieldValue, item, std::move(services));
}

// ---- Stored value ----

std::shared_ptr<FIELD_VALUE> FieldInteractionController::existingFieldValue() {
    platform::assertMainQueue();
    // Returns the cached row, or null when there is no definition to give a name or no item to
    // search. A field made over an existing row always ends here, since it has no definition.
    if (fieldValue_ || !configField_ || !item_) return fieldValue_;
    const auto name = configField_->FIELD_NAME();
    // Without this test a definition lacking a name would match a row whose own name is unset, as
    // two empty optionals compare equal.
    if (name)
        for (const auto& candidate : item_->FIELD_VALUES())
            if (candidate->FIELD_NAME() == name) return fieldValue_ = candidate;
    // A miss is not cached, so a row added to the item later, by another controller for instance,
    // is found by the next call.
    return nullptr;
}

// Looks before it creates, so that an item does not get a second row of the same name. A null
// result from creation is not remembered as final: the next call searches and tries again.
std::shared_ptr<FIELD_VALUE> FieldInteractionController::fieldValue() {
    platform::assertMainQueue();
    if (auto existing = existingFieldValue()) return existing;
    if (!configField_ || !item_) return nullptr;
    fieldValue_ = createFieldValueInDB();
    return fieldValue_;
}

// Makes a row on each call and does not store it in fieldValue_; the caller does that. Calling it
// directly for a field that already has a row therefore adds a second one of the same name.
std::shared_ptr<FIELD_VALUE> FieldInteractionController::createFieldValueInDB() {
    platform::assertMainQueue();
    const auto name = configField_ ? configField_->FIELD_NAME() : std::nullopt;
    if (!name) {
        ErrorManagement::displayCriticalErrorMessage(std::string(kConfigDBIssueMessage));
        return nullptr;
    }
    // A definition without type still gets a row, with "" as its TYPE.
    return createFieldValueInDBWithFieldType(*name, configField_->FIELD_TYPE().value_or(""));
}

// Both the item and its context are required, because the new row must live in the same context as
// the item it is linked to. Nothing is inserted when either is missing.
std::shared_ptr<FIELD_VALUE> FieldInteractionController::createFieldValueInDBWithFieldType(
    const std::string& fieldName, const std::string& fieldType) {
    platform::assertMainQueue();
    if (!item_) return nullptr;
    auto context = item_->managedObjectContext();
    if (!context) return nullptr;
    auto value =
        std::dynamic_pointer_cast<FIELD_VALUE>(context->insertNewObjectForEntityForName(FIELD_VALUE::kEntityName));
    if (!value) return nullptr;
    value->setFIELD_NAME(fieldName);
    value->setTYPE(fieldType);
    // Linking the row to the item is what lets other controllers find it through FIELD_VALUES(),
    // and what lets storeValue() reach it as a mirror.
    item_->addFIELD_VALUESObject(value);
    return value;
}

// ---- Type, name, tag ----

std::optional<std::string> FieldInteractionController::type() const {
    platform::assertMainQueue();
    // The definition wins outright: if it has no FIELD_TYPE the answer is nothing, even when the
    // value row carries a TYPE.
    if (configField_) return configField_->FIELD_TYPE();
    return fieldValue_ ? fieldValue_->TYPE() : std::nullopt;
}

std::optional<std::string> FieldInteractionController::fieldType() const {
    platform::assertMainQueue();
    return configField_ ? configField_->FIELD_TYPE() : std::nullopt;
}

// Reads the row, not the definition, so asking a template field for its name can insert its row.
std::optional<std::string> FieldInteractionController::name() {
    platform::assertMainQueue();
    auto row = fieldValue();
    return row ? row->FIELD_NAME() : std::nullopt;
}

// ORDER is narrowed to 32 bits; a definition without one counts as 0.
// isFieldInNoteAddressOrWEBSection() rests on this number: 91 answers YES, 90 answers NO, and a
// field without definition answers NO.
int32_t FieldInteractionController::tag() const {
    platform::assertMainQueue();
    return configField_ ? static_cast<int32_t>(configField_->ORDER().value_or(0)) : 0;
}

// Compares the text itself, with case. A field without type matches none of the names, since an
// empty optional differs from any string.
bool FieldInteractionController::hasType(const char* typeName) const { return type() == typeName; }
bool FieldInteractionController::isStringType() const { return hasType(kStringType); }
bool FieldInteractionController::isLongStringType() const { return hasType(kLongStringType); }
bool FieldInteractionController::isUserNameType() const { return hasType(kUserNameType); }
bool FieldInteractionController::isAlphaNumericIDType() const { return hasType(kAlphaNumericIDType); }
bool FieldInteractionController::isNumericIDType() const { return hasType(kNumericIDType); }
bool FieldInteractionController::isNumericPasswordType() const { return hasType(kNumericPasswordType); }
bool FieldInteractionController::isPhoneNumberType() const { return hasType(kPhoneNumberType); }
bool FieldInteractionController::isEmailType() const { return hasType(kEmailType); }
bool FieldInteractionController::isPasswordType() const { return hasType(kPasswordType); }
// The second spelling is accepted from the definition only: a row without definition whose TYPE is
// "Url" is not a URL field here.
bool FieldInteractionController::isURLType() const { return hasType(kURLType) || fieldType() == "Url"; }
bool FieldInteractionController::isIconType() const { return hasType(kIconType); }
bool FieldInteractionController::isDateType() const { return hasType(kDateType); }
bool FieldInteractionController::isMonthYearType() const { return hasType(kMonthYearType); }
bool FieldInteractionController::isTimeType() const { return hasType(kTimeType); }

// ---- Value ----

bool FieldInteractionController::isTemplateConfig() const {
    return context_ && context_->name() == ContextManagement::kConfigContextName;
}

// Serves the linked URL and path. Absent or empty data gives nothing before the decryption service
// is asked, and without an item there is no device to name.
std::optional<std::string> FieldInteractionController::decrypt(const std::optional<platform::Bytes>& data) const {
    if (!data || data->empty() || !item_) return std::nullopt;
    return services_->files().decryptDataWithDeviceRef(data, item_->ENCRYPT_DEVICE());
}

std::optional<std::string> FieldInteractionController::value() { return valueOfRow(fieldValue()); }

// The difference from value() is only the lookup: existingFieldValue() leaves the item's rows as
// they are when none matches.
std::optional<std::string> FieldInteractionController::storedValue() { return valueOfRow(existingFieldValue()); }

// Takes the row as a parameter so that value() and storedValue() share the decryption and differ
// only in whether the row may be created.
std::optional<std::string> FieldInteractionController::valueOfRow(const std::shared_ptr<FIELD_VALUE>& row) const {
    if (!row) return std::nullopt;
    const bool templateConfig = isTemplateConfig();
    if (!templateConfig && isIconType()) return std::nullopt;  // never shown: not decrypted
    auto text = item_ ? services_->files().decryptBytesWithDeviceRef(row->ENC_STRING_CONTENTInPlace(),
                                                                                        item_->ENCRYPT_DEVICEInPlace())
                      : std::nullopt;
    // Localisation applies to the configuration store alone; text from a user store is returned
    // exactly as decrypted.
    if (templateConfig) return text ? std::optional(TemplateText::localize(*text)) : std::nullopt;
    return text;
}

std::optional<std::string> FieldInteractionController::englishValue() {
    platform::assertMainQueue();
    // Unlike value(), this gives nothing for an icon field in the configuration store too.
    if (isIconType()) return std::nullopt;
    auto row = fieldValue();
    return row && item_ ? services_->files().decryptBytesWithDeviceRef(row->ENC_STRING_CONTENTInPlace(),
                                                                                        item_->ENCRYPT_DEVICEInPlace())
                        : std::nullopt;
}

// NO has two meanings, and only the error tells them apart: nothing to change, or a write refused.
// With "a" stored, "a" answers NO without error, "b" is written, and "" or nothing clears the row.
// In the configuration store the comparison is made with the localised text.
bool FieldInteractionController::setValue(const std::optional<std::string>& text, platform::Error* error) {
    platform::assertMainQueue();
    const auto current = value();
    if (current == text) return false;
    // An absent value and "" are different optionals, so the comparison above does not catch this
    // case; without this line an empty editor field would count as an edit.
    if (!current && text && text->empty()) return false;
    return storeValue(text, true, error);
}

bool FieldInteractionController::storeValue(const std::optional<std::string>& text, bool clearLinkedURL,
                                            platform::Error* error) {
    platform::assertMainQueue();
    auto row = fieldValue();
    if (!row)
        return platform::fail(error,
                              ItemErrors::noSuchField(configField_ ? configField_->FIELD_NAME().value_or("") : ""));
    // Stays empty for "" and for no text, and setting the empty optional below is what clears the
    // stored value. Encryption comes before the first setter so that a failure leaves the row and
    // its mirror unchanged.
    std::optional<platform::Bytes> content;
    if (text && !text->empty()) {
        content = services_->files().encryptStringForDeviceRef(text, item_->ENCRYPT_DEVICE());
        // Nothing is ever stored in place of a value that failed to encrypt.
        if (!content) return platform::fail(error, ItemErrors::valueNotEncrypted(row->FIELD_NAME().value_or("")));
    }
    row->setENC_STRING_CONTENT(content);
    if (clearLinkedURL) row->setENC_URL(std::nullopt);

    // The mirrored web-form value shares the ciphertext: both belong to the
    // same item. At most one other value is written.
    const auto mapping = row->form_field_mapping();
    const auto ownName = row->FIELD_NAME().value_or("");
    // The link is followed both ways. If this row's mapping is "webform_user", the row named
    // "webform_user" is written; if this row is itself "webform_user" and has no mapping, the row
    // whose mapping is "webform_user" is written. A row with a mapping uses only the first way.
    // The mirror receives the ciphertext alone; its linked URL is not touched.
    for (const auto& other : item_->FIELD_VALUES()) {
        if (other == row) continue;
        const bool mirrors = mapping
                                 ? other->FIELD_NAME() == mapping
                                 : (startsWith(ownName, kWebFormFieldPrefix) && other->form_field_mapping() == ownName);
        if (mirrors) {
            other->setENC_STRING_CONTENT(content);
            break;
        }
    }
    return true;
}

// A dictionary without a string under "text" passes nothing to setValue(), which clears a stored
// value instead of leaving it alone.
bool FieldInteractionController::setValueFromDictionary(const platform::Value& dictionary, platform::Error* error) {
    platform::assertMainQueue();
    const auto* text = dictionary["text"].string();
    return setValue(text ? std::optional<std::string>(*text) : std::nullopt, error);
}

// "text", "tag" and "localizedFieldName" are present in each result, with "" and 0 as fallbacks;
// "type" and "fieldName" are left out when unknown. The text is in clear, and building the
// dictionary can insert the field's row.
platform::Value FieldInteractionController::toDictionary() {
    platform::assertMainQueue();
    platform::Value out;
    out.set("text", value().value_or(""));
    out.set("tag", static_cast<long long>(configField_ ? tag() : customFieldOrder()));
    if (auto t = type()) out.set("type", *t);
    out.set("localizedFieldName", localizedFieldName());
    if (auto n = name()) out.set("fieldName", *n);
    return out;
}

std::string FieldInteractionController::description() {
    platform::assertMainQueue();
    return fillFormat("%@ : %@", {name().value_or("(null)"), value().value_or("(null)")});
}

// ---- Linked web-page data and web-form mapping ----

bool FieldInteractionController::storeEncrypted(const std::optional<std::string>& text, bool isURL,
                                                platform::Error* error) {
    auto row = fieldValue();
    if (!row) return platform::fail(error, ItemErrors::noSuchField(""));
    std::optional<platform::Bytes> content;
    if (text && !text->empty()) {
        content = services_->files().encryptStringForDeviceRef(text, item_->ENCRYPT_DEVICE());
        if (!content) return platform::fail(error, ItemErrors::valueNotEncrypted(row->FIELD_NAME().value_or("")));
    }
    if (isURL)
        row->setENC_URL(content);
    else
        row->setENC_JAVA_PATH(content);
    return true;
}

// Nothing can mean no row, no linked URL, or one that could not be decrypted; the caller cannot
// tell which.
std::optional<std::string> FieldInteractionController::urlPath() {
    platform::assertMainQueue();
    auto row = fieldValue();
    return row ? decrypt(row->ENC_URL()) : std::nullopt;
}

bool FieldInteractionController::setURLPath(const std::optional<std::string>& text, platform::Error* error) {
    platform::assertMainQueue();
    return storeEncrypted(text, true, error);
}

std::optional<std::string> FieldInteractionController::javaPath() {
    platform::assertMainQueue();
    auto row = fieldValue();
    return row ? decrypt(row->ENC_JAVA_PATH()) : std::nullopt;
}

bool FieldInteractionController::setJavaPath(const std::optional<std::string>& text, platform::Error* error) {
    platform::assertMainQueue();
    return storeEncrypted(text, false, error);
}

std::optional<std::string> FieldInteractionController::formFieldMapping() {
    platform::assertMainQueue();
    auto row = fieldValue();
    return row ? row->form_field_mapping() : std::nullopt;
}

// Without a row the mapping is dropped silently, as there is no error to return. The mapping set
// here decides which row storeValue() mirrors to.
void FieldInteractionController::setFormFieldMapping(const std::optional<std::string>& mapping) {
    platform::assertMainQueue();
    if (auto row = fieldValue()) row->setform_field_mapping(mapping);
}

std::optional<std::string> FieldInteractionController::formFieldName() {
    platform::assertMainQueue();
    auto row = fieldValue();
    return row ? row->form_field_name() : std::nullopt;
}

void FieldInteractionController::setFormFieldName(const std::optional<std::string>& name) {
    platform::assertMainQueue();
    if (auto row = fieldValue()) row->setform_field_name(name);
}

// Reads the row's TYPE even when a definition exists, so it can differ from type().
std::optional<std::string> FieldInteractionController::formFieldType() {
    platform::assertMainQueue();
    auto row = fieldValue();
    return row ? row->TYPE() : std::nullopt;
}

// Changes type() only for a field without definition, because a definition's type takes precedence
// there.
void FieldInteractionController::setFormFieldType(const std::optional<std::string>& type) {
    platform::assertMainQueue();
    if (auto row = fieldValue()) row->setTYPE(type);
}

// ---- Secure entry and editing aids ----

bool FieldInteractionController::isSecureTextEntry() {
    platform::assertMainQueue();
    // Tested before the row is fetched, so asking about a field of another type does not insert a
    // row.
    if (!isPasswordType() && !isNumericPasswordType()) return false;
    auto row = fieldValue();
    const auto flag = row ? row->ATTRIBUTE_1() : std::nullopt;
    // A missing flag means secure: a password field is masked until "N" has been stored for it.
    return !flag || TextFormat::boolValue(*flag);
}

bool FieldInteractionController::setSecureTextEntry(bool secure, platform::Error* error) {
    platform::assertMainQueue();
    auto row = fieldValue();
    if (!row) return platform::fail(error, ItemErrors::noSuchField(""));
    // Kept so that a failed save can be undone. It may be empty, and restoring the empty state
    // matters, since isSecureTextEntry() reads it as YES.
    const auto previous = row->ATTRIBUTE_1();
    row->setATTRIBUTE_1(std::string(secure ? "Y" : "N"));
    platform::Error saveError;
    if (!FieldValueRowSave::saveAttributes({row}, {"ATTRIBUTE_1"}, &saveError)) {
        row->setATTRIBUTE_1(previous);
        return platform::fail(error, ItemErrors::saveFailed(saveError));
    }
    return true;
}

std::optional<std::string> FieldInteractionController::textMask() const {
    platform::assertMainQueue();
    return configField_ ? configField_->MASKING() : std::nullopt;
}

// PossibleVals is a localisation key, not the list: the separators are looked for in the localised
// text. Empty parts are kept, so "A||B" gives "A", "" and "B", and a text without a bar gives one
// value.
std::optional<std::vector<std::string>> FieldInteractionController::possibleValue() const {
    platform::assertMainQueue();
    const auto key = configField_ ? configField_->PossibleVals() : std::nullopt;
    if (!key || key->empty()) return std::nullopt;
    const std::string list = platform::NSLocalizedString(*key);
    std::vector<std::string> values;
    size_t start = 0;
    while (true) {
        size_t bar = list.find('|', start);
        values.push_back(list.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        // The last part has no bar after it, so the loop ends only once that part has been added.
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return values;
}

// Turns a field name into the base of its localisation key. Lowercasing comes first because the
// patterns are lower case, and they match anywhere in the name: "AddContact DOB" becomes
// "addcontact dob", then " dob", then " dateofbirth". The remaining space is removed by
// localizedFieldName().
std::string FieldInteractionController::removeFirstNoteFieldNamePart() {
    platform::assertMainQueue();
    std::string text = platform::unicode::lowercase(name().value_or(""));
    text = replaceAll(std::move(text), "addcontact", "");
    text = replaceAll(std::move(text), "addwebsite", "");
    text = replaceAll(std::move(text), "licenceplate", "licenseplate");
    text = replaceAll(std::move(text), "pob", "placeofbirth");
    text = replaceAll(std::move(text), "dob", "dateofbirth");
    text = replaceAll(std::move(text), "doe", "dateofexpiry");
    return text;
}

std::string FieldInteractionController::localizedFieldName() {
    platform::assertMainQueue();
    const std::string fieldName = name().value_or("");
    // Custom fields return before the key is built: their name holds the user's own label, so
    // "custom_Pet" shows as "Pet" with its case kept and no localisation.
    if (startsWith(fieldName, kCustomFieldPrefix)) return replaceAll(fieldName, kCustomFieldPrefix, "");
    std::string key = removeFirstNoteFieldNamePart();
    key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
    return platform::NSLocalizedString(key);
}

// Looks at the definition's type only, so a row without definition is shown as stored. Text that
// does not parse as a date is also returned unchanged, so the user still sees what was entered.
std::optional<std::string> FieldInteractionController::adaptedDisplayValue() {
    platform::assertMainQueue();
    auto text = value();
    const auto definitionType = fieldType();
    if (!text || text->empty() || !definitionType) return text;
    if (*definitionType != kDateType && *definitionType != kMonthYearType && *definitionType != kTimeType) return text;
    auto date = Formatter::parseDateString(*text);
    if (!date) return text;
    if (*definitionType == kDateType) return Formatter::dayMonthYearDateString(*date);
    if (*definitionType == kMonthYearType) return Formatter::monthYearDateString(*date);
    // Only the time type is left at this point, the other types having returned above.
    return Utilities::timeString(*date);
}

std::optional<std::string> FieldInteractionController::itemXIBName() const {
    return item_ ? item_->XIB_NAME() : std::nullopt;
}

// The main and website URL field names depend on the item's XIB name; an item without one, or no
// item, is looked up with "". A field without name answers NO.
bool FieldInteractionController::needLinkToPrivateBrowser() {
    platform::assertMainQueue();
    const auto xib = itemXIBName().value_or("");
    const auto fieldName = name();
    return fieldName && (*fieldName == ItemInterationController::mainCardUrlFieldNameForXIBName(xib) ||
                         *fieldName == ItemInterationController::mainCardWebsiteUrlFieldNameForXIBName(xib));
}

// Both schemes are removed wherever they occur in the text, not just at its start. The result has
// lost its scheme, so it cannot stand in for value() where the full address is needed.
std::optional<std::string> FieldInteractionController::niceURL() {
    platform::assertMainQueue();
    auto text = value();
    if (!text) return std::nullopt;
    return replaceAll(replaceAll(*text, "http://", ""), "https://", "");
}

// A field without value gives a pair of quotes with nothing between them.
std::string FieldInteractionController::quotedValue() { return "\"" + value().value_or("") + "\""; }

// Chosen by the field's name within its template, not by its type: a "Password" field that is
// neither the main nor the website password of the item gets the copy glyph. Login names are
// tested first and win if a name should match both groups.
std::string FieldInteractionController::copyIcon() {
    platform::assertMainQueue();
    const auto xib = itemXIBName().value_or("");
    const auto fieldName = name().value_or("");
    if (fieldName == ItemInterationController::mainCardLoginFieldNameForXIBName(xib) ||
        fieldName == ItemInterationController::mainCardWebsiteLoginFieldNameForXIBName(xib))
        return IconGlyphs::stringForIconName(IconGlyphs::kIconUser);
    if (fieldName == ItemInterationController::mainCardPasswordFieldNameForXIBName(xib) ||
        fieldName == ItemInterationController::mainCardWebsitePasswordFieldNameForXIBName(xib))
        return IconGlyphs::stringForIconName(IconGlyphs::kIconKey);
    return IconGlyphs::stringForIconName(IconGlyphs::kIconCopy);
}

}  // namespace kestrin
