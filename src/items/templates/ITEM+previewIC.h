#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/Vault.h"

namespace platform {
class UIImage;
}

namespace kestrin {
class ITEM;
}

// Template operations on an ITEM of the configuration store: whether it is a
// template and is offered to the user, its search rule, titles and the
// matching of a search term. The titles are opened with the keys of the
// vault given (the app's when none is). Main thread, like the record.
namespace kestrin::previewIC {

// The user default that lists the localisation packs of the device.
inline constexpr const char* kLocalizationsKey = "Localizations";
// The device bit of this system in deviceAvailability.
inline constexpr int kDeviceAvailabilityiOS = 1;

// IS_DEFAULT is "P".
bool isPreview(const ITEM& item);
// Not retired, offered on this system (bit 1), searchable (not "NEVER" nor
// "PRIVATE_BROWSER_ONLY") and in one of the device's localisation packs
// (user default "Localizations"; none without it).
bool isAvailableForUser(const ITEM& item);
// Only the search rule decides.
bool isAvailableForUserAllOverTheWorld(const ITEM& item);
bool isAvailableForTest(const ITEM& item);
// SEARCH_CRITERIA is "ALWAYS".
bool isAlawaysAvailableInSearch(const ITEM& item);
// 1 "ALWAYS"; 2 "NEVER" or "PRIVATE_BROWSER_ONLY"; 0 otherwise.
int searchCriteria(const ITEM& item);
// 0 "", 1 "ALWAYS", 2 "NEVER"; any other number leaves the rule unchanged.
void setSearchCriteria(ITEM& item, int criteria);
bool isOfType(const ITEM& item, const std::string& typeName);
std::optional<std::string> masterType(const ITEM& item);
void setMasterType(ITEM& item, const std::optional<std::string>& typeName);
// YES for an empty term; otherwise whether the localised title holds the
// term once both are folded as the item search folds them
// (platform::TextFolding::kSearch: case, diacritics and width ignored). A
// term that folds to nothing (marks alone) is found nowhere.
bool contains(const ITEM& item, const std::string& term, const Vault& vault = *Vault::app());
// The English title, decrypted with the key the record names.
std::optional<std::string> englishTitle(const ITEM& item, const Vault& vault = *Vault::app());
// The English title localised.
std::optional<std::string> title(const ITEM& item, const Vault& vault = *Vault::app());
// ItemInterationController::storedPreview.
std::shared_ptr<platform::UIImage> icon(const ITEM& item);
// ItemInterationController::regeneratePreview.
bool regeneratePreview(const std::shared_ptr<ITEM>& item);
// The identifiers of the retired templates, never offered.
const std::vector<std::string>& depreactedItemId();

}  // namespace kestrin::previewIC
