/*
 * Works out each requested category's item count and total file size once and remembers them by
 * identifier. request collects the paths on the main queue, a background queue adds up the sizes,
 * and arrived stores the result back on the main queue and calls the ready handler. An identifier
 * is in pending_ during this and in known_ afterwards; both change on the main queue, so they need
 * no lock.
 */
#include "ui/edit/CategoryTotalsCache.h"

#include "items/CategoryInteractionController.h"
#include "items/ItemInterationController.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "store/NSURL+file_information.h"
#include "store/ZMFileType.h"

namespace kestrin {

namespace {

// The files that make up an item's size: its information file, and its icon
// and documents when it has them.
void addItemFiles(ItemInterationController& item, std::vector<std::filesystem::path>& files) {
    auto add = [&](int type) {
        if (auto url = item.urlForFileType(type)) files.push_back(*url);
    };
    add(FileTypeItemInfo);
    if (item.hasIconFile()) add(FileTypeItemIcon);
    if (item.hasFileDocument()) add(FileTypeFileDocument);
    if (item.hasFileDocument2()) add(FileTypeFileDocument2);
}

}  // namespace

CategoryTotalsCache::FileSizer CategoryTotalsCache::fileSystemSizer() {
    return [](const std::filesystem::path& path) { return file_information::sizeInBytes(path); };
}

CategoryTotalsCache::CategoryTotalsCache(FileSizer sizer) : sizer_(std::move(sizer)) {}

void CategoryTotalsCache::request(const std::vector<std::shared_ptr<CategoryInteractionController>>& categories) {
    platform::assertMainQueue();
    for (const auto& category : categories) {
        const auto catID = category ? category->catID() : std::nullopt;
        // A category listed twice is measured once, as the second finds its identifier pending.
        // Known ones are skipped without a call to the ready handler.
        if (!catID || known_.count(*catID) || pending_.count(*catID)) continue;
        pending_.insert(*catID);
        // Store work on the main queue: the count and the paths of the files.
        const int64_t count = category->itemCount();
        std::vector<std::filesystem::path> files;
        for (const auto& item : category->itemICInCategory()) {
            if (item) addItemFiles(*item, files);
        }
        // Weak, so that running work does not keep the cache alive; a result for a cache that is
        // gone is dropped. The sizer is copied for the same reason.
        std::weak_ptr<CategoryTotalsCache> weak = weak_from_this();
        platform::DispatchQueue::global(platform::DispatchPriority::Default)
            ->async([weak, sizer = sizer_, id = *catID, count, files = std::move(files)] {
                int64_t total = 0;
                for (const auto& file : files) total += sizer(file);
                platform::DispatchQueue::main()->async([weak, id, totals = Totals{count, total}] {
                    if (auto me = weak.lock()) me->arrived(id, totals);
                });
            });
    }
}

std::optional<CategoryTotalsCache::Totals> CategoryTotalsCache::totalsForCategory(const std::string& catID) const {
    auto found = known_.find(catID);
    if (found == known_.end()) return std::nullopt;
    return found->second;
}

void CategoryTotalsCache::arrived(const std::string& catID, const Totals& totals) {
    pending_.erase(catID);
    // Stored before the handler runs, because the picker's handler reads the totals back through
    // totalsForCategory.
    known_[catID] = totals;
    if (ready_) ready_(catID, totals);
}

}  // namespace kestrin
