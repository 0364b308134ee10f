#include "platform/foundation/NSUserDefaults.h"

#include <map>

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"

namespace platform {
namespace {

struct Suites {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<NSUserDefaults>> byName;
};

Suites& suites() {
    static Suites s;
    return s;
}

bool isGroupSuite(const std::string& name) { return name.rfind("group.", 0) == 0; }

// Suite names become file names: keep them to one safe path component.
std::string safeFileName(const std::string& name) {
    std::string out;
    for (char c : name) out += (c == '/' || c == '\0') ? '_' : c;
    if (out.empty() || out == "." || out == "..") out = "_" + out;
    return out;
}

std::filesystem::path fileOfSuite(const std::string& name) {
    const std::string file = safeFileName(name) + ".plist";
    if (isGroupSuite(name))
        return DeviceFolder::appGroupContainer(safeFileName(name)) / "Library" / "Preferences" / file;
    return DeviceFolder::preferences() / file;
}

}  // namespace

std::shared_ptr<NSUserDefaults> NSUserDefaults::standardUserDefaults() {
    return suite(NSBundle::mainBundle().bundleIdentifier());
}

std::shared_ptr<NSUserDefaults> NSUserDefaults::suite(const std::string& suiteName) {
    auto& s = suites();
    std::lock_guard lock(s.mutex);
    auto& slot = s.byName[suiteName];
    if (!slot) slot = std::make_shared<NSUserDefaults>(suiteName);
    return slot;
}

void NSUserDefaults::resetSharedInstances() {
    auto& s = suites();
    std::lock_guard lock(s.mutex);
    s.byName.clear();
}

NSUserDefaults::NSUserDefaults(std::string suiteName) : suiteName_(std::move(suiteName)) {
    // A missing or unreadable file is an empty suite; the next write replaces it.
    if (auto stored = PropertyList::readFile(fileOfSuite(suiteName_)); stored && stored->dictionary())
        values_ = *stored->dictionary();
}

Value NSUserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    if (auto it = registered_.find(key); it != registered_.end()) return it->second;
    return {};
}

bool NSUserDefaults::hasStoredValue(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.count(key) > 0;
}

std::optional<std::string> NSUserDefaults::stringForKey(const std::string& key) const {
    const Value value = objectForKey(key);
    if (const auto* text = value.string()) return *text;
    // Numbers read as text, as the platform does.
    if (const auto integer = value.type() == Value::Type::Integer ? value.integer() : std::nullopt)
        return std::to_string(*integer);
    return std::nullopt;
}

bool NSUserDefaults::boolForKey(const std::string& key) const {
    const Value value = objectForKey(key);
    if (const auto* text = value.string())
        return *text == "YES" || *text == "yes" || *text == "true" || std::atoi(text->c_str()) != 0;
    return value.boolOr(false);
}

int64_t NSUserDefaults::integerForKey(const std::string& key) const {
    const Value value = objectForKey(key);
    if (const auto* text = value.string()) return std::atoll(text->c_str());
    return value.integerOr(0);
}

double NSUserDefaults::doubleForKey(const std::string& key) const {
    const Value value = objectForKey(key);
    if (const auto* text = value.string()) return std::atof(text->c_str());
    return value.realOr(0);
}

void NSUserDefaults::setObject(const Value& value, const std::string& key) {
    std::lock_guard lock(mutex_);
    if (value.isNull()) {
        if (values_.erase(key) == 0 && !unsaved_) return;
    } else {
        auto it = values_.find(key);
        // Setting the value a key already has changes nothing on disk.
        if (it != values_.end() && it->second == value && !unsaved_) return;
        values_[key] = value;
    }
    writeLocked();
}

void NSUserDefaults::removeObjectForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (values_.erase(key) > 0) writeLocked();
}

void NSUserDefaults::registerDefaults(const Value::Dictionary& defaults) {
    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : defaults) registered_[key] = value;
}

bool NSUserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    // Every change is written when it is made: only a failed write, or a
    // suite never written, is left to do.
    if (!unsaved_ && NSFileManager::fileExistsAtPath(fileOfSuite(suiteName_))) return true;
    return writeLocked();
}

Value::Dictionary NSUserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    return values_;
}

void NSUserDefaults::clear() {
    std::lock_guard lock(mutex_);
    values_.clear();
    writeLocked();
}

void NSUserDefaults::removePersistentDomainForName(const std::string& suiteName) {
    suite(suiteName)->clear();
}

bool NSUserDefaults::writeLocked() {
    const auto file = fileOfSuite(suiteName_);
    unsaved_ = !NSFileManager::createDirectoryAtPath(file.parent_path()) ||
               !PropertyList::writeFile(Value(values_), file, PropertyList::Format::Binary);
    return !unsaved_;
}

}  // namespace platform
