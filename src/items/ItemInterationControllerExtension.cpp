// ItemInterationController: the web-login record of the action extension.
#include "items/ItemInterationController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "store/ITEM+File_Representation.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM.h"
#include "store/ZMFileType.h"

namespace kestrin {

// A key is present only when the item has a value for it, so readers must expect gaps. Title, url,
// login and password are copied as stored, without decryption here, and deviceID goes with them to
// tell which device's key they belong to.
platform::Value ItemInterationController::shortWebDictionaryExtensionRepresentation() {
    platform::assertMainQueue();
    platform::Value record = platform::Value::Dictionary{};
    // An unavailable item gives an empty dictionary, not a null value.
    if (informationIsNotAvailable()) return record;
    // Existing rows only: building the record must not add empty field
    // values to the store.
    auto url = File_Representation::fieldValueForKey(*item_, std::string("Url"));
    auto login = File_Representation::fieldValueForKey(*item_, std::string("Username"));
    auto password = File_Representation::fieldValueForKey(*item_, std::string("Password"));
    if (auto title = item_->ENC_ITEM_NAME()) record.set("title", *title);
    if (auto device = item_->ENCRYPT_DEVICE()) record.set("deviceID", *device);
    if (url && url->ENC_STRING_CONTENT()) record.set("url", *url->ENC_STRING_CONTENT());
    if (login && login->ENC_STRING_CONTENT()) record.set("login", *login->ENC_STRING_CONTENT());
    if (password && password->ENC_STRING_CONTENT()) record.set("password", *password->ENC_STRING_CONTENT());
    // The names of the page's form fields are taken from the same two rows, even if those rows
    // have no content.
    if (login && login->form_field_name()) record.set("loginName", *login->form_field_name());
    if (password && password->form_field_name()) record.set("passwordName", *password->form_field_name());
    // The cached icon is preferred when the item has an icon file, otherwise the list thumbnail is
    // used. Only the path is recorded, and no check is made here that the file exists.
    if (auto thumbnail = urlForFileType(hasIconFile() ? FileTypeItemIconCache : FileTypeThumbnailCardListMode))
        record.set("thumbnailPath", thumbnail->string());
    return record;
}

}  // namespace kestrin
