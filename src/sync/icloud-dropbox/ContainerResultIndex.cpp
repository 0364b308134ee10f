/*
 * Files each query result under a slot and keeps four maps in step: path to slot, slot to its
 * paths, and the file counts per category and per item. Both add and remove key on the result's
 * unique ID, so a removal undoes what the addition recorded without classifying the result again.
 * A reset empties the maps and replays add.
 */
#include "sync/icloud-dropbox/ContainerResultIndex.h"

#include "sync/icloud-dropbox/NSMetadataItem+iCloud.h"
#include "sync/icloud-dropbox/NSURL+iCloudPaths.h"

namespace kestrin {

std::optional<ContainerResultIndex::Slot> ContainerResultIndex::slotOf(const iCloudMetadataItem& item) {
    if (iCloudMetadata::comesFromOldiCloudContainer(item)) return std::nullopt;
    const auto& url = iCloudMetadata::fileURL(item);
    // A file of a known item type is settled here: without an item identifier it gets no slot and
    // is not tried as a category file or key record.
    if (iCloudPaths::fileType(url) != FileTypeItemUnknown) {
        if (auto itemID = iCloudPaths::itemIDForURL(url)) return Slot{Kind::Item, *itemID, url.filename().string()};
        return std::nullopt;
    }
    if (auto category = iCloudPaths::categoryIDAndFile(url))
        return Slot{Kind::Category, std::move(category->first), std::move(category->second)};
    if (auto deviceID = iCloudPaths::contextKeyID(url)) return Slot{Kind::Key, *deviceID, ""};
    return std::nullopt;
}

void ContainerResultIndex::reset(const std::vector<iCloudMetadataItem>& results) {
    slotByPath_.clear();
    pathsBySlot_.clear();
    categoryFiles_.clear();
    itemFiles_.clear();
    for (const auto& item : results) add(item);
}

void ContainerResultIndex::add(const iCloudMetadataItem& item) {
    auto path = iCloudMetadata::itemUniqueID(item);
    // A second add of a known path must stop here, or the file counts would rise twice for one
    // file and never return to zero.
    if (slotByPath_.count(path)) return;
    auto slot = slotOf(item);
    if (!slot) return;
    if (slot->kind == Kind::Category) ++categoryFiles_[slot->id];
    if (slot->kind == Kind::Item) ++itemFiles_[slot->id];
    pathsBySlot_[*slot].insert(path);
    // Comes last because it moves from both path and slot, which the lines above still read.
    slotByPath_.emplace(std::move(path), std::move(*slot));
}

void ContainerResultIndex::remove(const iCloudMetadataItem& item) {
    const auto found = slotByPath_.find(iCloudMetadata::itemUniqueID(item));
    if (found == slotByPath_.end()) return;
    // A reference into the map entry, so that entry is erased only at the very end.
    const Slot& slot = found->second;
    // Erases an identifier whose count reaches zero, since categoryCount and itemCount are the
    // sizes of these maps: an item with two files goes 2, 1, then out of the map.
    auto forget = [](std::map<std::string, size_t>& files, const std::string& id) {
        const auto counted = files.find(id);
        if (counted != files.end() && --counted->second == 0) files.erase(counted);
    };
    if (slot.kind == Kind::Category) forget(categoryFiles_, slot.id);
    if (slot.kind == Kind::Item) forget(itemFiles_, slot.id);
    const auto paths = pathsBySlot_.find(slot);
    if (paths != pathsBySlot_.end()) {
        paths->second.erase(found->first);
        if (paths->second.empty()) pathsBySlot_.erase(paths);
    }
    slotByPath_.erase(found);
}

bool ContainerResultIndex::standsForItsSlot(const std::string& path, const Slot& slot) const {
    const auto paths = pathsBySlot_.find(slot);
    // The set is sorted, so its last element wins: if "a/x" and "b/x" share a slot, only "b/x"
    // gets true.
    return paths != pathsBySlot_.end() && !paths->second.empty() && *paths->second.rbegin() == path;
}

}  // namespace kestrin
