#pragma once

#include <string>

namespace platform {

// One key of a sort order: an attribute name, or a key path through to-one
// relationships, ascending or descending. Objects without a value come first
// in ascending order and last in descending order.
class NSSortDescriptor {
public:
    NSSortDescriptor(std::string key, bool ascending) : key_(std::move(key)), ascending_(ascending) {}
    static NSSortDescriptor sortDescriptorWithKey(std::string key, bool ascending) {
        return NSSortDescriptor(std::move(key), ascending);
    }

    const std::string& key() const { return key_; }
    bool ascending() const { return ascending_; }

private:
    std::string key_;
    bool ascending_;
};

}  // namespace platform
