#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kestrin {

class ItemInterationController;

// One named section of items in display order. Items are the same when they
// wrap the same stored item. Main thread only.
class DetailViewSection {
public:
    using ItemIC = std::shared_ptr<ItemInterationController>;

    static std::shared_ptr<DetailViewSection> sectionWithName(const std::string& name);

    const std::string& sectionName() const { return sectionName_; }
    void setSectionName(std::string name) { sectionName_ = std::move(name); }
    const std::vector<ItemIC>& itemICs() const { return itemICs_; }

    void addItemIC(const ItemIC& item);
    // Removes every occurrence of the same item.
    void removeItemIC(const ItemIC& item);
    // An index past the end appends.
    void insertItemICAtIndex(const ItemIC& item, size_t index);

private:
    std::string sectionName_;
    std::vector<ItemIC> itemICs_;
};

}  // namespace kestrin
