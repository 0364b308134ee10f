#include "items/ExtensionItems.h"

#include <array>

#include "crypto/DataKeyFactory.h"
#include "crypto/KeyFile.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/FIELD_VALUE.h"
#include "store/FolderCheckScope.h"
#include "store/ITEM.h"
#include "store/StoreItemPaths.h"
#include "store/ZMFileType.h"

namespace kestrin {

namespace {

// The values a web-login record carries, by field name; the first field of a
// name in the item's order is the one read, as reading them one by one does.
struct WebFields {
    std::shared_ptr<FIELD_VALUE> url;
    std::shared_ptr<FIELD_VALUE> login;
    std::shared_ptr<FIELD_VALUE> password;
};

const std::array<std::string, 3> kWebFieldNames = {"Url", "Username", "Password"};

WebFields webFieldsOf(const std::vector<std::shared_ptr<platform::NSManagedObject>>& members) {
    WebFields fields;
    for (const auto& member : members) {
        auto value = std::dynamic_pointer_cast<FIELD_VALUE>(member);
        if (!value) continue;
        const auto name = value->FIELD_NAME();
        std::shared_ptr<FIELD_VALUE>* slot = nullptr;
        if (name == kWebFieldNames[0]) slot = &fields.url;
        if (name == kWebFieldNames[1]) slot = &fields.login;
        if (name == kWebFieldNames[2]) slot = &fields.password;
        if (slot && !*slot) *slot = std::move(value);
    }
    return fields;
}

platform::Value recordOf(const ITEM& item, const WebFields& fields, StoreItemPaths& paths) {
    platform::Value record = platform::Value::Dictionary{};
    const auto device = item.ENCRYPT_DEVICE();
    if (auto title = item.ENC_ITEM_NAME()) record.set("title", *title);
    if (device) record.set("deviceID", *device);
    if (fields.url && fields.url->ENC_STRING_CONTENT()) record.set("url", *fields.url->ENC_STRING_CONTENT());
    if (auto login = fields.login ? fields.login->ENC_STRING_CONTENT() : std::nullopt) record.set("login", *login);
    if (fields.password && fields.password->ENC_STRING_CONTENT())
        record.set("password", *fields.password->ENC_STRING_CONTENT());
    if (fields.login && fields.login->form_field_name()) record.set("loginName", *fields.login->form_field_name());
    if (fields.password && fields.password->form_field_name())
        record.set("passwordName", *fields.password->form_field_name());
    // The item's icon when it has one of its own, else its list card.
    const int type = item.HAS_CUSTOM_BACKGROUND().value_or(false) ? FileTypeItemIconCache : FileTypeThumbnailCardListMode;
    const auto id = item.ITEM_ID();
    const auto category = item.CAT_NAME();
    if (id && category)
        if (auto thumbnail = paths.URLForItem(*id, *category, type))
            record.set("thumbnailPath", thumbnail->string());
    return record;
}

}  // namespace

platform::Value ExtensionItems::getExtensionAllItemsDictionary() {
    std::optional<platform::Value::Dictionary> keys = KeyFile::readDictionary(DataKeyFactory::mainKeyFilePath());
    return getExtensionAllItemsDictionary(keys ? *keys : platform::Value::Dictionary{});
}

platform::Value ExtensionItems::getExtensionAllItemsDictionary(const platform::Value::Dictionary& keyFile) {
    platform::assertMainQueue();
    platform::Value items = platform::Value::Dictionary{};
    // The store roots are looked at once for the whole list, not per item.
    FolderCheckScope folderChecks;
    const std::vector<platform::Value> names(kWebFieldNames.begin(), kWebFieldNames.end());
    for (const auto& store : ContextManagement::sharedInstance()->userAvailableFileContext()) {
        auto moc = store ? store->moc() : nullptr;
        if (!moc) continue;
        std::vector<std::shared_ptr<ITEM>> logins;
        std::vector<std::shared_ptr<platform::NSManagedObject>> objects;
        for (auto& item : ContextManagement::sharedInstance()->webItemsInContext(*store)) {
            const auto id = item->ITEM_ID();
            const auto device = item->ENCRYPT_DEVICE();
            if (!id || !device || !keyFile.count(*device)) continue;
            objects.push_back(item);
            logins.push_back(std::move(item));
        }
        // The three fields of every login in a few reads, rather than each
        // item's whole field list one item at a time.
        const auto members = moc->membersMatching(objects, "FIELD_VALUES", "FIELD_NAME", names);
        StoreItemPaths paths(*store);
        for (size_t i = 0; i < logins.size(); ++i) {
            const WebFields fields = webFieldsOf(members[i]);
            if (!fields.login) continue;
            const auto login = fields.login->ENC_STRING_CONTENTInPlace();
            if (!login || login->empty()) continue;
            items.set(*logins[i]->ITEM_ID(), recordOf(*logins[i], fields, paths));
        }
    }
    return items;
}

}  // namespace kestrin
