#pragma once

#include <string>

#include "platform/foundation/Value.h"

namespace kestrin {

class ContextObject;

// The upgrade flags a store keeps in its information file
// ("contextInformation.nosync/context-info.plist", a dictionary that holds
// other entries of the store too). A flag is a boolean keyed by the upgrade's
// name: NO pending, YES done, absent nothing to do. The file is read and
// written coordinated when the store is synchronised and always replaced
// atomically. Main thread.
class ContextUpgradeFlags {
public:
    // The file's dictionary; an empty one when the store has no file. A file
    // that exists but cannot be read answers an empty dictionary too.
    static platform::Value propertyOfContext(const ContextObject& store);
    // Replaces the file with the dictionary; NO (logged) when not written.
    static bool savePropertyOfContext(const ContextObject& store, const platform::Value& properties);
    // YES only when the flag is present and NO.
    static bool needUpgradeForKey(const std::string& key, const ContextObject& store);
    // Sets the flag YES and keeps every other entry. A damaged file is moved
    // aside (".damaged" beside it, reported) before a new one is written.
    static bool setUpgradeDoneForKey(const std::string& key, const ContextObject& store);
};

}  // namespace kestrin
