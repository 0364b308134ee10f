#pragma once

#include "platform/foundation/Value.h"

namespace kestrin {

// The web logins the action extension may offer, gathered from the stores
// the user sees (the decoy store alone in the decoy state).
class ExtensionItems {
public:
    // Item identifier -> web-login record, for the "Login" items outside
    // double-protected categories whose "Username" value is stored and whose
    // device has a key in the main key file. Main queue; creates no rows.
    static platform::Value getExtensionAllItemsDictionary();
    // The same, with the main key file's content already read.
    static platform::Value getExtensionAllItemsDictionary(const platform::Value::Dictionary& keyFile);
};

}  // namespace kestrin
