#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace kestrin {

class ITEM;
class ItemInterationController;

// The items of a list with their controllers made on first use: the list
// holds the records and makes an item's controller the first time it is
// asked for (ItemInterationController::ItemInterationControllerWithItem),
// then keeps it. Copies share the records and the controllers made. Main
// thread only, like the controllers.
class ItemICList {
public:
    using Controller = std::shared_ptr<ItemInterationController>;

    ItemICList() = default;
    // A list of controllers already made (null entries are kept as they are).
    ItemICList(std::vector<Controller> controllers);  // NOLINT: a list of controllers is a list
    // The records, in order; null records are left out.
    static ItemICList withItems(std::vector<std::shared_ptr<ITEM>> items);

    size_t size() const { return shared_ ? shared_->items.size() : 0; }
    bool empty() const { return size() == 0; }
    // The controller at `place` (< size()), made now if it is not yet.
    const Controller& operator[](size_t place) const;
    // The record at `place` (< size()), without making its controller.
    const std::shared_ptr<ITEM>& item(size_t place) const;
    // Whether the controller at `place` is made.
    bool isMade(size_t place) const { return shared_ && shared_->made[place] != nullptr; }
    // Every controller, made now, in order.
    std::vector<Controller> controllers() const;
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
        std::vector<Controller> made;
    };
    std::shared_ptr<Shared> shared_;
};

}  // namespace kestrin
