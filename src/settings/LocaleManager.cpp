/*
 * Picks country-specific resources from the region part of the device locale. A text lookup goes
 * through the shared manager to getRealTable, which remembers its choice per table, and then asks
 * the main bundle for the text. The pack list is a separate process-wide cache filled from a
 * property list, which updateCategoriesLocalization copies into the user defaults. Two locks
 * divide the state: sharedMutex covers the shared manager and the pack list, mutex_ the table map
 * of one manager.
 */
#include "settings/LocaleManager.h"

#include <cctype>

#include "items/templates/ITEM+previewIC.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/PropertyList.h"
#include "platform/log/DDLog.h"
#include "settings/SettingsKeys.h"

namespace kestrin {

namespace {

std::mutex sharedMutex;
std::shared_ptr<LocaleManager> sharedInstance;
// Absent means not loaded yet, while an empty array is a finished load without packs. A failed
// read is therefore kept too and not tried again before resetSharedManager.
std::optional<platform::Value::Array> categoriesLocalization;

bool isTwoLetterCode(const std::string& text) {
    return text.size() == 2 && std::isalpha(static_cast<unsigned char>(text[0])) &&
           std::isalpha(static_cast<unsigned char>(text[1]));
}

// A table name that stays a file name inside the resources folder.
bool isPlainTableName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (const char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    }
    return true;
}

}  // namespace

LocaleManager::LocaleManager() : localeIdentifier_(regionCodeOf(platform::NSLocale::currentLocaleIdentifier())) {}

std::shared_ptr<LocaleManager> LocaleManager::sharedManager() {
    std::lock_guard lock(sharedMutex);
    if (!sharedInstance) sharedInstance = std::make_shared<LocaleManager>();
    return sharedInstance;
}

void LocaleManager::resetSharedManager() {
    std::lock_guard lock(sharedMutex);
    sharedInstance.reset();
    categoriesLocalization.reset();
}

std::optional<std::string> LocaleManager::regionCodeOf(const std::string& identifier) {
    // The region follows the language: "fr_FR", "pt-BR", "zh_Hans_CN"; the
    // encoding and modifiers are dropped.
    std::string base = identifier.substr(0, identifier.find_first_of(".@"));
    // For "zh_Hans_CN" the parts are "zh", passed over as the language, "Hans", too long, and
    // "CN", which is kept. When several later parts have two letters, the last one wins.
    size_t start = 0;
    std::optional<std::string> region;
    bool first = true;
    while (start <= base.size()) {
        const size_t end = base.find_first_of("_-", start);
        const std::string part = base.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Without the test on first, a bare language such as "fr" would be taken for the region
        // "FR".
        if (!first && isTwoLetterCode(part)) {
            region = part;
            region->at(0) = static_cast<char>(std::toupper(static_cast<unsigned char>(part[0])));
            region->at(1) = static_cast<char>(std::toupper(static_cast<unsigned char>(part[1])));
        }
        first = false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return region;
}

std::string LocaleManager::getRealTable(const std::string& table) {
    platform::MutexLock lock(mutex_);
    if (auto found = availableTables_.find(table); found != availableTables_.end()) return found->second;
    std::string chosen = table;
    // A name with a slash or a dot fails the check and is used as it stands, without a search for
    // a country version.
    if (localeIdentifier_ && isPlainTableName(table)) {
        const std::string candidate = table + "-" + *localeIdentifier_;
        if (platform::NSBundle::mainBundle().pathForResource(candidate, "strings")) chosen = candidate;
    }
    // The fallback is remembered as well, so the bundle is searched at most once for each table
    // name in a manager's life.
    availableTables_.emplace(table, chosen);
    return chosen;
}

std::string LocaleManager::localizeString(const std::string& key, const std::string& table) {
    const std::string realTable = sharedManager()->getRealTable(table);
    return platform::NSBundle::mainBundle().localizedStringForKey(key, "", realTable);
}

platform::Value::Array LocaleManager::availableCategoriesLocalization() {
    // Taken before the lock: sharedManager() locks sharedMutex itself, and a std::mutex cannot be
    // locked twice by one thread, so calling it further down would deadlock.
    const auto region = sharedManager()->localeIdentifier();
    std::lock_guard lock(sharedMutex);
    if (categoriesLocalization) return *categoriesLocalization;
    platform::Value::Array list;
    const auto path = platform::NSBundle::mainBundle().pathForResource(kCategoriesResource, "plist");
    platform::Error error;
    const auto content = path ? platform::PropertyList::readFile(*path, &error) : std::nullopt;
    const auto* table = content ? content->dictionary() : nullptr;
    if (!table) {
        DDLogError("localizationCategories.plist not read: {}", path ? error.localizedDescription() : "missing");
    } else if (auto common = table->find(kCommonPackKey); common != table->end() && common->second.string()) {
        list.push_back(common->second);
        // The country's pack is added only behind the common one, so a list that is not empty
        // starts with the common pack. LocalizationCellData takes the first element on that
        // ground.
        if (region) {
            if (auto country = table->find(*region); country != table->end() && country->second.string()) {
                list.push_back(country->second);
            }
        }
    }
    DDLogInfo("Localization loaded for: {}", region.value_or(""));
    categoriesLocalization = list;
    return list;
}

void LocaleManager::updateCategoriesLocalization() {
    platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(availableCategoriesLocalization()),
                                                                previewIC::kLocalizationsKey);
}

}  // namespace kestrin
