/*
 * Keeps upgrade flags as booleans in a store's information file, next to the store's other
 * entries. Each call reads the file afresh and nothing is cached, so setting a flag means reading
 * the whole dictionary, changing one entry and writing everything back. Synchronised stores go
 * through the coordinated calls.
 */
#include "store/ContextUpgradeFlags.h"

#include <filesystem>
#include <optional>

#include "platform/log/DDLog.h"
#include "store/ContextObject.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"

namespace kestrin {

namespace {

namespace fs = std::filesystem;

// Answers nothing alike for a store without a path, a missing file and a file that is not a
// dictionary; callers that must tell these apart look at the disk again.
std::optional<platform::Value> readProperties(const ContextObject& store) {
    if (store.contextInfoPath().empty() || !file_information::fileExist(store.contextInfoPath()))
        return std::nullopt;
    auto value = file_structure::readDictCoordinated(store.contextInfoPath(), store.synchronized());
    if (!value || !value->dictionary()) return std::nullopt;
    return value;
}

// A file that exists and does not read as a dictionary is kept aside, never overwritten.
bool keepDamagedFileAside(const ContextObject& store) {
    const fs::path path = store.contextInfoPath();
    std::error_code error;
    if (!fs::exists(path, error)) return true;
    fs::path aside = path;
    // The name is appended to the whole file name, so "context-info.plist" becomes
    // "context-info.plist.damaged".
    aside += ".damaged";
    fs::rename(path, aside, error);
    if (error) {
        DDLogError("the damaged information file of {} could not be kept aside: {}", store.name(), error.message());
        return false;
    }
    DDLogError("the information file of {} was damaged; it is kept as {}", store.name(), aside.filename().string());
    return true;
}

}  // namespace

platform::Value ContextUpgradeFlags::propertyOfContext(const ContextObject& store) {
    return readProperties(store).value_or(platform::Value(platform::Value::Dictionary{}));
}

bool ContextUpgradeFlags::savePropertyOfContext(const ContextObject& store, const platform::Value& properties) {
    if (store.contextInfoPath().empty()) return false;
    std::error_code error;
    fs::create_directories(store.contextInfoPath().parent_path(), error);
    if (error) {
        DDLogError("the information folder of {} could not be made: {}", store.name(), error.message());
        return false;
    }
    if (!store.synchronized()) return file_structure::writeDictToFile(store.contextInfoPath(), properties);
    // Stays false unless the coordinated write reports success, so a coordination that never runs
    // the write counts as not written.
    bool written = false;
    file_structure::coordonateWriteDict(store.contextInfoPath(), properties, [&written](bool ok) { written = ok; });
    return written;
}

bool ContextUpgradeFlags::needUpgradeForKey(const std::string& key, const ContextObject& store) {
    auto properties = readProperties(store);
    if (!properties || !properties->contains(key)) return false;
    // An entry that does not read as a boolean counts as done. So false gives true here, while
    // true or an unusable value gives false.
    return !(*properties)[key].boolOr(true);
}

bool ContextUpgradeFlags::setUpgradeDoneForKey(const std::string& key, const ContextObject& store) {
    std::optional<platform::Value> properties = readProperties(store);
    if (!properties) {
        // Stops when the damaged file cannot be moved, because the save below would replace it and
        // lose its content.
        if (!keepDamagedFileAside(store)) return false;
        properties = platform::Value(platform::Value::Dictionary{});
    }
    properties->set(key, platform::Value(true));
    return savePropertyOfContext(store, *properties);
}

}  // namespace kestrin
