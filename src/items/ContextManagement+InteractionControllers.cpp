/*
 * Runs the store registry's queries and turns the records found into interaction controllers, and
 * narrows the items outside double protection down to the logins of one web site. List queries
 * pass through the wrap helpers, which keep the order and carry a failed fetch on as nullopt. The
 * login search is a chain: all unprotected items, then those of the site, then those with the user
 * name. No state is kept here between calls.
 */
#include "items/ContextManagement+InteractionControllers.h"

#include "common/NSString+extensionUtil.h"
#include "items/CategoryInteractionController.h"
#include "items/FieldInteractionController.h"
#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "store/CATEGORY.h"
#include "store/ContextObject.h"
#include "store/ITEM.h"

namespace kestrin::InteractionControllers {

namespace {

// A record for which no controller can be made is left out, so the result can be shorter than the
// input: five records with one refused give four controllers. Positions in the two lists need not
// correspond.
CategoryICs wrap(const std::vector<std::shared_ptr<CATEGORY>>& categories, const std::shared_ptr<Vault>& vault) {
    CategoryICs out;
    out.reserve(categories.size());
    for (const auto& category : categories)
        if (auto categoryIC = CategoryInteractionController::CategoryInteractionControllerWithCat(category, vault))
            out.push_back(std::move(categoryIC));
    return out;
}

// Keeps a failed fetch (nullopt) apart from a fetch that found nothing (an empty list), so callers
// can still tell them apart.
std::optional<CategoryICs> wrapFound(const std::optional<std::vector<std::shared_ptr<CATEGORY>>>& found,
                                     const std::shared_ptr<Vault>& vault) {
    if (!found) return std::nullopt;
    return wrap(*found, vault);
}

ItemICs wrap(const std::vector<std::shared_ptr<ITEM>>& items) {
    ItemICs out;
    if (items.empty()) return out;
    out.reserve(items.size());
    // One factory for the whole list: its controllers share the app's services.
    const ItemICFactory factory;
    // As with categories, an item that yields no controller is skipped and the order of the others
    // is kept.
    for (const auto& item : items)
        if (auto itemIC = factory.ItemInterationControllerWithItem(item)) out.push_back(std::move(itemIC));
    return out;
}

// The return type follows from the one-argument wrap, so a vector of ITEM gives an optional
// ItemICs. Categories need the overload above, because their controllers also take a vault.
template <class Records>
auto wrapFound(const std::optional<Records>& found) -> std::optional<decltype(wrap(*found))> {
    if (!found) return std::nullopt;
    return wrap(*found);
}

// The root domain a site is matched by; none for a text without one.
std::optional<std::string> siteOf(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    auto root = extensionUtil::getRootDomainFromURLString(*text);
    // A missing text, an empty text and a text without a root domain all end as nullopt, so a
    // value returned from here is never empty.
    if (!root || root->empty()) return std::nullopt;
    return root;
}

}  // namespace

// The query needs only the context; the vault serves just to build the controllers.
std::optional<CategoryICs> categoryICsInManagedContext(const std::shared_ptr<Vault>& vault,
                                                       const std::shared_ptr<platform::NSManagedObjectContext>& context,
                                                       const ContextManagement::Predicate& predicate) {
    return wrapFound(ContextManagement::categoryInManagedContext(context, predicate), vault);
}

// The registry queried is the vault's own, so the vault must not be null.
std::optional<CategoryICs> categoryICsInContextFile(const std::shared_ptr<Vault>& vault, const ContextObject& store,
                                                    const ContextManagement::Predicate& predicate) {
    return wrapFound(vault->stores()->categoryInContextFile(store, predicate), vault);
}

std::optional<ItemICs> itemICsInContext(const ContextManagement& registry, const ContextObject& store,
                                        const ContextManagement::Predicate& predicate,
                                        const std::optional<platform::NSSortDescriptor>& sortOrder) {
    return wrapFound(registry.itemInContext(store, predicate, sortOrder));
}

std::optional<ItemICs> itemICsInManagedObject(const ContextManagement& registry,
                                              const std::shared_ptr<platform::NSManagedObjectContext>& context,
                                              const ContextManagement::Predicate& predicate,
                                              const std::vector<platform::NSSortDescriptor>& sortDescriptors) {
    return wrapFound(registry.itemInManagedObject(context, predicate, sortDescriptors));
}

std::shared_ptr<ItemInterationController> itemICinContext(const ContextManagement& registry, const ContextObject& store,
                                                          const std::string& itemID) {
    return ItemICFactory().ItemInterationControllerWithItem(registry.itemInContextWithItemID(store, itemID));
}

std::shared_ptr<ItemInterationController> itemICWithItemID(const ContextManagement& registry,
                                                           const std::string& itemID) {
    return ItemICFactory().ItemInterationControllerWithItem(registry.itemWithItemID(itemID));
}

// The same vault supplies the registry searched and becomes the one the controller works in.
std::shared_ptr<CategoryInteractionController> catICWithID(const std::shared_ptr<Vault>& vault,
                                                           const std::string& categoryID) {
    return CategoryInteractionController::CategoryInteractionControllerWithCat(vault->stores()->catWithID(categoryID),
                                                                               vault);
}

// The registry's answer is wrapped directly, with no optional around it, so a caller cannot tell a
// failure from an empty result.
ItemICs getAllNonProtectedItems(const ContextManagement& registry) { return wrap(registry.getAllNonProtectedItems()); }

ItemICs findMatchingWebTemplateItemsForDomain(const ContextManagement& registry, const std::string& domain) {
    // The site is compared whole, by its registrable domain: a text merely
    // contained in a login ("example.co" in "example.co.uk", or a look-alike
    // host ending in another domain) must never offer that login.
    const auto site = siteOf(domain);
    // This return also guards the comparison below: a domain without a site would otherwise equal
    // every login whose address has none, since two empty optionals compare equal.
    if (!site) return {};
    ItemICs out;
    // The list belongs to this loop alone, so matches can be moved out of it. The card type is
    // tested first, which spares working out a root domain for items that are not web logins. A
    // login without a usable address gives nullopt and cannot equal the site.
    for (auto& itemIC : getAllNonProtectedItems(registry))
        if (itemIC->isBasedUponAWebTemplate() && siteOf(itemIC->mainURL()) == site) out.push_back(std::move(itemIC));
    return out;
}

ItemICs findMatchingWebTemplateItemsForDomainAndUserName(const ContextManagement& registry, const std::string& domain,
                                                         const std::string& userName) {
    ItemICs out;
    for (auto& itemIC : findMatchingWebTemplateItemsForDomain(registry, domain)) {
        // A login without a field of this name is skipped. The value is compared as it stands,
        // with no trimming or case folding, so "Anna" does not match "anna".
        auto field = itemIC->getFieldInteractionControllerForFieldName("Username");
        if (field && field->value() == userName) out.push_back(std::move(itemIC));
    }
    return out;
}

}  // namespace kestrin::InteractionControllers
