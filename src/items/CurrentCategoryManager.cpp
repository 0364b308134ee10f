/*
 * Holds the category and section now open, and remembers them in the user defaults so that they
 * can be opened again later. The setters change the held object and write its identifier; the
 * restore and lookup methods read the same keys back and search the visible sections for a match.
 * The decoy state has its own set of keys and its own main section, so the two states do not
 * overwrite each other's memory. The accessors and setters must be called on the main queue.
 */
#include "items/CurrentCategoryManager.h"

#include <mutex>

#include "crypto/CoreSingletons.h"
#include "items/CategoryInteractionController.h"
#include "items/CategoryPasswordBridge.h"
#include "items/SectionCategoryInteractionController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Singleton.h"
#include "platform/log/DDLog.h"
#include "store/AuthenticationManagement.h"
#include "store/ContextManagement.h"
#include "store/Vault.h"

namespace kestrin {

namespace {
platform::Singleton<CurrentCategoryManager>& shared() {
    static platform::Singleton<CurrentCategoryManager> manager(&CoreSingletons::group(), [] {
        // The process's composition: the app's vault and its login state.
        auto vault = Vault::app();
        // The login state comes from the same vault that the manager works on, so the two belong
        // together.
        auto made = std::make_shared<CurrentCategoryManager>(vault, vault->authentication());
        // The category password slot works on the category made current here.
        CategoryPasswordBridge::install(made);
        return made;
    });
    return manager;
}

// The refresher is kept for the whole process and not in the manager, so it stays set when the
// shared instance is reset.
CurrentCategoryManager::CategoryStatusRefresher& statusRefresher() {
    static CurrentCategoryManager::CategoryStatusRefresher refresher;
    return refresher;
}

std::shared_ptr<platform::NSUserDefaults> defaults() { return platform::NSUserDefaults::standardUserDefaults(); }

}  // namespace

// Both arguments are kept and used without a null test, so neither may be null.
CurrentCategoryManager::CurrentCategoryManager(std::shared_ptr<Vault> vault,
                                               std::shared_ptr<AuthenticationManagement> authentication)
    : vault_(std::move(vault)), authentication_(std::move(authentication)) {}

// Asked anew on each call and never cached, so the keys and sections used follow a change of state
// at once.
bool CurrentCategoryManager::isDecoy() const { return vault_->stores()->fakeSafeState(); }

// The order counts: the searches below walk this list, so a fallback to the first category looks
// in the local or decoy section before the search views. Only one of the local and decoy sections
// is listed.
std::vector<std::shared_ptr<SectionCategoryInteractionController>> CurrentCategoryManager::visibleSections() const {
    using Section = SectionCategoryInteractionController;
    return {Section::SectionCategoryInteractionControllerWithSectionKey(
                isDecoy() ? Section::kFakeSectionKey : Section::kLocalSectionKey, vault_),
            Section::SectionCategoryInteractionControllerWithSectionKey(Section::kSearchViewsSectionKey, vault_)};
}

std::shared_ptr<CurrentCategoryManager> CurrentCategoryManager::sharedInstance() { return shared().get(); }

void CurrentCategoryManager::resetSharedInstance() { shared().reset(); }

// The reference is to the member itself and shows the new category after a change. A caller that
// needs the former one across a change must copy the pointer.
const std::shared_ptr<CategoryInteractionController>& CurrentCategoryManager::category() const {
    platform::assertMainQueue();
    return currentCategoryIC_;
}

const std::shared_ptr<SectionCategoryInteractionController>& CurrentCategoryManager::section() const {
    platform::assertMainQueue();
    return currentSectionIC_;
}

// Each remembered value goes through this key, which is unchanged in the normal state and has
// kFakeSuffix appended in the decoy state.
std::string CurrentCategoryManager::vaultKey(const char* key) const {
    return isDecoy() ? std::string(key) + kFakeSuffix : std::string(key);
}

// Null clears the category held but leaves the defaults as they are and posts no notification, so
// the last category can still be restored. The observers of the key are told before the change and
// again once everything else is done.
void CurrentCategoryManager::setCurrentCategoryIC(const std::shared_ptr<CategoryInteractionController>& categoryIC) {
    platform::assertMainQueue();
    willChangeValueForKey("currentCategoryIC");
    currentCategoryIC_ = categoryIC;
    if (categoryIC) {
        auto store = defaults();
        // A category without an identifier removes the remembered one; otherwise the next restore
        // would look for the category opened before it.
        if (auto identifier = categoryIC->catID())
            store->setObject(platform::Value(*identifier), vaultKey(kCategoryIdLastOpen));
        else
            store->removeObjectForKey(vaultKey(kCategoryIdLastOpen));
        // A category without a background leaves the last remembered background in place.
        if (auto background = categoryIC->backgroundForiPad())
            store->setObject(platform::Value(*background), vaultKey(kBackgroundImageLastOpen));
        store->synchronize();
        // Posted after the member and the defaults are set, so that observers who read either find
        // the new category.
        platform::NSNotificationCenter::defaultCenter().postNotificationName(kChangedCurrentCategory);
    }
    // The refresher also runs for null, with nullopt as identifier. It is called through a copy,
    // so replacing it during its own call does not destroy the function being run.
    if (const auto refresher = statusRefresher()) refresher(categoryIC ? categoryIC->catID() : std::nullopt);
    didChangeValueForKey("currentCategoryIC");
}

// An empty function switches the refresh off, as the setter above tests it before calling.
void CurrentCategoryManager::setCategoryStatusRefresher(CategoryStatusRefresher refresher) {
    platform::assertMainQueue();
    statusRefresher() = std::move(refresher);
}

// As with the category, null clears the section held and leaves the remembered key alone.
void CurrentCategoryManager::setSectionIC(const std::shared_ptr<SectionCategoryInteractionController>& sectionIC) {
    platform::assertMainQueue();
    willChangeValueForKey("currentSectionIC");
    currentSectionIC_ = sectionIC;
    if (sectionIC) {
        defaults()->setObject(platform::Value(sectionIC->sectionKey()), vaultKey(kCatSectionLastOpen));
        defaults()->synchronize();
    }
    didChangeValueForKey("currentSectionIC");
}

// Null arguments are replaced by placeholders, which the setters treat like any category or
// section, so remembered values can be overwritten here where a plain null would keep them. The
// category is set first: whoever is told of its change still finds the former section.
void CurrentCategoryManager::setCategoryICInSectionIC(
    const std::shared_ptr<CategoryInteractionController>& categoryIC,
    const std::shared_ptr<SectionCategoryInteractionController>& sectionIC) {
    platform::assertMainQueue();
    using CIC = CategoryInteractionController;
    using Section = SectionCategoryInteractionController;
    setCurrentCategoryIC(categoryIC ? categoryIC
                                    : CIC::CategoryInteractionControllerSmartView(CIC::kNoCatSelected, vault_));
    setSectionIC(sectionIC ? sectionIC
                           : Section::SectionCategoryInteractionControllerWithSectionKey(Section::kNotFoundSectionKey,
                                                                                         vault_));
}

// Remembers a background without making the category current, so no observer is told. A category
// without one leaves the stored name unchanged.
void CurrentCategoryManager::saveBackgroundForCatIC(
    const std::shared_ptr<CategoryInteractionController>& categoryIC) const {
    platform::assertMainQueue();
    if (!categoryIC) return;
    if (auto background = categoryIC->backgroundForiPad())
        defaults()->setObject(platform::Value(*background), vaultKey(kBackgroundImageLastOpen));
    defaults()->synchronize();
}

std::string CurrentCategoryManager::backgroundImageName() const {
    platform::assertMainQueue();
    return defaults()->stringForKey(vaultKey(kBackgroundImageLastOpen)).value_or(kDefaultBackground);
}

std::optional<std::string> CurrentCategoryManager::getLastCategoryIDOpen() const {
    platform::assertMainQueue();
    return defaults()->stringForKey(vaultKey(kCategoryIdLastOpen));
}

std::optional<std::string> CurrentCategoryManager::getLasSectionOpen() const {
    platform::assertMainQueue();
    return defaults()->stringForKey(vaultKey(kCatSectionLastOpen));
}

// The same choice as the first entry of visibleSections, so a first start opens the section that
// the searches try first.
std::string CurrentCategoryManager::defaultCatSection() const {
    platform::assertMainQueue();
    return isDecoy() ? SectionCategoryInteractionController::kFakeSectionKey
                     : SectionCategoryInteractionController::kLocalSectionKey;
}

std::string CurrentCategoryManager::lastSectionOpenKey() const {
    platform::assertMainQueue();
    return getLasSectionOpen().value_or(defaultCatSection());
}

std::shared_ptr<CategoryInteractionController> CurrentCategoryManager::getLastCurrentCategoryIC() const {
    platform::assertMainQueue();
    std::string identifier = getLastCategoryIDOpen().value_or("");
    // On a Pad, a remembered "ALLCAT" is searched for as "ALLCARDS". Only the local text changes,
    // not the stored value.
    if (platform::DeviceProfile::current().idiom == platform::DeviceProfile::Idiom::Pad && identifier == "ALLCAT")
        identifier = "ALLCARDS";
    if (!authentication_->isLoggued()) return nullptr;
    std::shared_ptr<CategoryInteractionController> first;
    for (const auto& section : visibleSections()) {
        auto categories = section->categorieICs();
        // A section whose categories cannot be read is passed over, and the search goes on with
        // the next.
        if (!categories) continue;
        for (const auto& category : *categories) {
            // The first category met is the fallback when no identifier matches, so null after
            // login means that no visible section gave a category. A category without an
            // identifier never matches.
            if (!first) first = category;
            if (category->catID() == identifier) return category;
        }
    }
    return first;
}

// Smart views are skipped wherever they stand, so the result is a category with a record behind it
// in the sections' order, or null when there is none or nobody is logged in.
std::shared_ptr<CategoryInteractionController> CurrentCategoryManager::firstCategoryIC() const {
    platform::assertMainQueue();
    if (!authentication_->isLoggued()) return nullptr;
    for (const auto& section : visibleSections()) {
        auto categories = section->categorieICs();
        if (!categories) continue;
        for (const auto& category : *categories)
            if (!category->isSmartView()) return category;
    }
    return nullptr;
}

std::shared_ptr<CategoryInteractionController> CurrentCategoryManager::categoryInSectionWithIdWithDefaultCategory(
    const SectionCategoryInteractionController& section, const std::string& identifier, bool withDefault) {
    platform::assertMainQueue();
    auto categories = section.categorieICs();
    // This test also ensures that the front() used as default below has an element to return.
    if (!categories || categories->empty()) return nullptr;
    for (const auto& category : *categories)
        if (category->catID() == identifier) return category;
    return withDefault ? categories->front() : nullptr;
}

// Tries the remembered section, then the visible sections in order, then the placeholders. Since a
// default is allowed, the first section with any category decides: if the remembered section holds
// A and B but the identifier is C, A is opened and C is not looked for elsewhere.
void CurrentCategoryManager::restoreLastCurrentState() {
    platform::assertMainQueue();
    using Section = SectionCategoryInteractionController;
    const std::string identifier = getLastCategoryIDOpen().value_or("");
    if (auto section = Section::SectionCategoryInteractionControllerWithSectionKey(lastSectionOpenKey(), vault_))
        if (auto category = categoryInSectionWithIdWithDefaultCategory(*section, identifier, true)) {
            setCategoryICInSectionIC(category, section);
            return;
        }
    for (const auto& section : visibleSections())
        if (auto category = categoryInSectionWithIdWithDefaultCategory(*section, identifier, true)) {
            setCategoryICInSectionIC(category, section);
            return;
        }
    setCategoryICInSectionIC(nullptr, nullptr);
}

// Passing null straight to the setters, not through setCategoryICInSectionIC, drops the objects
// held but keeps the defaults, so restoreLastCurrentState can still find the last state.
void CurrentCategoryManager::resetCache() {
    platform::assertMainQueue();
    DDLogInfo("reset CuurentCat");
    setCurrentCategoryIC(nullptr);
    setSectionIC(nullptr);
}

}  // namespace kestrin
