#include "items/ExtensionItems.h"

#include <algorithm>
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

ExtensionItems::Entry entryOf(std::string itemID, const ITEM& item, const WebFields& fields, StoreItemPaths& paths) {
    ExtensionItems::Entry entry;
    entry.itemID = std::move(itemID);
    entry.title = item.ENC_ITEM_NAME();
    entry.deviceID = item.ENCRYPT_DEVICE();
    if (fields.url) entry.url = fields.url->ENC_STRING_CONTENT();
    if (fields.login) entry.login = fields.login->ENC_STRING_CONTENT();
    if (fields.password) entry.password = fields.password->ENC_STRING_CONTENT();
    if (fields.login) entry.loginName = fields.login->form_field_name();
    if (fields.password) entry.passwordName = fields.password->form_field_name();
    // The item's icon when it has one of its own, else its list card.
    const int type = item.HAS_CUSTOM_BACKGROUND().value_or(false) ? FileTypeItemIconCache : FileTypeThumbnailCardListMode;
    const auto category = item.CAT_NAME();
    if (category)
        if (auto thumbnail = paths.URLForItem(entry.itemID, *category, type)) entry.thumbnailPath = thumbnail->string();
    return entry;
}

}  // namespace

platform::Value ExtensionItems::getExtensionAllItemsDictionary() {
    std::optional<platform::Value::Dictionary> keys = KeyFile::readDictionary(DataKeyFactory::mainKeyFilePath());
    return getExtensionAllItemsDictionary(keys ? *keys : platform::Value::Dictionary{});
}

platform::Value ExtensionItems::recordOf(const Entry& entry) {
    platform::Value record = platform::Value::Dictionary{};
    if (entry.title) record.set("title", *entry.title);
    if (entry.deviceID) record.set("deviceID", *entry.deviceID);
    if (entry.url) record.set("url", *entry.url);
    if (entry.login) record.set("login", *entry.login);
    if (entry.password) record.set("password", *entry.password);
    if (entry.loginName) record.set("loginName", *entry.loginName);
    if (entry.passwordName) record.set("passwordName", *entry.passwordName);
    if (entry.thumbnailPath) record.set("thumbnailPath", *entry.thumbnailPath);
    return record;
}

platform::Value ExtensionItems::getExtensionAllItemsDictionary(const platform::Value::Dictionary& keyFile) {
    platform::Value items = platform::Value::Dictionary{};
    for (const Entry& entry : extensionEntries(keyFile)) items.set(entry.itemID, recordOf(entry));
    return items;
}

std::vector<ExtensionItems::Entry> ExtensionItems::extensionEntries(const platform::Value::Dictionary& keyFile) {
    platform::assertMainQueue();
    std::vector<Entry> entries;
    // The store roots are looked at once for the whole list, not per item.
    FolderCheckScope folderChecks;
    const std::vector<platform::Value> names(kWebFieldNames.begin(), kWebFieldNames.end());
    for (const auto& store : ContextManagement::sharedInstance()->userAvailableFileContext()) {
        auto moc = store ? store->moc() : nullptr;
        if (!moc) continue;
        std::vector<std::shared_ptr<ITEM>> logins;
        std::vector<std::string> ids;
        std::vector<std::shared_ptr<platform::NSManagedObject>> objects;
        for (auto& item : ContextManagement::sharedInstance()->webItemsInContext(*store)) {
            auto id = item->ITEM_ID();
            const auto device = item->ENCRYPT_DEVICE();
            if (!id || !device || !keyFile.count(*device)) continue;
            objects.push_back(item);
            ids.push_back(std::move(*id));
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
            entries.push_back(entryOf(std::move(ids[i]), *logins[i], fields, paths));
        }
    }
    // Ordered by identifier; of the entries of one identifier the last one
    // gathered is kept, as setting it in a dictionary would.
    // The records are large: their order is sorted, not the records.
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&entries](size_t a, size_t b) { return entries[a].itemID < entries[b].itemID; });
    std::vector<Entry> unique;
    unique.reserve(entries.size());
    for (size_t i : order) {
        if (!unique.empty() && unique.back().itemID == entries[i].itemID)
            unique.back() = std::move(entries[i]);
        else
            unique.push_back(std::move(entries[i]));
    }
    return unique;
}

}  // namespace kestrin
