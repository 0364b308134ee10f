#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "platform/foundation/Value.h"

namespace kestrin {

// Which string table and which template packs fit the device's country.
// A template text of a table is looked up in the table's country version
// ("Localizable-FR") when the app's resources carry one, else in the table
// itself; the choice is made once per table and kept. At every launch the
// enabled packs ("Localizations") become the common pack and the device
// country's pack, as "localizationCategories.plist" names them. The country
// is read once, when the shared manager is made: only a two-letter region
// code counts, so a table name never leaves the resources folder.
class LocaleManager {
public:
    static constexpr const char* kCategoriesResource = "localizationCategories";
    static constexpr const char* kCommonPackKey = "ALL";

    // The one manager, made on first use (thread-safe).
    static std::shared_ptr<LocaleManager> sharedManager();
    // Forgets the manager and the pack list, so that the next call reads the
    // locale and the resource again (tests).
    static void resetSharedManager();

    // The text of the key in the table chosen for `table`; the key itself
    // when that table has no entry.
    static std::string localizeString(const std::string& key, const std::string& table);
    // The packs of the common entry and the country's entry of the resource,
    // read once per process: empty without a common entry, the common one
    // alone without a country entry.
    static platform::Value::Array availableCategoriesLocalization();
    // Stores availableCategoriesLocalization under "Localizations".
    static void updateCategoriesLocalization();

    // The table to use for a table name: its country version when the
    // resources hold it, else the name.
    std::string getRealTable(const std::string& table);
    // The device's two-letter region code, upper case; nothing when the
    // locale names none.
    const std::optional<std::string>& localeIdentifier() const { return localeIdentifier_; }

    LocaleManager();
    LocaleManager(const LocaleManager&) = delete;
    LocaleManager& operator=(const LocaleManager&) = delete;

    // The two-letter region code of a locale identifier ("fr_FR" -> "FR",
    // "en-US" -> "US"); nothing when it has none.
    static std::optional<std::string> regionCodeOf(const std::string& localeIdentifier);

private:
    std::optional<std::string> localeIdentifier_;
    platform::Mutex mutex_;
    std::map<std::string, std::string> availableTables_ KESTRIN_GUARDED_BY(mutex_);
};

}  // namespace kestrin
