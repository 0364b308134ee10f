#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coredata/NSManagedObject.h"

namespace kestrin {

class CATEGORY;
class FIELD_SECTION;
class FIELD_VALUE;
class ITEM_FIELD;
class PREVIEW_SET;
class TYPE;

// An item of a user store, or a template or type default of the configuration store. Values live in the store; this
// class only names them.
class ITEM : public platform::NSManagedObject {
public:
    static constexpr const char* kEntityName = "ITEM";

    // identifier (UUID text)
    std::optional<std::string> ITEM_ID() const { return stringValue("ITEM_ID"); }
    // the same, read in place (nullopt for none); valid until the identifier is set again or the record is refaulted
    std::optional<std::string_view> ITEM_IDInPlace() const { return stringInPlace("ITEM_ID"); }
    void setITEM_ID(const std::optional<std::string>& value) { setStringValue("ITEM_ID", value); }
    // identifier given at creation
    std::optional<std::string> itemIdAtCreation() const { return stringValue("itemIdAtCreation"); }
    void setitemIdAtCreation(const std::optional<std::string>& value) { setStringValue("itemIdAtCreation", value); }
    // title, encrypted
    std::optional<platform::Bytes> ENC_ITEM_NAME() const { return dataValue("ENC_ITEM_NAME"); }
    // the same, read in place (nullopt for none); valid until the name is set again or the record is refaulted
    std::optional<std::span<const uint8_t>> ENC_ITEM_NAMEInPlace() const { return dataInPlace("ENC_ITEM_NAME"); }
    std::optional<std::span<const uint8_t>> ENC_FILE_NAMEInPlace() const { return dataInPlace("ENC_FILE_NAME"); }
    void setENC_ITEM_NAME(const std::optional<platform::Bytes>& value) { setDataValue("ENC_ITEM_NAME", value); }
    // document file name, encrypted
    std::optional<platform::Bytes> ENC_FILE_NAME() const { return dataValue("ENC_FILE_NAME"); }
    void setENC_FILE_NAME(const std::optional<platform::Bytes>& value) { setDataValue("ENC_FILE_NAME", value); }
    // web icon address, encrypted
    std::optional<platform::Bytes> encIconURL() const { return dataValue("encIconURL"); }
    void setencIconURL(const std::optional<platform::Bytes>& value) { setDataValue("encIconURL", value); }
    // device whose data key encrypted the item
    std::optional<std::string> ENCRYPT_DEVICE() const { return stringValue("ENCRYPT_DEVICE"); }
    // the same, read in place (nullopt for none); valid until the device is set again or the record is refaulted
    std::optional<std::string_view> ENCRYPT_DEVICEInPlace() const { return stringInPlace("ENCRYPT_DEVICE"); }
    void setENCRYPT_DEVICE(const std::optional<std::string>& value) { setStringValue("ENCRYPT_DEVICE", value); }
    // categoryId of the holding category (user store) or localisation pack (configuration store)
    std::optional<std::string> CAT_NAME() const { return stringValue("CAT_NAME"); }
    void setCAT_NAME(const std::optional<std::string>& value) { setStringValue("CAT_NAME", value); }
    // card layout
    std::optional<std::string> XIB_NAME() const { return stringValue("XIB_NAME"); }
    void setXIB_NAME(const std::optional<std::string>& value) { setStringValue("XIB_NAME", value); }
    // NAME of the TYPE of the item's template
    std::optional<std::string> CONFIG_TYPENAME() const { return stringValue("CONFIG_TYPENAME"); }
    std::optional<std::string_view> CONFIG_TYPENAMEInPlace() const { return stringInPlace("CONFIG_TYPENAME"); }
    void setCONFIG_TYPENAME(const std::optional<std::string>& value) { setStringValue("CONFIG_TYPENAME", value); }
    // ITEM_ID of the template the item was made from
    std::optional<std::string> TEMPLATE_ITEMNAME() const { return stringValue("TEMPLATE_ITEMNAME"); }
    void setTEMPLATE_ITEMNAME(const std::optional<std::string>& value) { setStringValue("TEMPLATE_ITEMNAME", value); }
    // description of a template
    std::optional<std::string> DESCRIPTION() const { return stringValue("DESCRIPTION"); }
    void setDESCRIPTION(const std::optional<std::string>& value) { setStringValue("DESCRIPTION", value); }
    // 0 in creation, 1 normal, 3 title to edit
    std::optional<int64_t> STATUS() const { return integerValue("STATUS"); }
    void setSTATUS(std::optional<int64_t> value) { setIntegerValue("STATUS", value); }
    // "ALWAYS", "NEVER" or "PRIVATE_BROWSER_ONLY"
    std::optional<std::string> SEARCH_CRITERIA() const { return stringValue("SEARCH_CRITERIA"); }
    void setSEARCH_CRITERIA(const std::optional<std::string>& value) { setStringValue("SEARCH_CRITERIA", value); }
    // template picker section
    std::optional<std::string> PREVIEW_SECTION() const { return stringValue("PREVIEW_SECTION"); }
    void setPREVIEW_SECTION(const std::optional<std::string>& value) { setStringValue("PREVIEW_SECTION", value); }
    // bit mask; bit 1 = offered on this system
    std::optional<int64_t> deviceAvailability() const { return integerValue("deviceAvailability"); }
    void setdeviceAvailability(std::optional<int64_t> value) { setIntegerValue("deviceAvailability", value); }
    // built-in icon image name
    std::optional<std::string> defaultIcon() const { return stringValue("defaultIcon"); }
    void setdefaultIcon(const std::optional<std::string>& value) { setStringValue("defaultIcon", value); }
    // background image name
    std::optional<std::string> BackgroundImage() const { return stringValue("BackgroundImage"); }
    void setBackgroundImage(const std::optional<std::string>& value) { setStringValue("BackgroundImage", value); }
    // the item has an icon picture of its own
    std::optional<bool> HAS_CUSTOM_BACKGROUND() const { return boolValue("HAS_CUSTOM_BACKGROUND"); }
    void setHAS_CUSTOM_BACKGROUND(std::optional<bool> value) { setBoolValue("HAS_CUSTOM_BACKGROUND", value); }
    // "Y" for a favourite
    std::optional<std::string> IS_FAVORITE() const { return stringValue("IS_FAVORITE"); }
    void setIS_FAVORITE(const std::optional<std::string>& value) { setStringValue("IS_FAVORITE", value); }
    // "Y" default item of its TYPE, "P" template
    std::optional<std::string> IS_DEFAULT() const { return stringValue("IS_DEFAULT"); }
    void setIS_DEFAULT(const std::optional<std::string>& value) { setStringValue("IS_DEFAULT", value); }
    // position in its category
    std::optional<double> ORDER() const { return doubleValue("ORDER"); }
    void setORDER(std::optional<double> value) { setDoubleValue("ORDER", value); }
    // position among all items
    std::optional<double> ALL_ORDER() const { return doubleValue("ALL_ORDER"); }
    void setALL_ORDER(std::optional<double> value) { setDoubleValue("ALL_ORDER", value); }
    // position among the favourites
    std::optional<double> FAV_ORDER() const { return doubleValue("FAV_ORDER"); }
    void setFAV_ORDER(std::optional<double> value) { setDoubleValue("FAV_ORDER", value); }
    // creation time
    std::optional<platform::Date> CREATED_DATE() const { return dateValue("CREATED_DATE"); }
    void setCREATED_DATE(std::optional<platform::Date> value) { setDateValue("CREATED_DATE", value); }
    // last committed change
    std::optional<platform::Date> MODIFIED_DATE() const { return dateValue("MODIFIED_DATE"); }
    void setMODIFIED_DATE(std::optional<platform::Date> value) { setDateValue("MODIFIED_DATE", value); }
    // never set by this system
    std::optional<platform::Date> LAST_OPEN_ON_WEB() const { return dateValue("LAST_OPEN_ON_WEB"); }
    void setLAST_OPEN_ON_WEB(std::optional<platform::Date> value) { setDateValue("LAST_OPEN_ON_WEB", value); }
    // last shown tab and card side
    std::optional<std::string> CURRENT_OPENED_TAB() const { return stringValue("CURRENT_OPENED_TAB"); }
    void setCURRENT_OPENED_TAB(const std::optional<std::string>& value) { setStringValue("CURRENT_OPENED_TAB", value); }
    // the document is a package directory
    std::optional<bool> isPackageFile() const { return boolValue("isPackageFile"); }
    void setisPackageFile(std::optional<bool> value) { setBoolValue("isPackageFile", value); }

    // earlier link to the category; CAT_NAME is used instead
    std::shared_ptr<kestrin::CATEGORY> CATEGORY() const;
    void setCATEGORY(const std::shared_ptr<kestrin::CATEGORY>& value);

    // earlier grouping; not read
    std::shared_ptr<platform::NSManagedObject> SAFEBOX() const;
    void setSAFEBOX(const std::shared_ptr<platform::NSManagedObject>& value);

    // type of a configuration-store item
    std::shared_ptr<kestrin::TYPE> TYPE_REL() const;
    void setTYPE_REL(const std::shared_ptr<kestrin::TYPE>& value);

    // field definitions of a template
    std::vector<std::shared_ptr<kestrin::ITEM_FIELD>> FIELD_REL() const;
    void addFIELD_RELObject(const std::shared_ptr<kestrin::ITEM_FIELD>& value);
    void removeFIELD_RELObject(const std::shared_ptr<kestrin::ITEM_FIELD>& value);
    void addFIELD_REL(const std::vector<std::shared_ptr<kestrin::ITEM_FIELD>>& values);
    void removeFIELD_REL(const std::vector<std::shared_ptr<kestrin::ITEM_FIELD>>& values);

    // field sections of a template
    std::vector<std::shared_ptr<kestrin::FIELD_SECTION>> SECTIONS() const;
    void addSECTIONSObject(const std::shared_ptr<kestrin::FIELD_SECTION>& value);
    void removeSECTIONSObject(const std::shared_ptr<kestrin::FIELD_SECTION>& value);
    void addSECTIONS(const std::vector<std::shared_ptr<kestrin::FIELD_SECTION>>& values);
    void removeSECTIONS(const std::vector<std::shared_ptr<kestrin::FIELD_SECTION>>& values);

    // the item's field values
    std::vector<std::shared_ptr<kestrin::FIELD_VALUE>> FIELD_VALUES() const;
    void addFIELD_VALUESObject(const std::shared_ptr<kestrin::FIELD_VALUE>& value);
    void removeFIELD_VALUESObject(const std::shared_ptr<kestrin::FIELD_VALUE>& value);
    void addFIELD_VALUES(const std::vector<std::shared_ptr<kestrin::FIELD_VALUE>>& values);
    void removeFIELD_VALUES(const std::vector<std::shared_ptr<kestrin::FIELD_VALUE>>& values);

    // template set that lists the template
    std::shared_ptr<kestrin::PREVIEW_SET> PREVIEW_SET() const;
    void setPREVIEW_SET(const std::shared_ptr<kestrin::PREVIEW_SET>& value);
};

}  // namespace kestrin
