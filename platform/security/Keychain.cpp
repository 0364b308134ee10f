/*
 * Keeps password items in one sealed property-list file. Each operation hands a lambda to
 * withItems, which takes the process mutex and the file coordination, loads the whole list, runs
 * the lambda and writes the whole list back if it changed. The lambda reports through its returned
 * status and its changed flag. No items stay in memory between calls, so a call sees what another
 * process stored before it. The copying methods pass each match through visible, which gives the
 * full item, its attributes alone, or nothing.
 */
#include "platform/security/Keychain.h"

#include <mutex>

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileCoordinator.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/security/LAContext.h"
#include "platform/security/SealedFile.h"

namespace platform {
namespace {

std::mutex& keychainMutex() {
    static std::mutex m;
    return m;
}

std::filesystem::path keychainFile() { return DeviceFolder::library() / "Keychains" / "keychain.db"; }

// An absent attribute matches everything, so a query with none set covers the whole keychain, also
// for update and delete. An attribute set to an empty string is not absent: it matches only items
// whose value is empty.
bool matches(const KeychainQuery& q, const KeychainItem& item) {
    return (!q.service || *q.service == item.service) && (!q.account || *q.account == item.account) &&
           (!q.accessGroup || *q.accessGroup == item.accessGroup);
}

// Whether the query may see the item's data: unprotected items always, protected
// ones only after a biometric match of the query's context.
bool released(const KeychainQuery& q, const KeychainItem& item) {
    return !item.requiresBiometry || (q.authenticationContext && q.authenticationContext->hasMatched());
}

// The item as the query may see it; nothing when its data is withheld.
std::optional<KeychainItem> visible(const KeychainQuery& q, const KeychainItem& item) {
    // Asking for attributes needs no biometric match, so the data is cleared before the copy
    // leaves.
    if (!q.returnData) {
        KeychainItem attributes = item;
        attributes.data.clear();
        return attributes;
    }
    if (!released(q, item)) return std::nullopt;
    return item;
}

// Compares exactly, without wildcards: an empty access group is a name of its own here.
bool sameName(const KeychainItem& a, const KeychainItem& b) {
    return a.service == b.service && a.account == b.account && a.accessGroup == b.accessGroup;
}

// The items as stored; false when the file exists but cannot be opened.
bool load(std::vector<KeychainItem>& items) {
    items.clear();
    // No file yet means an empty keychain, not a failure, so the first add can succeed.
    if (!NSFileManager::fileExistsAtPath(keychainFile())) return true;
    auto clear = SealedFile::read(keychainFile());
    // Returning false instead of an empty list keeps a later store from overwriting a file that
    // could not be opened.
    if (!clear) return false;
    auto list = PropertyList::read(*clear);
    if (!list || !list->array()) return false;
    for (const auto& entry : *list->array()) {
        KeychainItem item;
        item.service = entry["svce"].stringOr();
        item.account = entry["acct"].stringOr();
        item.accessGroup = entry["agrp"].stringOr();
        item.accessible = entry["pdmn"].stringOr(kSecAttrAccessibleWhenUnlocked);
        // store writes this key only for protected items, so a missing key means unprotected.
        item.requiresBiometry = entry["acl_bio"].boolOr(false);
        if (const auto* data = entry["v_Data"].data()) item.data = *data;
        items.push_back(std::move(item));
    }
    return true;
}

bool store(const std::vector<KeychainItem>& items) {
    Value::Array list;
    for (const auto& item : items) {
        Value entry;
        entry.set("svce", item.service);
        entry.set("acct", item.account);
        entry.set("agrp", item.accessGroup);
        entry.set("pdmn", item.accessible);
        if (item.requiresBiometry) entry.set("acl_bio", true);
        entry.set("v_Data", item.data);
        list.push_back(std::move(entry));
    }
    return SealedFile::write(keychainFile(), PropertyList::write(Value(std::move(list)), PropertyList::Format::Binary));
}

// Runs a read-modify-write of the item list under the process lock and the
// cross-process file lock.
template <typename Change>
OSStatus withItems(bool writes, Change change) {
    // The mutex is not recursive and is held while the change runs, so a change must not call
    // another Keychain operation.
    std::lock_guard lock(keychainMutex());
    NSFileManager::createDirectoryAtPath(keychainFile().parent_path());
    // Stays in force if the coordinator never runs the access function.
    OSStatus status = errSecIO;
    auto access = [&](const std::filesystem::path&) {
        std::vector<KeychainItem> items;
        if (!load(items)) {
            status = errSecDecode;
            return;
        }
        bool changed = false;
        status = change(items, changed);
        // A change that fails or alters nothing leaves the file untouched. When the write itself
        // fails, the caller gets errSecIO in place of the change's success.
        if (writes && changed && status == errSecSuccess && !store(items)) status = errSecIO;
    };
    const bool coordinated = writes ? NSFileCoordinator::coordinateWritingItemAtURL(keychainFile(), access)
                                    : NSFileCoordinator::coordinateReadingItemAtURL(keychainFile(), access);
    return coordinated ? status : errSecIO;
}

}  // namespace

OSStatus Keychain::SecItemAdd(const KeychainItem& item) {
    if (item.service.empty() && item.account.empty()) return errSecParam;
    return withItems(true, [&](std::vector<KeychainItem>& items, bool& changed) {
        // The search runs under the same lock as the insertion, so two simultaneous adds of one
        // name cannot both succeed.
        for (const auto& existing : items)
            if (sameName(existing, item)) return errSecDuplicateItem;
        items.push_back(item);
        changed = true;
        return errSecSuccess;
    });
}

OSStatus Keychain::SecItemCopyMatching(const KeychainQuery& query, KeychainItem* result) {
    return withItems(false, [&](std::vector<KeychainItem>& items, bool&) {
        bool withheld = false;
        for (const auto& item : items) {
            if (!matches(query, item)) continue;
            auto shown = visible(query, item);
            if (!shown) {
                // The search goes on, since a later match may be readable. If the first match is
                // withheld and the second is unprotected, the second is returned; errSecAuthFailed
                // comes only when no match could be shown.
                withheld = true;
                continue;
            }
            if (result) *result = std::move(*shown);
            return errSecSuccess;
        }
        return withheld ? errSecAuthFailed : errSecItemNotFound;
    });
}

OSStatus Keychain::SecItemCopyAllMatching(const KeychainQuery& query, std::vector<KeychainItem>* result) {
    return withItems(false, [&](std::vector<KeychainItem>& items, bool&) {
        std::vector<KeychainItem> found;
        bool withheld = false;
        for (const auto& item : items) {
            if (!matches(query, item)) continue;
            if (auto shown = visible(query, item)) found.push_back(std::move(*shown));
            else withheld = true;
        }
        // Withheld items matter only when nothing else was found: with three matches and one
        // withheld, the result holds two and the status is errSecSuccess. On either failure the
        // caller's vector is left as it was.
        if (found.empty()) return withheld ? errSecAuthFailed : errSecItemNotFound;
        if (result) *result = std::move(found);
        return errSecSuccess;
    });
}

OSStatus Keychain::SecItemUpdate(const KeychainQuery& query, const Bytes& data) {
    return withItems(true, [&](std::vector<KeychainItem>& items, bool& changed) {
        for (auto& item : items) {
            if (!matches(query, item)) continue;
            // Only the data changes; the accessibility class and the biometry flag stay as stored.
            item.data = data;
            changed = true;
        }
        return changed ? errSecSuccess : errSecItemNotFound;
    });
}

OSStatus Keychain::SecItemDelete(const KeychainQuery& query) {
    return withItems(true, [&](std::vector<KeychainItem>& items, bool& changed) {
        const auto before = items.size();
        std::erase_if(items, [&](const KeychainItem& item) { return matches(query, item); });
        // An unchanged size means nothing matched, so no write follows.
        changed = items.size() != before;
        return changed ? errSecSuccess : errSecItemNotFound;
    });
}

OSStatus Keychain::addOrReplace(const KeychainItem& item) {
    if (item.service.empty() && item.account.empty()) return errSecParam;
    return withItems(true, [&](std::vector<KeychainItem>& items, bool& changed) {
        // Set up front because both ways out, replacing and appending, alter the list.
        changed = true;
        for (auto& existing : items) {
            if (!sameName(existing, item)) continue;
            // The entry is overwritten in place, so it keeps its position and with it its turn in
            // SecItemCopyMatching, which returns the first match.
            existing.data = item.data;
            existing.accessible = item.accessible;
            existing.requiresBiometry = item.requiresBiometry;
            return errSecSuccess;
        }
        items.push_back(item);
        return errSecSuccess;
    });
}

}  // namespace platform
