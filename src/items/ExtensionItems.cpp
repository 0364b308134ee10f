#include "items/ExtensionItems.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "crypto/DataKeyFactory.h"
#include "crypto/KeyFile.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/StoredRow.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/FIELD_VALUE.h"
#include "store/FolderCheckScope.h"
#include "store/ITEM.h"
#include "store/EncFileManagement.h"
#include "store/NSURL+file_structure.h"
#include "store/ZMFileType.h"

namespace kestrin {

namespace {

// The values a web-login record carries, by field name; the first field of a
// name in the item's order is the one read, as reading them one by one does.
const std::array<std::string, 3> kWebFieldNames = {"Url", "Username", "Password"};
enum WebField : size_t { kUrl, kLogin, kPassword };

struct WebValues {
    std::array<bool, 3> found{};
    std::array<std::optional<platform::Bytes>, 3> values;
    std::optional<std::string> loginName;
    std::optional<std::string> passwordName;
};

// The slot of a field name among the web fields; nullopt for another name.
std::optional<size_t> webFieldOf(std::string_view name) {
    for (size_t field = 0; field < kWebFieldNames.size(); ++field)
        if (name == kWebFieldNames[field]) return field;
    return std::nullopt;
}

// The columns read of a web field's stored row, in this order.
const std::vector<std::string> kWebFieldColumns = {"FIELD_NAME", "ENC_STRING_CONTENT", "form_field_name"};

// The slot of a stored web field row that is the first of its name met for
// its item (marked found now); nullopt for another name or a later one.
std::optional<size_t> firstOfItsName(std::array<bool, 3>& found, const platform::StoredRow& row) {
    const auto field = webFieldOf(row.text(0));
    if (!field || found[*field]) return std::nullopt;
    found[*field] = true;
    return field;
}

void takeStoredField(WebValues& values, const platform::StoredRow& row) {
    const auto field = firstOfItsName(values.found, row);
    if (!field) return;
    if (!row.isNull(1)) {
        const auto bytes = row.bytes(1);
        values.values[*field].emplace(bytes.begin(), bytes.end());
    }
    if (*field == kUrl || row.isNull(2)) return;
    (*field == kLogin ? values.loginName : values.passwordName).emplace(row.text(2));
}

void takeField(WebValues& values, const std::shared_ptr<platform::NSManagedObject>& member) {
    auto value = std::dynamic_pointer_cast<FIELD_VALUE>(member);
    if (!value) return;
    const auto name = value->FIELD_NAMEInPlace();
    const auto field = name ? webFieldOf(*name) : std::nullopt;
    if (!field || values.found[*field]) return;
    values.found[*field] = true;
    values.values[*field] = value->ENC_STRING_CONTENT();
    if (*field == kLogin) values.loginName = value->form_field_name();
    if (*field == kPassword) values.passwordName = value->form_field_name();
}

// The web fields of every login: straight from the store's rows where the
// store alone holds them, through the objects for the others (changes pending).
std::vector<WebValues> webValuesOf(platform::NSManagedObjectContext& moc,
                                   const std::vector<std::shared_ptr<platform::NSManagedObject>>& objects) {
    std::vector<WebValues> values(objects.size());
    const std::vector<platform::Value> names(kWebFieldNames.begin(), kWebFieldNames.end());
    const std::vector<bool> read = moc.visitStoredMembersMatching(
        objects, "FIELD_VALUES", "FIELD_NAME", names, kWebFieldColumns,
        [&values](size_t place, const platform::StoredRow& row) { takeStoredField(values[place], row); });
    std::vector<std::shared_ptr<platform::NSManagedObject>> others;
    std::vector<size_t> places;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (read[i]) continue;
        others.push_back(objects[i]);
        places.push_back(i);
    }
    if (others.empty()) return values;
    const auto members = moc.membersMatching(others, "FIELD_VALUES", "FIELD_NAME", names);
    for (size_t i = 0; i < others.size(); ++i)
        for (const auto& member : members[i]) takeField(values[places[i]], member);
    return values;
}

// The paths of the records' thumbnails in one store, as text: what
// URLForItem answers, each category's folder worked out once and the item's
// part appended to its text (no path object per item).
class ThumbnailPaths {
public:
    explicit ThumbnailPaths(const ContextObject& store) : store_(store) {}

    // Sets `path` to the path of the item's file of `type`, or to none;
    // a path already held is written over in place.
    void set(std::optional<std::string>& path, std::string_view itemID, std::string_view categoryID, int type) {
        const auto name = ZMFileTypes::fileName(type);
        const std::optional<std::string>* folder =
            name ? &folderOf(categoryID, EncFileManagement::documentTypeIsCache(type)) : nullptr;
        if (!folder || !*folder) {
            path.reset();
            return;
        }
        if (!path) path.emplace();
        path->assign(**folder);
        // A separator goes between parts unless the folder already ends with one.
        if (!path->empty() && path->back() != '/') *path += '/';
        *path += file_structure::kItemPrefix;
        EncFileManagement::appendSafePathComponent(*path, itemID);
        *path += '/';
        *path += *name;
    }

private:
    // The category's folder in the cache tree or the documents tree, or none.
    const std::optional<std::string>& folderOf(std::string_view categoryID, bool cache) {
        // The logins of a store are mostly in a few categories: the last one
        // asked for is looked at first.
        if (last_ && last_->first.second == cache && last_->first.first == categoryID) return last_->second;
        auto [slot, added] = folders_.try_emplace({std::string(categoryID), cache});
        if (added)
            if (auto folder = file_structure::URLForCategoryDir(slot->first.first, store_, cache))
                slot->second = folder->string();
        last_ = &*slot;
        return slot->second;
    }

    const ContextObject& store_;
    // (category, cache tree) -> the category's folder, or none.
    using Folders = std::map<std::pair<std::string, bool>, std::optional<std::string>>;
    Folders folders_;
    const Folders::value_type* last_ = nullptr;
};

// What a record takes from its item besides the identifier and device.
struct ItemValues {
    std::optional<platform::Bytes> title;
    std::optional<std::string> category;
    bool customBackground = false;
};

ExtensionItems::Entry entryOf(std::string itemID, std::string deviceID, ItemValues&& item, WebValues&& fields,
                              ThumbnailPaths& paths) {
    ExtensionItems::Entry entry;
    entry.itemID = std::move(itemID);
    entry.title = std::move(item.title);
    entry.deviceID = std::move(deviceID);
    entry.url = std::move(fields.values[kUrl]);
    entry.login = std::move(fields.values[kLogin]);
    entry.password = std::move(fields.values[kPassword]);
    entry.loginName = std::move(fields.loginName);
    entry.passwordName = std::move(fields.passwordName);
    // The item's icon when it has one of its own, else its list card.
    const int type = item.customBackground ? FileTypeItemIconCache : FileTypeThumbnailCardListMode;
    if (item.category) paths.set(entry.thumbnailPath, entry.itemID, *item.category, type);
    return entry;
}

// The first eight bytes of a text as one number, compared as the text's
// bytes are (a shorter text padded with zeros).
uint64_t headOf(std::string_view text) {
    uint64_t head = 0;
    for (size_t i = 0; i < 8; ++i)
        head = head << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
    return head;
}

// The places 0..count-1 in the order of the identifiers `idOf` gives them,
// equal ones kept in place: a store's records go by identifier (a writer that
// keeps them in that order has them in order already). Identifiers are
// compared by their first bytes as one number, whole only where those agree.
template <class IdOf>
std::vector<size_t> orderByID(size_t count, IdOf idOf) {
    struct Place {
        uint64_t head;
        size_t place;
    };
    std::vector<Place> places(count);
    for (size_t i = 0; i < count; ++i) places[i] = {headOf(idOf(i)), i};
    std::sort(places.begin(), places.end(), [&idOf](const Place& a, const Place& b) {
        if (a.head != b.head) return a.head < b.head;
        const int order = std::string_view(idOf(a.place)).compare(idOf(b.place));
        return order != 0 ? order < 0 : a.place < b.place;
    });
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = places[i].place;
    return order;
}

// Whether a login's fields hold a user name: only those make a record.
bool hasLogin(const WebValues& fields) {
    const auto& login = fields.values[kLogin];
    return fields.found[kLogin] && login && !login->empty();
}

// Where a stored login's text or bytes are in its store's values, or none.
struct Piece {
    static constexpr size_t kNone = SIZE_MAX;
    const char* data = nullptr;
    size_t size = kNone;
    bool present() const { return size != kNone; }
};

// The texts and bytes of one store's logins one after another in blocks of
// kBlock bytes, rather than a string or a byte list of their own each; a
// block is never moved once written (pieces point into it), so adding never
// copies what is already held.
class StoredValues {
public:
    static constexpr size_t kBlock = size_t{1} << 20;

    Piece add(std::string_view text) {
        if (text.size() > room_) {
            const size_t size = std::max(kBlock, text.size());
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
            next_ = blocks_.back().get();
            room_ = size;
        }
        const Piece piece{next_, text.size()};
        std::copy(text.begin(), text.end(), next_);
        next_ += text.size();
        room_ -= text.size();
        return piece;
    }
    Piece add(std::span<const uint8_t> bytes) {
        return add(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    // `text`, held once for the run of logins that repeat it (their device or
    // category): `last` is the piece of the last one held.
    Piece addRepeated(std::string_view text, Piece& last) {
        if (!last.present() || this->text(last) != text) last = add(text);
        return last;
    }
    static std::string_view text(const Piece& piece) {
        return piece.present() ? std::string_view(piece.data, piece.size) : std::string_view();
    }

    // Sets `to` to the piece, or to none; what it holds already is written over in place.
    static void set(std::optional<std::string>& to, const Piece& piece) {
        if (!piece.present()) return to.reset();
        if (!to) to.emplace();
        to->assign(text(piece));
    }
    static void set(std::optional<platform::Bytes>& to, const Piece& piece) {
        if (!piece.present()) return to.reset();
        if (!to) to.emplace();
        const std::string_view bytes = text(piece);
        to->assign(bytes.begin(), bytes.end());
    }

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* next_ = nullptr;
    size_t room_ = 0;
};

// One stored login read from its rows, its values in the store's buffer.
struct StoredLogin {
    int64_t key = 0;
    Piece id, device, category, title;
    bool customBackground = false;
    std::array<bool, 3> found{};
    std::array<Piece, 3> values;
    Piece loginName, passwordName;
};

// One web field row as read: its login's key, which web field it is (none
// for another name), and its value and form field name, in a buffer.
struct FieldRow {
    int64_t login = 0;
    std::optional<size_t> field;
    Piece value, formName;
};

FieldRow fieldRowOf(int64_t login, const platform::StoredRow& row, StoredValues& values) {
    FieldRow field{login, webFieldOf(row.text(0)), {}, {}};
    if (!field.field) return field;
    if (!row.isNull(1)) field.value = values.add(row.bytes(1));
    if (*field.field != kUrl && !row.isNull(2)) field.formName = values.add(row.text(2));
    return field;
}

// Gives a field to its login (logins by key) unless one of its name came first.
void takeFieldRow(std::vector<StoredLogin>& logins, const FieldRow& field) {
    auto login = std::lower_bound(logins.begin(), logins.end(), field.login,
                                  [](const StoredLogin& l, int64_t key) { return l.key < key; });
    if (login == logins.end() || login->key != field.login || !field.field || login->found[*field.field]) return;
    login->found[*field.field] = true;
    if (field.value.present()) login->values[*field.field] = field.value;
    if (*field.field == kUrl || !field.formName.present()) return;
    (*field.field == kLogin ? login->loginName : login->passwordName) = field.formName;
}

// The parts the web field rows are read in side by side.
constexpr size_t kFieldReadParts = 2;

// The columns read of a login item's row, in this order.
const std::vector<std::string> kLoginItemColumns = {"ITEM_ID", "ENCRYPT_DEVICE", "CAT_NAME", "ENC_ITEM_NAME",
                                                    "HAS_CUSTOM_BACKGROUND"};

// Whether a device has a key in the key file; the last device asked about
// is answered again without a look-up (a store's items mostly share one).
class KnownDevices {
public:
    explicit KnownDevices(const platform::Value::Dictionary& keyFile) : keyFile_(keyFile) {}
    bool contains(std::string_view device) {
        if (!asked_ || device != last_) {
            last_.assign(device);
            known_ = keyFile_.count(last_) > 0;
            asked_ = true;
        }
        return known_;
    }

private:
    const platform::Value::Dictionary& keyFile_;
    std::string last_;
    bool asked_ = false;
    bool known_ = false;
};

// The store's records in one pass over the login items' rows and one over
// their web fields' rows, without an object per item or field: for a
// context without unsaved changes, whose rows are what the objects would
// say. False, visiting nothing, when the rows cannot be read.
bool forEachStoredEntry(const ContextObject& store, platform::NSManagedObjectContext& moc,
                        const platform::Value::Dictionary& keyFile, const ExtensionItems::EntryVisitor& visit) {
    if (moc.hasChanges()) return false;
    const std::vector<std::string> categories = store.notProtectedCatIDs();
    KnownDevices devices(keyFile);
    StoredValues values;
    Piece lastDevice;
    Piece lastCategory;
    std::vector<StoredLogin> logins;  // by key, as the rows come
    // The web fields (most of what the store holds) are read in the
    // background, in parts side by side, while the login items' rows are read
    // here; each part keeps its fields' values in a buffer of its own, and the
    // fields then go to their logins part after part, so that the first field
    // of a name in key order is the one kept, as one pass keeps it.
    std::vector<StoredValues> partValues(kFieldReadParts);
    std::vector<std::vector<FieldRow>> partRows(kFieldReadParts);
    const std::vector<platform::Value> names(kWebFieldNames.begin(), kWebFieldNames.end());
    auto fieldsRead = moc.startReadingStoredRowsMatchingInParts(
        FIELD_VALUE::kEntityName, "FIELD_NAME", names, kWebFieldColumns, "ITEM", kFieldReadParts,
        [&partRows, &partValues](size_t part, const platform::MatchingRowsInParts::Match& match) {
            partRows[part].push_back(fieldRowOf(match.relatedKey, match.row, partValues[part]));
        });
    bool read = moc.visitRowsMatching(
        ITEM::kEntityName, "XIB_NAME", {platform::Value("Login")}, kLoginItemColumns, "", {},
        [&](const platform::MatchingRows::Match& match) {
            const platform::StoredRow& row = match.row;
            if (row.isNull(2) || std::find(categories.begin(), categories.end(), row.text(2)) == categories.end())
                return;
            if (row.isNull(0) || row.isNull(1) || !devices.contains(row.text(1))) return;
            StoredLogin& login = logins.emplace_back();
            login.key = match.key;
            login.id = values.add(row.text(0));
            login.device = values.addRepeated(row.text(1), lastDevice);
            login.category = values.addRepeated(row.text(2), lastCategory);
            if (!row.isNull(3)) login.title = values.add(row.bytes(3));
            login.customBackground = row.integer(4) != 0;
        });
    platform::Error partsError;
    const bool fieldsInParts = fieldsRead && fieldsRead->finish(&partsError);
    if (fieldsRead && !fieldsInParts)
        DDLogInfo("The web fields are read again in one pass: {}", partsError.localizedDescription());
    if (!read) return false;
    if (fieldsInParts) {
        for (const auto& rows : partRows)
            for (const FieldRow& field : rows) takeFieldRow(logins, field);
    } else {
        read = moc.visitRowsMatching(FIELD_VALUE::kEntityName, "FIELD_NAME", names, kWebFieldColumns, "ITEM", {},
                                     [&](const platform::MatchingRows::Match& match) {
                                         takeFieldRow(logins, fieldRowOf(match.relatedKey, match.row, values));
                                     });
        if (!read) return false;
    }
    ThumbnailPaths paths(store);
    // One record is filled in place for each login in turn: its strings keep
    // their room from one login to the next.
    ExtensionItems::Entry entry;
    for (size_t i : orderByID(logins.size(), [&](size_t i) { return values.text(logins[i].id); })) {
        const StoredLogin& login = logins[i];
        const Piece& user = login.values[kLogin];
        if (!login.found[kLogin] || !user.present() || user.size == 0) continue;
        entry.itemID.assign(values.text(login.id));
        values.set(entry.title, login.title);
        values.set(entry.deviceID, login.device);
        values.set(entry.url, login.values[kUrl]);
        values.set(entry.login, user);
        values.set(entry.password, login.values[kPassword]);
        values.set(entry.loginName, login.loginName);
        values.set(entry.passwordName, login.passwordName);
        // The item's icon when it has one of its own, else its list card.
        paths.set(entry.thumbnailPath, entry.itemID, values.text(login.category),
                  login.customBackground ? FileTypeItemIconCache : FileTypeThumbnailCardListMode);
        visit(std::move(entry));
    }
    return true;
}

}  // namespace

platform::Value ExtensionItems::getExtensionAllItemsDictionary(const Vault& vault) {
    std::optional<platform::Value::Dictionary> keys = KeyFile::readDictionary(vault.keyFilePath());
    return getExtensionAllItemsDictionary(keys ? *keys : platform::Value::Dictionary{}, vault);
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

platform::Value ExtensionItems::getExtensionAllItemsDictionary(const platform::Value::Dictionary& keyFile,
                                                               const Vault& vault) {
    platform::Value items = platform::Value::Dictionary{};
    for (const Entry& entry : extensionEntries(keyFile, vault)) items.set(entry.itemID, recordOf(entry));
    return items;
}

void ExtensionItems::forEachExtensionEntry(const platform::Value::Dictionary& keyFile, const EntryVisitor& visit,
                                           const Vault& vault) {
    platform::assertMainQueue();
    // The store roots are looked at once for the whole list, not per item.
    FolderCheckScope folderChecks;
    const auto& stores = vault.stores();
    for (const auto& store : stores->userAvailableFileContext()) {
        auto moc = store ? store->moc() : nullptr;
        if (!moc || forEachStoredEntry(*store, *moc, keyFile, visit)) continue;
        std::vector<std::shared_ptr<ITEM>> logins;
        std::vector<std::string> ids;
        std::vector<std::string> devices;
        std::vector<std::shared_ptr<platform::NSManagedObject>> objects;
        for (auto& item : stores->webItemsInContext(*store)) {
            auto id = item->ITEM_ID();
            auto device = item->ENCRYPT_DEVICE();
            if (!id || !device || !keyFile.count(*device)) continue;
            objects.push_back(item);
            ids.push_back(std::move(*id));
            devices.push_back(std::move(*device));
            logins.push_back(std::move(item));
        }
        // The three fields of every login in a few reads, rather than each
        // item's whole field list one item at a time.
        std::vector<WebValues> fields = webValuesOf(*moc, objects);
        ThumbnailPaths paths(*store);
        for (size_t i : orderByID(logins.size(), [&ids](size_t i) -> const std::string& { return ids[i]; })) {
            if (!hasLogin(fields[i])) continue;
            const ITEM& item = *logins[i];
            visit(entryOf(std::move(ids[i]), std::move(devices[i]),
                          ItemValues{item.ENC_ITEM_NAME(), item.CAT_NAME(), item.HAS_CUSTOM_BACKGROUND().value_or(false)},
                          std::move(fields[i]), paths));
        }
    }
}

std::vector<ExtensionItems::Entry> ExtensionItems::extensionEntries(const platform::Value::Dictionary& keyFile,
                                                                    const Vault& vault) {
    std::vector<Entry> entries;
    forEachExtensionEntry(keyFile, [&entries](Entry&& entry) { entries.push_back(std::move(entry)); }, vault);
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
