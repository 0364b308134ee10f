/*
 * Keeps item records beside their controllers and makes a controller the first time it is asked
 * for. The records, the controllers made so far and the services sit in one Shared block, which a
 * pick holds in common with the list it came from, so a controller made through one is reused by
 * the other. Even const methods fill that block and take no lock, so lists with a common block
 * must not be read from several threads at once.
 */
#include "items/ItemICList.h"

#include <algorithm>

#include "items/ItemInterationController.h"
#include "items/ItemServices.h"
#include "store/ContextManagement.h"
#include "store/ITEM.h"

namespace kestrin {

// A null controller gives a null record instead of being dropped, so both vectors keep the same
// length and positions. The services stay unset until services() finds them.
ItemICList::ItemICList(std::vector<Controller> controllers) : shared_(std::make_shared<Shared>()) {
    shared_->items.reserve(controllers.size());
    for (const auto& controller : controllers) shared_->items.push_back(controller ? controller->item() : nullptr);
    shared_->made = std::move(controllers);
}

ItemICList ItemICList::withItems(std::vector<std::shared_ptr<ITEM>> items,
                                 std::shared_ptr<const ItemServices> services) {
    // Dropping nulls shifts the positions: A, null, B becomes A, B, and B is then at 1. No
    // controllers are made yet.
    items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
    ItemICList list;
    list.shared_ = std::make_shared<Shared>();
    list.shared_->items = std::move(items);
    list.shared_->services = std::move(services);
    return list;
}

ItemICList ItemICList::withItemsAndMade(std::vector<std::shared_ptr<ITEM>> items, std::vector<Controller> made,
                                        std::shared_ptr<const ItemServices> services) {
    // Forces one controller slot per record: missing ones become null and surplus ones are cut
    // off.
    made.resize(items.size());
    size_t kept = 0;
    for (size_t place = 0; place < items.size(); ++place) {
        // A pair is dropped only when both halves are null. Records {A, null, null} with
        // controllers {null, c, null} become {A, null} and {null, c}.
        if (!items[place] && !made[place]) continue;
        // Until the first gap, kept equals place and the element is moved onto itself, which a
        // shared_ptr survives unchanged.
        items[kept] = std::move(items[place]);
        made[kept] = std::move(made[place]);
        ++kept;
    }
    items.resize(kept);
    made.resize(kept);
    ItemICList list;
    list.shared_ = std::make_shared<Shared>();
    list.shared_->items = std::move(items);
    list.shared_->services = std::move(services);
    // An empty made vector stands for "no controller yet"; operator[] and controllers() size it on
    // first use.
    if (std::any_of(made.begin(), made.end(), [](const Controller& controller) { return controller != nullptr; }))
        list.shared_->made = std::move(made);
    return list;
}

const std::shared_ptr<const ItemServices>& ItemICList::services() const {
    static const std::shared_ptr<const ItemServices> none;
    if (!shared_) return none;
    // The answer is stored in the shared block, so the search runs once. Services given at
    // creation come first, then those of the first non-null controller, then the app's.
    if (!shared_->services) {
        for (const auto& controller : shared_->made)
            if (controller) {
                shared_->services = controller->sharedServices();
                break;
            }
        if (!shared_->services) shared_->services = ItemServices::app();
    }
    return shared_->services;
}

const ItemICList::Controller& ItemICList::operator[](size_t place) const {
    // The vector is resized only while empty, so references returned earlier stay valid. The list
    // must have a shared block, which is not tested here.
    if (shared_->made.empty()) shared_->made.resize(shared_->items.size());
    Controller& controller = shared_->made[at(place)];
    if (!controller && shared_->items[at(place)])
        controller = ItemInterationController::ItemInterationControllerWithItem(shared_->items[at(place)], services());
    return controller;
}

// No controller is made here. The order of the places and any repeats are kept.
ItemICList ItemICList::pick(const std::vector<uint32_t>& places) const {
    ItemICList picked;
    picked.shared_ = shared_;
    auto entries = std::make_shared<std::vector<uint32_t>>();
    entries->reserve(places.size());
    for (uint32_t place : places) entries->push_back(static_cast<uint32_t>(at(place)));
    picked.places_ = std::move(entries);
    return picked;
}

std::vector<ItemICList::Controller> ItemICList::controllers() const {
    std::vector<Controller> out;
    out.reserve(size());
    if (shared_ && shared_->made.empty()) shared_->made.resize(shared_->items.size());
    // The records of one fetch mostly share their store: it is looked up
    // once for each run of records of the same context, as
    // ItemInterationControllerWithItem looks it up for one.
    std::shared_ptr<platform::NSManagedObjectContext> lastContext;
    // Runs are counted, not distinct contexts: records from X, X, Y, X cost three lookups. A
    // leading record without a context matches the initial null and goes on with a null store.
    std::shared_ptr<ContextObject> lastStore;
    const ItemServices* stores = nullptr;  // the list's, on the first controller to make
    for (size_t place = 0; place < size(); ++place) {
        Controller& controller = shared_->made[at(place)];
        const auto& item = shared_->items[at(place)];
        if (!controller && item) {
            // When all controllers already exist, the services are never looked up. The raw
            // pointer stays valid because the shared block holds the services.
            if (!stores) stores = services().get();
            auto context = item->managedObjectContext();
            if (context != lastContext) {
                lastStore = context ? stores->stores().contextForManagedObjectContext(context) : nullptr;
                lastContext = std::move(context);
            }
            controller = ItemInterationController::initWithItemInContext(item, lastStore, services());
        }
        // Outside the branch, so an entry with neither record nor controller still gives a null
        // and the result has size() elements.
        out.push_back(controller);
    }
    return out;
}

bool ItemICList::hasIdentity(const Identity& identity) const {
    // Owners, not addresses, are compared: a name held weakly keeps its owner's
    // place taken, so a later list never answers to it.
    auto sameOwner = [](const std::weak_ptr<const void>& named, const auto& held) {
        return !named.owner_before(held) && !held.owner_before(named);
    };
    // Both parts must match. A pick holds the same block as its source but a places vector of its
    // own, so neither the source nor a second pick of the same places answers to its identity.
    return sameOwner(identity.shared, shared_) && sameOwner(identity.places, places_);
}

}  // namespace kestrin
