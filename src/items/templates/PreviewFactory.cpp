/*
 * Reads templates from the configuration store and answers lookups by filtering one cached list in
 * memory. The lookups start from previewAvailableForUser(), which fetches on first use; set
 * lookups narrow that list and section lookups narrow the set's part. Filtering keeps the order of
 * its input, so results stay sorted by section descending, then ORDER, unless they are regrouped
 * by section. No method clears the cached list, so a fresh one needs a new factory. The two
 * methods built on templatesOfStore() bypass the cache and fetch on each call.
 */
#include "items/templates/PreviewFactory.h"

#include <algorithm>
#include <set>

#include "crypto/CoreSingletons.h"
#include "items/ItemInterationController.h"
#include "items/templates/ITEM+previewIC.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/Singleton.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ITEM.h"
#include "store/Vault.h"

namespace kestrin {

namespace {

// The vault is looked up inside the lambda, so a factory made after a reset takes the app's vault
// of that moment.
platform::Singleton<PreviewFactory>& shared() {
    static platform::Singleton<PreviewFactory> factory(&CoreSingletons::group(),
                                                       [] { return std::make_shared<PreviewFactory>(Vault::app()); });
    return factory;
}

// Copies the pointers, not the items, and dereferences each one for the test, so the list must
// hold no null.
template <class Keep>
PreviewFactory::Items filtered(const PreviewFactory::Items& items, Keep keep) {
    PreviewFactory::Items out;
    for (const auto& item : items)
        if (keep(*item)) out.push_back(item);
    return out;
}

// The std::set both removes duplicates and sorts. Sections "1-SPECIFIC", none, "0-GENERIC",
// "1-SPECIFIC" give "", "0-GENERIC", "1-SPECIFIC".
std::vector<std::string> distinctSections(const PreviewFactory::Items& items) {
    std::set<std::string> sections;
    for (const auto& item : items) sections.insert(item->PREVIEW_SECTION().value_or(""));
    return {sections.begin(), sections.end()};
}

}  // namespace

std::shared_ptr<PreviewFactory> PreviewFactory::sharedInstance() { return shared().get(); }

void PreviewFactory::resetSharedInstance() { shared().reset(); }

// An unavailable store and a failed fetch both give an empty list, so callers cannot tell them
// from a store without templates.
PreviewFactory::Items PreviewFactory::templatesOfStore() const {
    auto config = vault_->stores()->availableConfigContext();
    if (!config) return {};
    auto items = ContextManagement::itemInContext(
        *config, platform::NSPredicate::predicateWithFormat("IS_DEFAULT == %@", {platform::Value("P")}),
        std::vector<platform::NSSortDescriptor>{});
    return items ? *items : Items{};
}

PreviewFactory::Items PreviewFactory::previewAvailableForUser() {
    platform::assertMainQueue();
    {
        platform::MutexLock lock(mutex_);
        // An empty list counts as not cached: a call made before the store is available does not
        // fix an empty result, and the next call fetches again.
        if (!previewAvailableForUser_.empty()) return previewAvailableForUser_;
    }
    Items list;
    if (auto config = vault_->stores()->availableConfigContext()) {
        // No predicate is passed: all ITEMs are fetched, and the template and availability tests
        // run in memory. With the section descending, "3-APPLE" comes before "0-GENERIC".
        auto all = ContextManagement::itemInContext(
            *config, nullptr,
            std::vector<platform::NSSortDescriptor>{platform::NSSortDescriptor("PREVIEW_SECTION", false),
                                                    platform::NSSortDescriptor("ORDER", true)});
        if (all)
            list = filtered(*all, [](const ITEM& item) {
                return previewIC::isPreview(item) && previewIC::isAvailableForUser(item);
            });
    }
    // The lock is taken again just to store the result; it is not held during the fetch.
    platform::MutexLock lock(mutex_);
    previewAvailableForUser_ = list;
    return list;
}

PreviewFactory::Items PreviewFactory::previewICForSearch(const std::string& term, int option) {
    platform::assertMainQueue();
    switch (option) {
        case 0:
            return filtered(previewAvailableForUser(),
                            [&](const ITEM& item) { return previewIC::contains(item, term); });
        case 1:
            // Negating the test of option 0 keeps the two results disjoint, so
            // previewItemICSearch() can join them without showing a template twice.
            return filtered(previewAvailableForUser(), [&](const ITEM& item) {
                return !previewIC::contains(item, term) && previewIC::isAlawaysAvailableInSearch(item);
            });
        default:
            return {};
    }
}

PreviewFactory::ItemICs PreviewFactory::previewItemICSearch(const std::string& term) {
    platform::assertMainQueue();
    ItemICs controllers = itemICFromItems(previewICForSearch(term, 0));
    ItemICs others = itemICFromItems(previewICForSearch(term, 1));
    controllers.insert(controllers.end(), others.begin(), others.end());
    return controllers;
}

PreviewFactory::Items PreviewFactory::previewICForTemplateSet(const std::shared_ptr<PREVIEW_SET>& set) {
    platform::assertMainQueue();
    // Compares the set objects themselves, not their names.
    return filtered(previewAvailableForUser(), [&](const ITEM& item) { return item.PREVIEW_SET() == set; });
}

std::vector<std::string> PreviewFactory::previewSectionForTemplateSet(const std::shared_ptr<PREVIEW_SET>& set) {
    platform::assertMainQueue();
    return distinctSections(previewICForTemplateSet(set));
}

PreviewFactory::Items PreviewFactory::previewForSection(const std::string& section,
                                                        const std::shared_ptr<PREVIEW_SET>& set) {
    platform::assertMainQueue();
    return filtered(previewICForTemplateSet(set), [&](const ITEM& item) { return item.PREVIEW_SECTION() == section; });
}

// Sections are walked in ascending order, so "0-GENERIC" comes before "3-APPLE" here, the reverse
// of the user's list. Within a section the list's ORDER holds.
PreviewFactory::ItemICs PreviewFactory::previewItemICForTemplateSet(const std::shared_ptr<PREVIEW_SET>& set) {
    platform::assertMainQueue();
    ItemICs controllers;
    for (const auto& section : previewSectionForTemplateSet(set)) {
        auto part = itemICFromItems(previewForSection(section, set));
        controllers.insert(controllers.end(), part.begin(), part.end());
    }
    return controllers;
}

// The section's stored name is itself the key of the translation.
std::string PreviewFactory::localizedNameForSection(const std::string& section) {
    platform::assertMainQueue();
    return platform::NSLocalizedString(section);
}

// A fixed list that does not depend on the store, unlike allPreviewSection(). The static keeps the
// returned reference valid after the call.
const std::vector<std::string>& PreviewFactory::availablePreviewSection() {
    platform::assertMainQueue();
    static const std::vector<std::string> sections = {"0-GENERIC", "1-SPECIFIC", "2-SHOPPING", "3-APPLE", ""};
    return sections;
}

std::vector<std::string> PreviewFactory::allPreviewSection() { return distinctSections(previewAvailableForUser()); }

PreviewFactory::Items PreviewFactory::allPreviewForSection(const std::optional<std::string>& section) {
    platform::assertMainQueue();
    if (!section || section->empty())
        return filtered(previewAvailableForUser(), [](const ITEM& item) {
            const auto own = item.PREVIEW_SECTION();
            return !own || own->empty();
        });
    // The section asked for is not empty here, so a template without a section cannot compare
    // equal.
    return filtered(previewAvailableForUser(), [&](const ITEM& item) { return item.PREVIEW_SECTION() == section; });
}

PreviewFactory::Items PreviewFactory::allPreviewForType(const std::string& typeName) {
    platform::assertMainQueue();
    return filtered(previewAvailableForUser(), [&](const ITEM& item) { return previewIC::isOfType(item, typeName); });
}

// The result follows the list's order, not that of the identifiers; unknown identifiers are
// ignored and repeated ones count once. With the list A, B, C, asking for C, X, A, A gives A, C.
PreviewFactory::ItemICs PreviewFactory::previewWithIDs(const std::vector<std::string>& identifiers) {
    platform::assertMainQueue();
    ItemICs controllers;
    for (const auto& item : previewAvailableForUser()) {
        const auto id = item->ITEM_ID();
        if (id && std::find(identifiers.begin(), identifiers.end(), *id) != identifiers.end())
            controllers.push_back(ItemInterationController::initWithItem(item));
    }
    return controllers;
}

// Starts from the store's templates rather than the user's list, so templates that
// isAvailableForUser() turns down can appear here.
PreviewFactory::Items PreviewFactory::previewAvailableAllOverTheWord() const {
    platform::assertMainQueue();
    return filtered(templatesOfStore(),
                    [](const ITEM& item) { return previewIC::isAvailableForUserAllOverTheWorld(item); });
}

PreviewFactory::Items PreviewFactory::previewAvailableForTest() const { return templatesOfStore(); }

// Gives one controller per item in the same order, so indexes match between the two lists.
PreviewFactory::ItemICs PreviewFactory::itemICFromItems(const Items& items) {
    platform::assertMainQueue();
    ItemICs controllers;
    controllers.reserve(items.size());
    for (const auto& item : items)
        controllers.push_back(ItemInterationController::ItemInterationControllerWithItem(item));
    return controllers;
}

void PreviewFactory::printITEMarray(const Items& items) {
    platform::assertMainQueue();
    for (const auto& controller : itemICFromItems(items))
        DDLogInfo("{} - {}", controller->title().value_or("(null)"),
                  controller->item()->SEARCH_CRITERIA().value_or("(null)"));
}

}  // namespace kestrin
