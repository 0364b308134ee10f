#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coredata/NSManagedObject.h"

namespace kestrin {

class CATEGORY_TYPE_SECTION;
class ITEM;

// A category of a user store, or a smart view of the smart-views store. Values live in the store; this class only names
// them.
class CATEGORY : public platform::NSManagedObject {
public:
    static constexpr const char* kEntityName = "CATEGORY";

    // identifier (UUID text); items point to it through CAT_NAME
    std::optional<std::string> categoryId() const { return stringValue("categoryId"); }
    void setcategoryId(const std::optional<std::string>& value) { setStringValue("categoryId", value); }
    // name shown
    std::optional<std::string> NAME() const { return stringValue("NAME"); }
    void setNAME(const std::optional<std::string>& value) { setStringValue("NAME", value); }
    // short description
    std::optional<std::string> DESC() const { return stringValue("DESC"); }
    void setDESC(const std::optional<std::string>& value) { setStringValue("DESC", value); }
    // long description
    std::optional<std::string> HELP_TEXT() const { return stringValue("HELP_TEXT"); }
    void setHELP_TEXT(const std::optional<std::string>& value) { setStringValue("HELP_TEXT", value); }
    // icon image name
    std::optional<std::string> ICON() const { return stringValue("ICON"); }
    void setICON(const std::optional<std::string>& value) { setStringValue("ICON", value); }
    // tablet background image name
    std::optional<std::string> BACKGROUND() const { return stringValue("BACKGROUND"); }
    void setBACKGROUND(const std::optional<std::string>& value) { setStringValue("BACKGROUND", value); }
    // phone background image name
    std::optional<std::string> IPHONE_BACKGROUND() const { return stringValue("IPHONE_BACKGROUND"); }
    void setIPHONE_BACKGROUND(const std::optional<std::string>& value) { setStringValue("IPHONE_BACKGROUND", value); }
    // "C" for a category the user created
    std::optional<std::string> CUSTOM_STANDARD() const { return stringValue("CUSTOM_STANDARD"); }
    void setCUSTOM_STANDARD(const std::optional<std::string>& value) { setStringValue("CUSTOM_STANDARD", value); }
    // carried along when copied
    std::optional<std::string> DEFAULT_CATEGORY() const { return stringValue("DEFAULT_CATEGORY"); }
    void setDEFAULT_CATEGORY(const std::optional<std::string>& value) { setStringValue("DEFAULT_CATEGORY", value); }
    // position in its store
    std::optional<double> ORDER() const { return doubleValue("ORDER"); }
    void setORDER(std::optional<double> value) { setDoubleValue("ORDER", value); }
    // creation time
    std::optional<platform::Date> creationDate() const { return dateValue("creationDate"); }
    void setcreationDate(std::optional<platform::Date> value) { setDateValue("creationDate", value); }
    // device whose data key goes with the category
    std::optional<std::string> ENCRYPT_DEVICE() const { return stringValue("ENCRYPT_DEVICE"); }
    void setENCRYPT_DEVICE(const std::optional<std::string>& value) { setStringValue("ENCRYPT_DEVICE", value); }
    // double-protected; no value means not protected
    std::optional<bool> IS_MASTER_CODE_PROTECTED() const { return boolValue("IS_MASTER_CODE_PROTECTED"); }
    void setIS_MASTER_CODE_PROTECTED(std::optional<bool> value) { setBoolValue("IS_MASTER_CODE_PROTECTED", value); }
    // double-protection password, encrypted
    std::optional<platform::Bytes> ENC_PASSWORD() const { return dataValue("ENC_PASSWORD"); }
    void setENC_PASSWORD(const std::optional<platform::Bytes>& value) { setDataValue("ENC_PASSWORD", value); }
    // its login method, encrypted
    std::optional<platform::Bytes> ENC_PASSWORD_TYPE() const { return dataValue("ENC_PASSWORD_TYPE"); }
    void setENC_PASSWORD_TYPE(const std::optional<platform::Bytes>& value) { setDataValue("ENC_PASSWORD_TYPE", value); }
    // first security question, encrypted
    std::optional<platform::Bytes> ENC_SEC_QUESTION_1() const { return dataValue("ENC_SEC_QUESTION_1"); }
    void setENC_SEC_QUESTION_1(const std::optional<platform::Bytes>& value) {
        setDataValue("ENC_SEC_QUESTION_1", value);
    }
    // first answer, encrypted
    std::optional<platform::Bytes> ENC_SEC_ANSWER_1() const { return dataValue("ENC_SEC_ANSWER_1"); }
    void setENC_SEC_ANSWER_1(const std::optional<platform::Bytes>& value) { setDataValue("ENC_SEC_ANSWER_1", value); }
    // second security question, encrypted
    std::optional<platform::Bytes> ENC_SEC_QUESTION_2() const { return dataValue("ENC_SEC_QUESTION_2"); }
    void setENC_SEC_QUESTION_2(const std::optional<platform::Bytes>& value) {
        setDataValue("ENC_SEC_QUESTION_2", value);
    }
    // second answer, encrypted
    std::optional<platform::Bytes> ENC_SEC_ANSWER_2() const { return dataValue("ENC_SEC_ANSWER_2"); }
    void setENC_SEC_ANSWER_2(const std::optional<platform::Bytes>& value) { setDataValue("ENC_SEC_ANSWER_2", value); }
    // last change of the double-protection password
    std::optional<platform::Date> PASSWORD_LAST_CHANGED_DATE() const { return dateValue("PASSWORD_LAST_CHANGED_DATE"); }
    void setPASSWORD_LAST_CHANGED_DATE(std::optional<platform::Date> value) {
        setDateValue("PASSWORD_LAST_CHANGED_DATE", value);
    }
    // the record is a smart view
    std::optional<bool> is_smartview() const { return boolValue("is_smartview"); }
    void setis_smartview(std::optional<bool> value) { setBoolValue("is_smartview", value); }
    // kind of smart view (0 to 6)
    std::optional<int64_t> smartview_type() const { return integerValue("smartview_type"); }
    void setsmartview_type(std::optional<int64_t> value) { setIntegerValue("smartview_type", value); }
    // search terms of a smart view
    std::optional<std::string> search_text() const { return stringValue("search_text"); }
    void setsearch_text(const std::optional<std::string>& value) { setStringValue("search_text", value); }
    // category a search view is limited to
    std::optional<std::string> catID_search() const { return stringValue("catID_search"); }
    void setcatID_search(const std::optional<std::string>& value) { setStringValue("catID_search", value); }
    // CloudKit record name
    std::optional<std::string> ck_recordID() const { return stringValue("ck_recordID"); }
    void setck_recordID(const std::optional<std::string>& value) { setStringValue("ck_recordID", value); }
    // CloudKit change tag
    std::optional<std::string> ck_recordChangeTag() const { return stringValue("ck_recordChangeTag"); }
    void setck_recordChangeTag(const std::optional<std::string>& value) { setStringValue("ck_recordChangeTag", value); }
    // CloudKit change waiting
    std::optional<std::string> ck_syncStatus() const { return stringValue("ck_syncStatus"); }
    void setck_syncStatus(const std::optional<std::string>& value) { setStringValue("ck_syncStatus", value); }
    // CloudKit last modifier
    std::optional<std::string> ck_modifiedBy() const { return stringValue("ck_modifiedBy"); }
    void setck_modifiedBy(const std::optional<std::string>& value) { setStringValue("ck_modifiedBy", value); }
    // CloudKit creation date
    std::optional<platform::Date> ck_creationDate() const { return dateValue("ck_creationDate"); }
    void setck_creationDate(std::optional<platform::Date> value) { setDateValue("ck_creationDate", value); }
    // CloudKit modification date
    std::optional<platform::Date> ck_modificationDate() const { return dateValue("ck_modificationDate"); }
    void setck_modificationDate(std::optional<platform::Date> value) { setDateValue("ck_modificationDate", value); }

    // earlier link to the items
    std::vector<std::shared_ptr<kestrin::ITEM>> ITEMS() const;

    // type sections attached
    std::vector<std::shared_ptr<kestrin::CATEGORY_TYPE_SECTION>> CATEGORY_TYPE_SECTION() const;
};

}  // namespace kestrin
