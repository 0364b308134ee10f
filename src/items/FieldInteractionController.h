#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace kestrin {

class ContextObject;
class FIELD_VALUE;
class ITEM;
class ItemServices;
class ITEM_FIELD;

// One field of one item: the template's definition (ITEM_FIELD of the
// configuration store; none for fields the user added, "custom_", and fields
// recorded from a web form, "webform_") and the item's stored value
// (FIELD_VALUE of the item's store). Values are decrypted on read and
// encrypted on write with the data key of the device the item names in
// ENCRYPT_DEVICE. The truth is always in the records: a field controller only
// holds its four references. Main thread, like the records.
class FieldInteractionController : public std::enable_shared_from_this<FieldInteractionController> {
public:
    // Field-name prefixes.
    static constexpr const char* kCustomFieldPrefix = "custom_";
    static constexpr const char* kWebFormFieldPrefix = "webform_";

    // Field type names, in the order the design-mode field editor offers them.
    static constexpr const char* kStringType = "String";
    static constexpr const char* kLongStringType = "Long String";
    static constexpr const char* kUserNameType = "UserName";
    static constexpr const char* kAlphaNumericIDType = "AlphaNumeric ID";
    static constexpr const char* kNumericIDType = "Numeric ID";
    static constexpr const char* kNumericPasswordType = "Numeric Password";
    static constexpr const char* kPhoneNumberType = "Phone Number";
    static constexpr const char* kEmailType = "Email";
    static constexpr const char* kPasswordType = "Password";
    static constexpr const char* kURLType = "URL";
    static constexpr const char* kIconType = "ImageButton";
    static constexpr const char* kDateType = "Date";
    static constexpr const char* kMonthYearType = "MonthYear";
    static constexpr const char* kTimeType = "Time";
    static const std::vector<std::string>& fieldTypeNames();

    // Keys of a main-information component.
    static constexpr const char* kComponentString = "string";
    static constexpr const char* kComponentAction = "action";
    static constexpr const char* kComponentToolTip = "toolTip";
    static constexpr const char* kComponentImage = "image";

    static constexpr const char* kConfigDBIssueMessage = "config DB has an issue";

    // ---- Creation (each finds the item's store from its context) ----
    // A field works with the services of its item's vault (`services`, its
    // item controller's; the app's when null).
    // A field of the template; its value row is found, or made, on first use.
    static std::shared_ptr<FieldInteractionController> FieldInteractionControlleWithITEM_FIELD(
        const std::shared_ptr<ITEM_FIELD>& definition, const std::shared_ptr<ITEM>& item,
        std::shared_ptr<const ItemServices> services = nullptr);
    // A new value row of that name and type, inserted into the item's context
    // and added to its values at once (not saved); no definition.
    static std::shared_ptr<FieldInteractionController> fieldInteractionControllerForFieldName(
        const std::string& fieldName, const std::string& fieldType, const std::shared_ptr<ITEM>& item,
        std::shared_ptr<const ItemServices> services = nullptr);
    // A new web-form value row: "webform_" + the input name (the prefix is not
    // doubled), TYPE the input type, form_field_name the name as given.
    static std::shared_ptr<FieldInteractionController> FieldInteractionControllerForFormField(
        const std::string& formFieldName, const std::string& fieldType, const std::shared_ptr<ITEM>& item,
        std::shared_ptr<const ItemServices> services = nullptr);
    // A field over an existing value row, without definition (custom and web-form lists).
    static std::shared_ptr<FieldInteractionController> FieldInteractionControllerForFieldValue(
        const std::shared_ptr<FIELD_VALUE>& fieldValue, const std::shared_ptr<ITEM>& item,
        std::shared_ptr<const ItemServices> services = nullptr);

    FieldInteractionController(std::shared_ptr<ITEM_FIELD> definition, std::shared_ptr<FIELD_VALUE> value,
                               std::shared_ptr<ITEM> item, std::shared_ptr<const ItemServices> services = nullptr);

    // ---- References ----
    const std::shared_ptr<ITEM_FIELD>& configField() const { return configField_; }
    const std::shared_ptr<ITEM>& DEPRECATED_ITEM() const { return item_; }
    const std::shared_ptr<ContextObject>& context() const { return context_; }
    // The value row, cached after the first call; for a definition field the
    // item's first row of the definition's name, made when there is none. Null
    // for a definition without name (reported as "config DB has an issue").
    std::shared_ptr<FIELD_VALUE> fieldValue();
    std::shared_ptr<FIELD_VALUE> DEPRECATED_FIELDVALUE() { return fieldValue(); }
    // The value row when the item has one; never makes it.
    std::shared_ptr<FIELD_VALUE> existingFieldValue();
    // The definition's row (see fieldValue), made without looking first.
    std::shared_ptr<FIELD_VALUE> createFieldValueInDB();
    // A new row of that name and type in the item's context, added to its values; not saved.
    std::shared_ptr<FIELD_VALUE> createFieldValueInDBWithFieldType(const std::string& fieldName,
                                                                   const std::string& fieldType);

    // ---- Type, name, tag ----
    // The definition's FIELD_TYPE, else the value row's TYPE.
    std::optional<std::string> type() const;
    // The definition's FIELD_TYPE only.
    std::optional<std::string> fieldType() const;
    // The value row's FIELD_NAME.
    std::optional<std::string> name();
    // The definition's ORDER as a 32-bit integer; 0 without definition.
    int32_t tag() const;
    int32_t customFieldOrder() const { return 0; }
    bool isACustomField() const { return false; }
    bool isStringType() const;
    bool isLongStringType() const;
    bool isUserNameType() const;
    bool isAlphaNumericIDType() const;
    bool isNumericIDType() const;
    bool isNumericPasswordType() const;
    bool isPhoneNumberType() const;
    bool isEmailType() const;
    bool isPasswordType() const;
    // Also YES when the definition's FIELD_TYPE is "Url".
    bool isURLType() const;
    bool isIconType() const;
    bool isDateType() const;
    bool isMonthYearType() const;
    bool isTimeType() const;

    // ---- Value ----
    // The decrypted text; nothing when absent, empty or unreadable (a missing
    // key among them). In the configuration store the text is localised; in a
    // user store an "ImageButton" field carries no text.
    std::optional<std::string> value();
    // The same for a field with a stored row; a field without one answers
    // nothing and gets no row (a read that must change nothing).
    std::optional<std::string> storedValue();
    // The same without localisation.
    std::optional<std::string> englishValue();
    // Stores the text encrypted for the item's device and answers YES; NO
    // without error when it equals the current value (or is "" where nothing
    // is stored). The empty text clears the value. A text that cannot be
    // encrypted (the key is not loaded) is refused: NO with an error, the
    // stored value unchanged. A write also clears the linked page URL and
    // gives the mirrored web-form value the same ciphertext. Nothing is saved.
    bool setValue(const std::optional<std::string>& text, platform::Error* error = nullptr);
    // Stores the text encrypted for the item's device without comparing (the
    // empty text or nothing clears it) and gives the mirrored web-form value
    // the same ciphertext; with clearLinkedURL the page URL is cleared too. A
    // text that cannot be encrypted is refused with an error, nothing changed.
    bool storeValue(const std::optional<std::string>& text, bool clearLinkedURL, platform::Error* error = nullptr);
    // setValue with the entry "text".
    bool setValueFromDictionary(const platform::Value& dictionary, platform::Error* error = nullptr);
    // {"text", "tag", "type", "localizedFieldName", "fieldName"}.
    platform::Value toDictionary();
    // "<name> : <value>". Holds the clear value: never log it.
    std::string description();

    // ---- Linked web-page data and web-form mapping ----
    std::optional<std::string> urlPath();
    // Stores the text encrypted (nothing or "" clears); a text that cannot be
    // encrypted is refused with an error and the stored one kept.
    bool setURLPath(const std::optional<std::string>& text, platform::Error* error = nullptr);
    std::optional<std::string> javaPath();
    bool setJavaPath(const std::optional<std::string>& text, platform::Error* error = nullptr);
    std::optional<std::string> formFieldMapping();
    void setFormFieldMapping(const std::optional<std::string>& mapping);
    std::optional<std::string> formFieldName();
    void setFormFieldName(const std::optional<std::string>& name);
    std::optional<std::string> formFieldType();
    void setFormFieldType(const std::optional<std::string>& type);

    // ---- Secure entry and editing aids ----
    // NO unless the type is "Password" or "Numeric Password"; then YES unless
    // ATTRIBUTE_1 reads as NO.
    bool isSecureTextEntry();
    // Stores "Y" or "N" and writes that row to the store at once, alone: the
    // other pending edits of the store stay pending. A row not yet stored
    // goes with its item's commit.
    bool setSecureTextEntry(bool secure, platform::Error* error = nullptr);
    std::optional<std::string> textMask() const;
    // The localised allowed values, split at "|"; nothing without a list.
    std::optional<std::vector<std::string>> possibleValue() const;
    bool isValueType() const { return possibleValue().has_value(); }
    bool isFieldInNoteAddressOrWEBSection() const { return tag() > 90; }
    // The user's label of a custom field; else the localisation of the
    // normalised name (removeFirstNoteFieldNamePart without spaces).
    std::string localizedFieldName();
    std::string removeFirstNoteFieldNamePart();
    // A "Date", "MonthYear" or "Time" definition's value in the locale's form; otherwise the value.
    std::optional<std::string> adaptedDisplayValue();
    // The field is the item's main or website URL field.
    bool needLinkToPrivateBrowser();
    std::optional<std::string> niceURL();
    std::string quotedValue();
    // The icon-font glyph of the copy action: a person for login fields, a key
    // for password fields, two sheets otherwise.
    std::string copyIcon();

    // ---- Actions ----
    // Posts "displayInLargeString" with this field as object and {"text": value}.
    void showPassword();
    // Has no effect.
    void openURL() {}
    // Hands the item's one web login of the address field `fieldName` (any
    // address field for nullopt) to the registered ItemURLOpening: its address
    // made usable, its password and its login. With no or two such web logins
    // it is logged and nothing is handed over. Main thread.
    void openURLFieldName(const std::optional<std::string>& fieldName, const std::shared_ptr<ITEM>& item);

    // ---- Main information ----
    bool isMainInformation();
    int32_t mainOrder() const;
    // The component dictionaries; empty when the field is not main information.
    std::vector<platform::Value> mainInformationComponents();
    // The text of one component; `alreadyEmbedded` is read and updated.
    std::string componentStringWithLabelString(const std::optional<std::string>& label, const std::string& icon,
                                               bool& alreadyEmbedded) const;
    std::vector<std::string> mainIdentifiers();
    static std::string identifierFromFieldName(const std::string& fieldName, int index);
    static std::optional<std::string> fieldNameFromIdentifier(const std::optional<std::string>& identifier);
    static int indexInfoFromIdentifier(const std::string& identifier);
    // The entry of the component at the index; "" past the end or below 0.
    platform::Value valueAtIndex(long index, const std::string& key);
    platform::Value informationForIndentifier(const std::string& identifier, const std::string& key);
    platform::Value mainInformationForIndentifier(const std::string& identifier);
    platform::Value mainInformationImageForIdentifier(const std::string& identifier);
    platform::Value mainInformationTooltipForIndentifier(const std::string& identifier);
    bool hasActionAtIndex(long index);
    void executeActionAtIndex(long index);
    bool hasActionForIndentifier(const std::string& identifier);
    void executeActionForIndentifier(const std::string& identifier);

    // ---- Re-encryption ----
    // Re-encrypts the value, the page-element path and the page URL from one
    // data key to another (each as Encryption::reencryptObjectForKey: a part
    // the old key does not open to text is left as it is); YES when at least
    // one was re-encrypted. Not saved.
    bool reencryptFieldWithOldKeyAndNewKey(std::span<const uint8_t> oldKey, std::span<const uint8_t> newKey);

private:
    // The strength component of a password field: the gauge picture of the
    // value's level ("image") and "Password strength: <words>" ("toolTip").
    platform::Value strengthComponent();
    bool isTemplateConfig() const;
    // value() of a given row of this field.
    std::optional<std::string> valueOfRow(const std::shared_ptr<FIELD_VALUE>& row) const;
    bool hasType(const char* typeName) const;
    std::optional<std::string> decrypt(const std::optional<std::vector<uint8_t>>& data) const;
    std::optional<std::string> itemXIBName() const;
    bool storeEncrypted(const std::optional<std::string>& text, bool isURL, platform::Error* error);

    std::shared_ptr<const ItemServices> services_;
    std::shared_ptr<ITEM_FIELD> configField_;
    std::shared_ptr<FIELD_VALUE> fieldValue_;
    std::shared_ptr<ITEM> item_;
    std::shared_ptr<ContextObject> context_;
};

}  // namespace kestrin
