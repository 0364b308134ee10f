#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coredata/NSSortDescriptor.h"
#include "store/ContextManagement.h"
#include "store/Vault.h"

namespace platform {
class NSManagedObjectContext;
}

namespace kestrin {
class CategoryInteractionController;
class ItemInterationController;
}  // namespace kestrin

// The queries of the store registry answered as interaction controllers
// rather than records, and the matching of saved web logins to a web site.
// Each answers the records of the query of the same name in ContextManagement,
// wrapped one by one in the same order. Predicates carry their values as
// arguments; nothing here formats a caller's text into a predicate. Main
// thread, like the contexts queried.
namespace kestrin::InteractionControllers {

using CategoryICs = std::vector<std::shared_ptr<CategoryInteractionController>>;
using ItemICs = std::vector<std::shared_ptr<ItemInterationController>>;

// ---- One store: nullopt when the fetch fails, empty for a null context ----
// The category controllers work in the vault given, whose registry is queried.
std::optional<CategoryICs> categoryICsInManagedContext(const std::shared_ptr<Vault>& vault,
                                                       const std::shared_ptr<platform::NSManagedObjectContext>& context,
                                                       const ContextManagement::Predicate& predicate);
std::optional<CategoryICs> categoryICsInContextFile(const std::shared_ptr<Vault>& vault, const ContextObject& store,
                                                    const ContextManagement::Predicate& predicate);
std::optional<ItemICs> itemICsInContext(const ContextManagement& registry, const ContextObject& store,
                                        const ContextManagement::Predicate& predicate,
                                        const std::optional<platform::NSSortDescriptor>& sortOrder);
std::optional<ItemICs> itemICsInManagedObject(const ContextManagement& registry,
                                              const std::shared_ptr<platform::NSManagedObjectContext>& context,
                                              const ContextManagement::Predicate& predicate,
                                              const std::vector<platform::NSSortDescriptor>& sortDescriptors);
// The controller of the item of that identifier when exactly one item of the
// store has it; null when none or several do.
std::shared_ptr<ItemInterationController> itemICinContext(const ContextManagement& registry, const ContextObject& store,
                                                          const std::string& itemID);

// ---- Across the stores the user sees ----
// The first store's item of that identifier (unique in its store), or null.
std::shared_ptr<ItemInterationController> itemICWithItemID(const ContextManagement& registry,
                                                           const std::string& itemID);
std::shared_ptr<CategoryInteractionController> catICWithID(const std::shared_ptr<Vault>& vault,
                                                           const std::string& categoryID);
// The items of the categories outside double protection (smart views left
// out), category after category.
ItemICs getAllNonProtectedItems(const ContextManagement& registry);

// ---- Web logins of a site ----
// The web logins (items of the web-login card) outside double protection
// whose address lies in the same registrable domain as `domain`: the page
// "https://mail.example.co.uk/x" and a login saved for "example.co.uk" match,
// "example.com" and "example.co.uk.other.net" do not. A domain or an address
// given with or without scheme, path or letter case. Empty, without walking
// a store, for an empty domain and for one that has no registrable domain.
ItemICs findMatchingWebTemplateItemsForDomain(const ContextManagement& registry, const std::string& domain);
// Of those, the logins whose "Username" value is exactly `userName`.
ItemICs findMatchingWebTemplateItemsForDomainAndUserName(const ContextManagement& registry, const std::string& domain,
                                                         const std::string& userName);

}  // namespace kestrin::InteractionControllers
