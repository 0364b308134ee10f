/*
 * Builds the rows of the country pack list and writes each tick back to the stored list of enabled
 * pack identifiers. Reading runs from the configuration store's categories to plain Pack values,
 * then through rowsForPacks, which filters, names, ticks and sorts them. Writing reloads the
 * stored array, edits it and stores it whole. The user default is the shared state: a row's
 * checked flag is a copy taken when the row was built, and it does not follow later changes made
 * elsewhere.
 */
#include "settings/LocalizationCellData.h"

#include <algorithm>

#include "items/CategoryInteractionController.h"
#include "items/ContextManagement+InteractionControllers.h"
#include "items/templates/ITEM+previewIC.h"
#include "media/iOSMacImage.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/UnicodeLibrary.h"
#include "platform/log/DDLog.h"
#include "settings/LocaleManager.h"
#include "settings/SettingsKeys.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/EncFileManagement.h"
#include "store/Vault.h"

namespace kestrin {

namespace {

platform::Value::Array storedLocalizations() {
    const auto stored = platform::NSUserDefaults::standardUserDefaults()->objectForKey(previewIC::kLocalizationsKey);
    // An absent value and one that is not an array both read as no enabled packs.
    if (const auto* list = stored.array()) return *list;
    return {};
}

void storeLocalizations(const platform::Value::Array& list) {
    const auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->setObject(platform::Value(list), previewIC::kLocalizationsKey);
    defaults->synchronize();
    // Called last, when the new list is already set and flushed in the defaults.
    EncFileManagement::persistAppPreferences();
}

std::string lowercase(std::string text) {
    // The character is taken as unsigned because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes outside ASCII.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::string LocalizationCellData::displayNameForRegion(const std::string& regionCode) {
    const platform::UnicodeLibrary* icu = platform::UnicodeLibrary::shared();
    if (!icu) return regionCode;
    // A locale of that region and no language.
    const std::string region = "_" + regionCode;
    const std::string current = platform::NSLocale::currentLocaleIdentifier();
    const std::string text = platform::unicodeTextOf([&](UChar* units, int32_t capacity, UErrorCode* status) {
                                 return icu->uloc_getDisplayCountry(region.c_str(), current.c_str(), units, capacity,
                                                                    status);
                             }).value_or("");
    // A failed lookup and an empty name both arrive here as empty text, and the row then shows the
    // code.
    return text.empty() ? regionCode : text;
}

std::shared_ptr<LocalizationCellData> LocalizationCellData::dataWithCountryName(const std::string& countryName,
                                                                                const std::string& countryIcon,
                                                                                bool checked,
                                                                                const std::string& countryId,
                                                                                uint64_t itemNb) {
    auto data = std::make_shared<LocalizationCellData>();
    data->countryName = countryName;
    data->countryIcon = iOSMacImage::imageNamed(countryIcon);
    data->countryId = countryId;
    data->itemNb = itemNb;
    // Only the flag: the stored list already says whether it is enabled.
    data->checked = checked;
    return data;
}

std::vector<std::shared_ptr<LocalizationCellData>> LocalizationCellData::allLocalizationCellDatas() {
    std::vector<Pack> packs;
    const auto registry = ContextManagement::sharedInstance();
    const auto store = registry->availableConfigContext();
    const auto categories =
        store ? InteractionControllers::categoryICsInContextFile(Vault::app(), *store, nullptr) : std::nullopt;
    // Without a store or its categories packs stays empty, and the caller gets an empty list.
    if (categories) {
        for (const auto& category : *categories) {
            const auto name = category->coreDataCategory() ? category->coreDataCategory()->NAME() : std::nullopt;
            const auto id = category->catID();
            // Both parts are required: the name yields the title and the flag, and the identifier
            // is what a tick stores.
            if (name && id) packs.push_back({*name, *id, category->itemCount()});
        }
    }
    const auto common = LocaleManager::availableCategoriesLocalization();
    // The front element is the common pack whenever the list has one. Without it, rowsForPacks can
    // still recognise that pack by its name "ALL".
    const auto* commonId = common.empty() ? nullptr : common.front().string();
    return rowsForPacks(packs, commonId ? *commonId : std::string());
}

std::vector<std::shared_ptr<LocalizationCellData>> LocalizationCellData::rowsForPacks(const std::vector<Pack>& packs,
                                                                                      const std::string& commonId) {
    std::vector<std::shared_ptr<LocalizationCellData>> rows;
    // Read once for all rows, so their ticks reflect the same state of the list.
    const auto enabled = storedLocalizations();
    for (const auto& pack : packs) {
        // The common pack is always enabled: it is not offered.
        if (pack.name == LocaleManager::kCommonPackKey || pack.id == commonId || pack.itemCount < 1) continue;
        const bool checked = std::find(enabled.begin(), enabled.end(), platform::Value(pack.id)) != enabled.end();
        // A pack named "FR" gets the icon "flag_fr.png" and the locale's name for France. The
        // count is at least 1 here, so the cast to unsigned cannot wrap.
        rows.push_back(dataWithCountryName(displayNameForRegion(pack.name), "flag_" + lowercase(pack.name) + ".png",
                                           checked, pack.id, static_cast<uint64_t>(pack.itemCount)));
    }
    // Names are compared byte by byte, and packs with equal names keep the order in which they
    // came.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a->countryName < b->countryName; });
    return rows;
}

// Adds only the log entry; the flag and the stored list change in setCountryChecked.
void LocalizationCellData::setChecked(bool value) {
    DDLogInfo("Country {} {}", countryId, value ? "selected" : "deselected");
    setCountryChecked(value);
}

void LocalizationCellData::setCountryChecked(bool value) {
    // The flag and the stored list change together here. Assigning checked directly, as
    // dataWithCountryName does, leaves the list alone, so building rows writes nothing.
    checked = value;
    if (value) {
        addLocalization();
    } else {
        removeLocalization();
    }
}

void LocalizationCellData::addLocalization() {
    // The list is read afresh instead of being kept in the row, so changes made through other rows
    // are preserved when it is stored whole.
    auto list = storedLocalizations();
    list.emplace_back(countryId);
    storeLocalizations(list);
}

void LocalizationCellData::removeLocalization() {
    auto list = storedLocalizations();
    // Adding does not look for an existing entry, so an identifier can be in the list twice.
    // Erasing by value drops every copy, and one untick is enough.
    std::erase(list, platform::Value(countryId));
    storeLocalizations(list);
}

std::string LocalizationCellData::templatesCount() const {
    // The plural starts at 2, so 0 gives "0 template" and 1 gives "1 template".
    return std::to_string(itemNb) + (itemNb > 1 ? " templates" : " template");
}

}  // namespace kestrin
