#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Value.h"
#include "store/Vault.h"

namespace kestrin {

// The web logins the action extension may offer, gathered from the stores
// the user sees (the decoy store alone in the decoy state) in the vault
// given: the app's when none is.
class ExtensionItems {
public:
    // One web-login record, its values as stored (encrypted values sealed).
    struct Entry {
        std::string itemID;
        std::optional<platform::Bytes> title;
        std::optional<std::string> deviceID;
        std::optional<platform::Bytes> url;
        std::optional<platform::Bytes> login;
        std::optional<platform::Bytes> password;
        std::optional<std::string> loginName;
        std::optional<std::string> passwordName;
        std::optional<std::string> thumbnailPath;
    };

    // Item identifier -> web-login record, for the "Login" items outside
    // double-protected categories whose "Username" value is stored and whose
    // device has a key in the vault's main key file. Main queue; creates no rows.
    static platform::Value getExtensionAllItemsDictionary(const Vault& vault = *Vault::app());
    // The same, with the main key file's content already read.
    static platform::Value getExtensionAllItemsDictionary(const platform::Value::Dictionary& keyFile,
                                                          const Vault& vault = *Vault::app());
    // The same records as a list ordered by item identifier, one per
    // identifier (a later store's item replaces an earlier one's), for a
    // writer that needs no dictionary of them.
    static std::vector<Entry> extensionEntries(const platform::Value::Dictionary& keyFile,
                                               const Vault& vault = *Vault::app());
    // The same records handed to `visit` one at a time as they are gathered:
    // store by store, each store's by identifier; an identifier met in two
    // stores comes twice, the later store's record last. For a writer that
    // puts each record in place at once rather than keeping them all.
    using EntryVisitor = std::function<void(Entry&& entry)>;
    static void forEachExtensionEntry(const platform::Value::Dictionary& keyFile, const EntryVisitor& visit,
                                      const Vault& vault = *Vault::app());
    // An entry's record as the dictionary holds it.
    static platform::Value recordOf(const Entry& entry);
};

}  // namespace kestrin
