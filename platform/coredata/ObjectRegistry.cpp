/*
 * Keeps pointers to registered objects by primary key, each key split into a page number and a
 * slot in that page. Lookups, inserts and erases share one page finder, which remembers the last
 * page found so that runs of neighbouring keys skip the hash search. Even const lookups write that
 * memory. A page is made on its first insert and freed when its last slot empties.
 */
#include "platform/coredata/ObjectRegistry.h"

namespace platform {

namespace {

// Floor division: negative keys (never handed out, but readable from a file)
// get pages of their own.
int64_t pageKeyOf(int64_t key, int64_t size) { return key >= 0 ? key / size : -((-key - 1) / size) - 1; }
// Key -1 lies in page -1, at slot -1 + 1024 = 1023.
size_t slotOf(int64_t key, int64_t pageKey, int64_t size) { return static_cast<size_t>(key - pageKey * size); }

}  // namespace

ObjectRegistry::Page* ObjectRegistry::page(int64_t key) const {
    const int64_t pageKey = pageKeyOf(key, kPageSize);
    // Page key -1 is also the real page of keys -1 to -1024, so the pointer is tested too: the
    // initial -1 alone must not count as a page found.
    if (pageKey == lastPageKey_ && lastPage_) return lastPage_;
    auto it = pages_.find(pageKey);
    if (it == pages_.end()) return nullptr;
    lastPageKey_ = pageKey;
    lastPage_ = it->second.get();
    return lastPage_;
}

NSManagedObject* ObjectRegistry::find(int64_t key) const {
    const Page* p = page(key);
    return p ? p->slots[slotOf(key, pageKeyOf(key, kPageSize), kPageSize)] : nullptr;
}

void ObjectRegistry::insert(int64_t key, NSManagedObject* object) {
    Page* p = page(key);
    if (!p) {
        const int64_t pageKey = pageKeyOf(key, kPageSize);
        auto made = std::make_unique<Page>();
        p = made.get();
        pages_.emplace(pageKey, std::move(made));
        lastPageKey_ = pageKey;
        lastPage_ = p;
    }
    auto& slot = p->slots[slotOf(key, pageKeyOf(key, kPageSize), kPageSize)];
    // Replacing the object under a key leaves the count alone.
    if (!slot) ++p->used;
    slot = object;
}

void ObjectRegistry::erase(int64_t key, const NSManagedObject* object) {
    Page* p = page(key);
    if (!p) return;
    const int64_t pageKey = pageKeyOf(key, kPageSize);
    auto& slot = p->slots[slotOf(key, pageKey, kPageSize)];
    if (slot != object) return;
    slot = nullptr;
    if (--p->used == 0) {
        // The remembered pointer must go before the page it points to is freed.
        if (lastPage_ == p) {
            lastPage_ = nullptr;
            lastPageKey_ = -1;
        }
        pages_.erase(pageKey);
    }
}

std::vector<NSManagedObject*> ObjectRegistry::all() const {
    std::vector<NSManagedObject*> out;
    for (const auto& [key, p] : pages_)
        for (NSManagedObject* o : p->slots)
            if (o) out.push_back(o);
    return out;
}

}  // namespace platform
