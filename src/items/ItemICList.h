#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

namespace kestrin {

class ITEM;
class ItemInterationController;
class ItemServices;

// The items of a list with their controllers made on first use: the list
// holds the records and makes an item's controller the first time it is
// asked for (ItemInterationController::ItemInterationControllerWithItem),
// then keeps it. Copies, and lists picked from a list (`pick`), share the
// records and the controllers made. The controllers it makes share the
// services of one vault: those given, else those of the first controller it
// holds, else the app's, taken once for the list. Main thread only, like the
// controllers.
class ItemICList {
public:
    using Controller = std::shared_ptr<ItemInterationController>;

    ItemICList() = default;
    // A list of controllers already made (null entries are kept as they are).
    ItemICList(std::vector<Controller> controllers);  // NOLINT: a list of controllers is a list
    ItemICList(std::initializer_list<Controller> controllers) : ItemICList(std::vector<Controller>(controllers)) {}
    // The records, in order; null records are left out.
    static ItemICList withItems(std::vector<std::shared_ptr<ITEM>> items,
                                std::shared_ptr<const ItemServices> services = nullptr);
    // The records, in order, with the controllers already made for some of
    // them (`made` is as long as `items`; a null entry is not made yet). A
    // null record is kept only where its controller is made.
    static ItemICList withItemsAndMade(std::vector<std::shared_ptr<ITEM>> items, std::vector<Controller> made,
                                       std::shared_ptr<const ItemServices> services = nullptr);
    // The services the list's controllers are made with (see above).
    const std::shared_ptr<const ItemServices>& services() const;

    size_t size() const { return places_ ? places_->size() : shared_ ? shared_->items.size() : 0; }
    bool empty() const { return size() == 0; }
    // The controller at `place` (< size()), made now if it is not yet.
    const Controller& operator[](size_t place) const;
    // The record at `place` (< size()), without making its controller.
    const std::shared_ptr<ITEM>& item(size_t place) const { return shared_->items[at(place)]; }
    // Whether the controller at `place` is made.
    bool isMade(size_t place) const { return shared_ && !shared_->made.empty() && shared_->made[at(place)] != nullptr; }
    // The controller at `place` when it is made, else null; makes nothing.
    const Controller& madeAt(size_t place) const {
        static const Controller none;
        return shared_->made.empty() ? none : shared_->made[at(place)];
    }
    // The entries at `places` (each < size()), in that order, sharing this
    // list's records and controllers: a controller made through either list
    // is made for both.
    ItemICList pick(const std::vector<uint32_t>& places) const;
    // Every controller, made now, in order.
    std::vector<Controller> controllers() const;

    // Names a list's entries without holding them: the list and its copies
    // answer to it, no other list does (not even one made later in the same
    // memory), and the entries it names never change.
    struct Identity {
        std::weak_ptr<const void> shared;
        std::weak_ptr<const void> places;
    };
    Identity identity() const { return {shared_, places_}; }
    bool hasIdentity(const Identity& identity) const;
    operator std::vector<Controller>() const { return controllers(); }  // NOLINT: for callers of vectors

    // Walks the controllers, making each when it is reached.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Controller;
        using difference_type = std::ptrdiff_t;
        using pointer = const Controller*;
        using reference = const Controller&;

        const_iterator() = default;
        const_iterator(const ItemICList* list, size_t place) : list_(list), place_(place) {}
        reference operator*() const { return (*list_)[place_]; }
        pointer operator->() const { return &(*list_)[place_]; }
        const_iterator& operator++() {
            ++place_;
            return *this;
        }
        const_iterator operator++(int) {
            auto before = *this;
            ++place_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return place_ == other.place_; }

    private:
        const ItemICList* list_ = nullptr;
        size_t place_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    struct Shared {
        std::vector<std::shared_ptr<ITEM>> items;
        // One per record once a first controller is made; empty before.
        std::vector<Controller> made;
        // Taken once, on first use when not given.
        std::shared_ptr<const ItemServices> services;
    };
    // The entry of the shared storage at `place`.
    size_t at(size_t place) const { return places_ ? (*places_)[place] : place; }

    std::shared_ptr<Shared> shared_;
    // For a picked list: its entries' places in the shared storage.
    std::shared_ptr<const std::vector<uint32_t>> places_;
};

}  // namespace kestrin
