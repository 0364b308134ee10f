/*
 * Answers questions about a template record from its stored fields. Availability combines the
 * retired list, the device bits, the search rule and the user default of localisation packs, and
 * the first failed test ends it. Searching goes through the titles: the stored name is decrypted
 * with the vault's keys, localised, then folded and compared. Nothing is cached here but the
 * constant retired list, so a changed record or user default shows at the next call.
 */
#include <algorithm>

#include "items/templates/ITEM+previewIC.h"
#include "items/ItemInterationController.h"
#include "items/TemplateText.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/TextFolding.h"
#include "store/EncFileManagement.h"
#include "store/ITEM.h"
#include "store/TYPE.h"

namespace kestrin::previewIC {

bool isPreview(const ITEM& item) { return item.IS_DEFAULT() == "P"; }

bool isAvailableForUser(const ITEM& item) {
    platform::assertMainQueue();
    const auto& retired = depreactedItemId();
    const auto id = item.ITEM_ID();
    if (id && std::find(retired.begin(), retired.end(), *id) != retired.end()) return false;
    // A record without availability counts as 0 and is not offered. Only the lowest bit matters: 3
    // & 1 is 1 and passes, 2 & 1 is 0 and does not.
    if ((static_cast<int32_t>(item.deviceAvailability().value_or(0)) & kDeviceAvailabilityiOS) == 0) return false;
    if (searchCriteria(item) == 2) return false;
    const auto packs = platform::NSUserDefaults::standardUserDefaults()->objectForKey(kLocalizationsKey);
    const auto* list = packs.array();
    const auto pack = item.CAT_NAME();
    // A default that is missing or not an array, or an item without a category, makes the template
    // unavailable rather than unrestricted.
    if (!list || !pack) return false;
    return std::find(list->begin(), list->end(), platform::Value(*pack)) != list->end();
}

bool isAvailableForUserAllOverTheWorld(const ITEM& item) {
    platform::assertMainQueue();
    const auto rule = item.SEARCH_CRITERIA();
    // An absent rule differs from both texts, so a template without one is available.
    return rule != "NEVER" && rule != "PRIVATE_BROWSER_ONLY";
}

bool isAvailableForTest(const ITEM&) { return true; }

bool isAlawaysAvailableInSearch(const ITEM& item) { return item.SEARCH_CRITERIA() == "ALWAYS"; }

int searchCriteria(const ITEM& item) {
    platform::assertMainQueue();
    const auto rule = item.SEARCH_CRITERIA();
    if (rule == "ALWAYS") return 1;
    if (rule == "NEVER" || rule == "PRIVATE_BROWSER_ONLY") return 2;
    return 0;
}

void setSearchCriteria(ITEM& item, int criteria) {
    platform::assertMainQueue();
    switch (criteria) {
        case 0:
            // The empty text reads back as 0 in searchCriteria.
            item.setSEARCH_CRITERIA(std::string());
            break;
        case 1:
            item.setSEARCH_CRITERIA(std::string("ALWAYS"));
            break;
        case 2:
            // Reading 2 and writing it back is not neutral: "PRIVATE_BROWSER_ONLY" also reads as 2
            // but becomes "NEVER" here.
            item.setSEARCH_CRITERIA(std::string("NEVER"));
            break;
        default:
            break;
    }
}

bool isOfType(const ITEM& item, const std::string& typeName) {
    platform::assertMainQueue();
    auto type = item.TYPE_REL();
    // A type without a name matches no typeName, not even an empty one.
    return type && type->NAME() == typeName;
}

std::optional<std::string> masterType(const ITEM& item) { return item.CONFIG_TYPENAME(); }

void setMasterType(ITEM& item, const std::optional<std::string>& typeName) { item.setCONFIG_TYPENAME(typeName); }

bool contains(const ITEM& item, const std::string& term, const Vault& vault) {
    platform::assertMainQueue();
    // Tested before the title is opened, so an empty term also matches a template whose title
    // cannot be decrypted.
    if (term.empty()) return true;
    const auto text = title(item, vault);
    if (!text) return false;
    // Folded as the item search folds: case, accents and width are ignored.
    using platform::TextFolding;
    const std::string needle = TextFolding::fold(term, TextFolding::kSearch);
    // Without the needle test, a term of accents alone would fold to an empty text, which find
    // reports at position 0 of every title.
    return !needle.empty() && TextFolding::fold(*text, TextFolding::kSearch).find(needle) != std::string::npos;
}

std::optional<std::string> englishTitle(const ITEM& item, const Vault& vault) {
    platform::assertMainQueue();
    return vault.files()->decryptDataWithDeviceRef(item.ENC_ITEM_NAME(), item.ENCRYPT_DEVICE());
}

std::optional<std::string> title(const ITEM& item, const Vault& vault) {
    platform::assertMainQueue();
    auto english = englishTitle(item, vault);
    // The decrypted English title is itself the key of the string table, so a title without a
    // translation is shown in English. A failed decryption stays "none" and is not looked up.
    return english ? std::optional<std::string>(TemplateText::localize(*english)) : std::nullopt;
}

std::shared_ptr<platform::UIImage> icon(const ITEM& item) { return ItemInterationController::storedPreview(item); }

bool regeneratePreview(const std::shared_ptr<ITEM>& item) { return ItemInterationController::regeneratePreview(item); }

const std::vector<std::string>& depreactedItemId() {
    platform::assertMainQueue();
    static const std::vector<std::string> retired = {
        "FABEBB2D-FD4D-48DA-B1A5-CFB2C0711DA2", "76C2367C-2C34-492F-B516-463F248124EB",
        "81BAC812-917C-4DCC-AF02-26304064F76E", "CABB9EC1-F44D-4EBA-9B4F-125CCC8855B1",
        "29CC5472-41D8-4FD6-9EAE-1501E9BE4216"};
    return retired;
}

}  // namespace kestrin::previewIC
