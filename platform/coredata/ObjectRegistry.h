#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform {

class NSManagedObject;

// The objects a context holds for one entity, by primary key. Keys are
// handed out in sequence, so they are kept in pages of consecutive keys:
// a lookup is one page search and an index, and growing never rehashes
// every object.
class ObjectRegistry {
public:
    NSManagedObject* find(int64_t key) const;
    void insert(int64_t key, NSManagedObject* object);
    // Removes the entry only when it still names `object`.
    void erase(int64_t key, const NSManagedObject* object);
    // Every registered object (some may be on their way out).
    std::vector<NSManagedObject*> all() const;

private:
    static constexpr int64_t kPageSize = 1024;
    struct Page {
        std::array<NSManagedObject*, kPageSize> slots{};
        size_t used = 0;
    };
    Page* page(int64_t key) const;

    std::unordered_map<int64_t, std::unique_ptr<Page>> pages_;
    mutable int64_t lastPageKey_ = -1;
    mutable Page* lastPage_ = nullptr;
};

}  // namespace platform
