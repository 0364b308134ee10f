/*
 * Turns an ordered list of section keys into the sections shown for one vault, keeps a snapshot of
 * each section's categories, and answers index-path questions from it. Loading runs one way: keys
 * are filtered by the vault's state, made into section controllers, and their categories are
 * stored by section key. On top of that sits a second, flat list with one item section per
 * category, built on first request and dropped by each reload. Deletions and moves act on the
 * controllers and then reload, so index paths taken before a change must not be used after it. The
 * entry points of the class check for the main queue; only the installed section builder is also
 * guarded by a mutex.
 */
#include "items/SectionCategoryDataSource.h"

#include <algorithm>
#include <mutex>

#include "items/CategoryInteractionController.h"
#include "items/CurrentCategoryManager.h"
#include "items/ItemInterationController.h"
#include "items/SectionCategoryInteractionController.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"

namespace kestrin {

namespace {

using SCIC = SectionCategoryInteractionController;

// A category as one section of its items, in the category's own order.
class PlainDetailSection : public DetailSectionModel {
public:
    // category_ is declared before items_ and so is initialised first. The item list is therefore
    // read through the member, since the parameter has already been moved from. The category must
    // not be null.
    explicit PlainDetailSection(std::shared_ptr<CategoryInteractionController> category)
        : category_(std::move(category)), items_(category_->itemICInCategory()) {}
    std::shared_ptr<CategoryInteractionController> associatedCatIc() const override { return category_; }
    std::vector<std::shared_ptr<ItemInterationController>> allItemICs() const override { return items_; }

private:
    std::shared_ptr<CategoryInteractionController> category_;
    ItemICList items_;  // controllers made when the items are first asked for
};

// A function-local static is created on first use, so the mutex and the slot below are ready even
// for a call made while other statics are still being initialised.
std::mutex& builderMutex() {
    static std::mutex mutex;
    return mutex;
}

SectionCategoryDataSource::DetailSectionBuilder& builderSlot() {
    static SectionCategoryDataSource::DetailSectionBuilder builder;
    return builder;
}

// Uses the installed builder when there is one, else makes a plain section. The result of an
// installed builder is passed on as it is, so it can be null; detailSections leaves such
// categories out.
std::shared_ptr<DetailSectionModel> buildDetailSection(const std::shared_ptr<CategoryInteractionController>& category,
                                                       const std::string& search) {
    SectionCategoryDataSource::DetailSectionBuilder builder;
    {
        // The builder is copied under the lock and called outside it. The mutex is not recursive,
        // so a builder that installs another builder would block itself if the lock were still
        // held, and the copy keeps the running function alive when the slot is replaced.
        std::lock_guard lock(builderMutex());
        builder = builderSlot();
    }
    if (builder) return builder(category, search);
    return std::make_shared<PlainDetailSection>(category);
}

// A key for which no section controller is made is left out, so the result can be shorter than the
// keys, and a position in one is not a position in the other.
SectionCategoryDataSource::SectionICs sectionsForKeys(const std::vector<std::string>& keys,
                                                     const std::shared_ptr<Vault>& vault) {
    SectionCategoryDataSource::SectionICs sections;
    for (const auto& key : keys)
        if (auto section = SCIC::SectionCategoryInteractionControllerWithSectionKey(key, vault))
            sections.push_back(section);
    return sections;
}

// Guards the signed positions of index paths before they are cast to size_t. Both -1 and
// kNotFound, the largest int64_t, fail the test, so a failed search can be passed straight to a
// lookup that uses it.
bool inRange(int64_t index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

}  // namespace

// ---- Creation ----

std::shared_ptr<SectionCategoryDataSource> SectionCategoryDataSource::SectionCategoryDataSourceWithSmartViews(
    std::shared_ptr<CurrentCategoryManager> current) {
    platform::assertMainQueue();
    // Made through make_shared so that weak_from_this works later: a category move can then be
    // delayed while keeping the data source alive.
    return std::make_shared<SectionCategoryDataSource>(true, std::move(current));
}

std::shared_ptr<SectionCategoryDataSource> SectionCategoryDataSource::SectionCategoryDataSourceWithNoSmartViews(
    std::shared_ptr<CurrentCategoryManager> current) {
    platform::assertMainQueue();
    return std::make_shared<SectionCategoryDataSource>(false, std::move(current));
}

SectionCategoryDataSource::SectionICs SectionCategoryDataSource::DEPRECATED_visbleSections(
    const std::shared_ptr<Vault>& vault) {
    platform::assertMainQueue();
    // What a new data source would list, without loading its categories.
    return visibleSections(vault);
}

SectionCategoryDataSource::SectionICs SectionCategoryDataSource::DEPRECATED_visibleSectionsWithNoSearchView(
    const std::shared_ptr<Vault>& vault) {
    platform::assertMainQueue();
    return visibleSectionsWithNoSearchView(vault);
}

// Item sections that are already cached keep the grouping of the former builder until the next
// reload. An empty function brings the plain sections back.
void SectionCategoryDataSource::setDetailSectionBuilder(DetailSectionBuilder builder) {
    platform::assertMainQueue();
    std::lock_guard lock(builderMutex());
    builderSlot() = std::move(builder);
}

// vault_ is read through current_, which works because current_ is declared first in the class.
// The vault is fixed here: later reloads use the same one.
SectionCategoryDataSource::SectionCategoryDataSource(bool smartViews, std::shared_ptr<CurrentCategoryManager> current)
    : current_(std::move(current)), vault_(current_->vault()), smartViews_(smartViews) {
    reloadModelData();
}

// ---- Loading ----

void SectionCategoryDataSource::reloadModelData() { reloadModelDataWithSmartViews(smartViews_); }

// The flag counts for this load only and is not stored: a later reloadModelData goes back to
// smartViews_. In the same way, setSmartViews shows no effect until the next reload.
void SectionCategoryDataSource::reloadModelDataWithSmartViews(bool smartViews) {
    platform::assertMainQueue();
    sectionList_ = smartViews ? visibleSections(vault_) : visibleSectionsWithNoSearchView(vault_);
    categoryListBySection_.clear();
    for (const auto& section : sectionList_)
        if (auto categories = section->categorieICs()) categoryListBySection_[section->sectionKey()] = *categories;
    // The item sections were made from the former snapshot. Dropping them ends the life of the
    // vector that detailSections returned by reference, so no such reference may be held across a
    // reload.
    cacheFullList_.reset();
}

// ---- Sections ----

std::vector<std::string> SectionCategoryDataSource::defaultSection() {
    platform::assertMainQueue();
    // This order is also the display order, as visibleSections filters this list without sorting
    // it.
    return {SCIC::kConfigSectionKey, SCIC::kLocalSectionKey, SCIC::kFakeSectionKey, SCIC::kSearchViewsSectionKey};
}

// With the four default keys, the result is the local and smart-view sections outside the decoy
// state, and the decoy and smart-view sections in it. Unknown keys fall out; a repeated visible
// key stays repeated.
std::vector<std::string> SectionCategoryDataSource::filterVisibleSection(const std::vector<std::string>& keys,
                                                                         const Vault& vault) {
    platform::assertMainQueue();
    // One reading of the vault state for the whole list, so that a list never
    // shows both vaults. The configuration store is never a section here.
    const bool decoy = vault.stores()->fakeSafeState();
    std::vector<std::string> visible;
    for (const auto& key : keys) {
        if ((key == SCIC::kLocalSectionKey && !decoy) || (key == SCIC::kFakeSectionKey && decoy) ||
            key == SCIC::kSearchViewsSectionKey)
            visible.push_back(key);
    }
    return visible;
}

SectionCategoryDataSource::SectionICs SectionCategoryDataSource::visibleSections(const std::shared_ptr<Vault>& vault) {
    platform::assertMainQueue();
    return sectionsForKeys(filterVisibleSection(fullSectionList(), *vault), vault);
}

SectionCategoryDataSource::SectionICs SectionCategoryDataSource::visibleSectionsWithNoSearchView(
    const std::shared_ptr<Vault>& vault) {
    platform::assertMainQueue();
    auto keys = filterVisibleSection(fullSectionList(), *vault);
    std::erase(keys, std::string(SCIC::kSearchViewsSectionKey));
    return sectionsForKeys(keys, vault);
}

std::shared_ptr<SectionCategoryInteractionController> SectionCategoryDataSource::sectionCategoryIcForSection(
    int64_t index) const {
    platform::assertMainQueue();
    return inRange(index, sectionList_.size()) ? sectionList_[static_cast<size_t>(index)] : nullptr;
}

std::shared_ptr<SectionCategoryInteractionController> SectionCategoryDataSource::sectionICAtIndexPath(
    const IndexPath& path) const {
    platform::assertMainQueue();
    return sectionCategoryIcForSection(path.section);
}

// A negative index falls back to section 0 just like one past the end. The list is returned by
// value, so a caller can keep it across a reload. A section without an entry gives an empty list.
SectionCategoryDataSource::CategoryICs SectionCategoryDataSource::categoryICsForSectionIndex(int64_t index) const {
    platform::assertMainQueue();
    if (sectionList_.empty()) return {};
    if (!inRange(index, sectionList_.size())) index = 0;
    auto found = categoryListBySection_.find(sectionList_[static_cast<size_t>(index)]->sectionKey());
    return found == categoryListBySection_.end() ? CategoryICs{} : found->second;
}

// Because an out-of-range section falls back to section 0, this can answer a category where
// sectionICAtIndexPath answers null for the same path. A caller that needs both has to test both,
// as deleteCategoryICAtIndexPath does.
std::shared_ptr<CategoryInteractionController> SectionCategoryDataSource::categoryICAtIndexPath(
    const IndexPath& path) const {
    platform::assertMainQueue();
    auto categories = categoryICsForSectionIndex(path.section);
    return inRange(path.row, categories.size()) ? categories[static_cast<size_t>(path.row)] : nullptr;
}

// Absence is -1 here, not kNotFound as in the other searches of this class; the callers test for a
// negative result.
int64_t SectionCategoryDataSource::indexOfSectionNameInArray(const std::string& key,
                                                             const std::vector<std::string>& keys) {
    platform::assertMainQueue();
    auto found = std::find(keys.begin(), keys.end(), key);
    return found == keys.end() ? -1 : found - keys.begin();
}

// Sections are compared with isEqual, not by address, so the argument need not be the very object
// held in the list.
int64_t SectionCategoryDataSource::indexForSection(const SectionCategoryInteractionController& section) const {
    platform::assertMainQueue();
    for (size_t index = 0; index < sectionList_.size(); ++index)
        if (sectionList_[index]->isEqual(section)) return static_cast<int64_t>(index);
    return kNotFound;
}

// ---- Current category and navigation ----

void SectionCategoryDataSource::setCurrentItemAtIndexPath(const IndexPath& path) const {
    platform::assertMainQueue();
    current_->setCategoryICInSectionIC(categoryICAtIndexPath(path), sectionICAtIndexPath(path));
}

std::optional<SectionCategoryDataSource::IndexPath> SectionCategoryDataSource::currentIndexPath() const {
    platform::assertMainQueue();
    auto current = current_->category();
    // The last opened category stands in only when there is no current one. If it is not in the
    // snapshot, the answer is still none.
    if (!current) current = current_->getLastCurrentCategoryIC();
    if (!current) return std::nullopt;
    const auto identifier = current->catID();
    for (size_t s = 0; s < sectionList_.size(); ++s) {
        const auto categories = categoryICsForSectionIndex(static_cast<int64_t>(s));
        for (size_t i = 0; i < categories.size(); ++i)
            if (categories[i]->catID() == identifier)
                return IndexPath::indexPathForRow(static_cast<long>(i), static_cast<long>(s));
    }
    return std::nullopt;
}

// Takes the neighbouring row first, then walks on over sections without categories. With sections
// of 3, 0 and 2 categories, forward from row 2 of section 0 gives row 0 of section 2, and backward
// from there gives row 2 of section 0. Unlike currentIndexPath, it does not fall back to the last
// opened category: without a current category and section there is no answer.
std::optional<SectionCategoryDataSource::IndexPath> SectionCategoryDataSource::nextAvailableIndex(
    bool forward) const {
    platform::assertMainQueue();
    auto section = current_->section();
    auto current = current_->category();
    if (!section || !current) return std::nullopt;
    const int64_t s = indexForSection(*section);
    if (s == kNotFound) return std::nullopt;
    const auto snapshot = categoryICsForSectionIndex(s);
    int64_t i = -1;
    for (size_t index = 0; index < snapshot.size(); ++index)
        if (snapshot[index]->isEqual(*current)) {
            i = static_cast<int64_t>(index);
            break;
        }
    if (i < 0) return std::nullopt;
    const int64_t j = forward ? i + 1 : i - 1;
    if (j >= 0 && j < static_cast<int64_t>(section->categoryICCount()))
        return IndexPath::indexPathForRow(static_cast<long>(j), static_cast<long>(s));
    const int64_t step = forward ? 1 : -1;
    for (int64_t t = s + step; inRange(t, sectionList_.size()); t += step) {
        auto categories = sectionList_[static_cast<size_t>(t)]->categorieICs();
        if (!categories || categories->empty()) continue;
        // Going backward enters a section at its last category; the test above has ruled out an
        // empty list, so size() - 1 cannot wrap.
        const long row = forward ? 0 : static_cast<long>(categories->size() - 1);
        return IndexPath::indexPathForRow(row, static_cast<long>(t));
    }
    return std::nullopt;
}

// Prefers the category just before the path and takes the one after it only for row 0. With
// categories A, B and C, row 2 gives B, row 1 gives A and row 0 gives B. A single category at row
// 0 has no neighbour, so the answer is null. The section is tested here first, because the
// snapshot lookup would otherwise fall back to section 0.
std::shared_ptr<CategoryInteractionController> SectionCategoryDataSource::closestCategoryICFromIndex(
    const IndexPath& path) const {
    platform::assertMainQueue();
    if (!inRange(path.section, sectionList_.size()) || path.row < 0) return nullptr;
    const auto categories = categoryICsForSectionIndex(path.section);
    if (path.row >= 1)
        return inRange(path.row - 1, categories.size()) ? categories[static_cast<size_t>(path.row - 1)] : nullptr;
    return categories.size() >= 2 ? categories[1] : nullptr;
}

// ---- Changes ----

bool SectionCategoryDataSource::deleteCategoryICAtIndexPath(const IndexPath& path) {
    platform::assertMainQueue();
    // Both controllers are fetched before the reload, while the path still fits the snapshot. The
    // shared pointers keep them alive when the lists are replaced.
    auto section = sectionICAtIndexPath(path);
    auto category = categoryICAtIndexPath(path);
    const bool deleted = section && category && section->deleteCategoryIC(category);
    // Reloads even when nothing was deleted, so paths and item section references are out of date
    // after either result.
    reloadModelData();
    return deleted;
}

void SectionCategoryDataSource::moveCategoryAtIndexPathToIndexPath(const IndexPath& from, const IndexPath& to,
                                                                   Completion completion) {
    platform::assertMainQueue();
    // Paths and completion are captured by value because the lambda may run after this method has
    // returned.
    auto run = [from, to, completion](SectionCategoryDataSource& source) {
        if (from.section != to.section) {
            // The inner lambda may hold references because moveCategoryFromSectionToSection calls
            // its completion before it returns and does not store it.
            source.moveCategoryFromSectionToSection(from, to, [&source, &completion] {
                source.reloadModelData();
                if (completion) completion();
            });
            return;
        }
        if (auto section = source.sectionICAtIndexPath(to)) {
            platform::Error error;
            // Rows are checked for a negative value before the cast to size_t, which would turn -1
            // into a huge index. A negative row moves nothing, yet the reload and the completion
            // below still follow, as they do after a failed move.
            if (from.row >= 0 && to.row >= 0 &&
                !section->moveCategoryICFromIndexToIndex(static_cast<size_t>(from.row), static_cast<size_t>(to.row),
                                                         &error))
                DDLogError("The category could not be moved: {}", error.localizedDescription().c_str());
        }
        source.reloadModelData();
        if (completion) completion();
    };
    // lock() gives null when no shared pointer owns this object, for example one created on the
    // stack.
    auto self = weak_from_this().lock();
    // A data source that no shared pointer holds cannot outlive a delay: it moves at once.
    if (!self) return run(*this);
    // Run once the screen has finished its own drag animation; the pending
    // move keeps the data source alive.
    platform::DispatchQueue::main()->after(0.01, [self, run] { run(*self); });
}

void SectionCategoryDataSource::moveCategoryFromSectionToSection(const IndexPath& from, const IndexPath& to,
                                                                 const Completion& completion) {
    platform::assertMainQueue();
    // Holds the caller's completion by reference, so it must only be used before this method
    // returns. It runs once on either path: at the early return or at the very end.
    auto done = [&completion] {
        if (completion) completion();
    };
    auto destination = sectionICAtIndexPath(to);
    auto category = categoryICAtIndexPath(from);
    // An out-of-range destination section leaves the store null too, so the one test of store
    // below covers both cases.
    auto store = destination ? destination->fileContext() : nullptr;
    // Only a stored category goes, and only into a section that stands for a store.
    if (!category || category->isSmartView() || !store) {
        DDLogError("The category's context modification encountered a problem.");
        return done();
    }
    const long row = to.row;
    // The callback has its own reference to the destination and a copy of the row, so it needs
    // neither the index paths nor this data source.
    category->changeContextToWithCompletion(
        store, *current_, [destination, row](bool moved, const std::shared_ptr<CategoryInteractionController>& newCategory) {
            if (!moved || !newCategory) return;
            // The newcomer takes the place it was dropped at, between the
            // destination's categories at row - 1 and row.
            SectionCategoryDataSource::CategoryICs others;
            // The destination is asked for its categories afresh, as the snapshot dates from
            // before the move. The newcomer is left out by its identifier, since it must not
            // become its own neighbour.
            if (auto listed = destination->categorieICs())
                for (const auto& other : *listed)
                    if (other->catID() != newCategory->catID()) others.push_back(other);
            // The row is clamped to 0 up to the number of other categories. With others A, B and
            // C, row 1 puts the newcomer between A and B, while row 9 becomes 3: after C, with no
            // next neighbour.
            const size_t place = std::min(static_cast<size_t>(std::max(0L, row)), others.size());
            newCategory->reorderWithPreviousItemICNextItem(place > 0 ? others[place - 1] : nullptr,
                                                          place < others.size() ? others[place] : nullptr);
            platform::Error error;
            // The new place is saved as a step of its own after the change of store. If saving
            // fails, the error is logged and the category stays in the destination store.
            if (!newCategory->commitChangesWithChangeNotification(false, &error))
                DDLogError("The category's new place was not saved: {}", error.localizedDescription().c_str());
        });
    done();
}

// The moved key ends at the index the target had before the move. With the order config, local,
// decoy, smart views, moving config to decoy removes index 0 and inserts at index 2, giving local,
// decoy, config, smart views. So a key moved down lands after its target, and a key moved up lands
// before it.
bool SectionCategoryDataSource::changeOrderFromSectionToSection(const std::string& moved, const std::string& target) {
    platform::assertMainQueue();
    auto keys = fullSectionList();
    const int64_t from = indexOfSectionNameInArray(moved, keys);
    const int64_t to = indexOfSectionNameInArray(target, keys);
    if (from < 0 || to < 0) return false;
    keys.erase(keys.begin() + from);
    // The list is one shorter after the erase, so a target that was last has an index equal to the
    // new size, which inserts at the end.
    keys.insert(keys.begin() + std::min<int64_t>(to, static_cast<int64_t>(keys.size())), moved);
    platform::Value::Array list(keys.begin(), keys.end());
    platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(list), kSectionCatOrderKey);
    return true;
}

// Reading can also write: when the stored value is missing or is not an array, the initial order
// is saved and returned. Entries that are not strings are skipped, and a stored empty array is
// returned as an empty list, not replaced.
std::vector<std::string> SectionCategoryDataSource::getSectionListOrder() {
    platform::assertMainQueue();
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    const auto stored = defaults->objectForKey(kSectionCatOrderKey);
    if (const auto* list = stored.array()) {
        std::vector<std::string> keys;
        for (const auto& key : *list)
            if (const auto* text = key.string()) keys.push_back(*text);
        return keys;
    }
    // The decoy key is not part of this initial order. Passed through
    // upgradeCurrentSectionListFromArray, the list gets that key appended at the end.
    const std::vector<std::string> initial = {SCIC::kConfigSectionKey, SCIC::kLocalSectionKey,
                                              SCIC::kSearchViewsSectionKey};
    defaults->setObject(platform::Value(platform::Value::Array(initial.begin(), initial.end())), kSectionCatOrderKey);
    return initial;
}

// Known keys keep the given order, and the missing ones follow in default order. For example,
// smart views, an unknown key, local becomes smart views, local, config, decoy. A known key given
// twice is kept twice.
std::vector<std::string> SectionCategoryDataSource::upgradeCurrentSectionListFromArray(
    const std::vector<std::string>& keys) {
    platform::assertMainQueue();
    const auto known = defaultSection();
    std::vector<std::string> upgraded;
    for (const auto& key : keys)
        if (indexOfSectionNameInArray(key, known) >= 0) upgraded.push_back(key);
    for (const auto& key : known)
        if (indexOfSectionNameInArray(key, upgraded) < 0) upgraded.push_back(key);
    return upgraded;
}

// ---- Item sections ----

const std::vector<std::shared_ptr<DetailSectionModel>>& SectionCategoryDataSource::detailSections() {
    platform::assertMainQueue();
    if (!cacheFullList_) {
        // The cache counts as present before it is filled, so a builder that calls back here gets
        // the sections built so far. A builder must not reload this data source, as that would
        // destroy the vector being filled.
        cacheFullList_.emplace();
        for (size_t s = 0; s < sectionList_.size(); ++s)
            for (const auto& category : categoryICsForSectionIndex(static_cast<int64_t>(s)))
                if (auto model = buildDetailSection(category, "")) cacheFullList_->push_back(model);
    }
    return *cacheFullList_;
}

std::shared_ptr<DetailSectionModel> SectionCategoryDataSource::detailViewSectionIcAtSection(int64_t index) {
    platform::assertMainQueue();
    const auto& sections = detailSections();
    return inRange(index, sections.size()) ? sections[static_cast<size_t>(index)] : nullptr;
}

std::shared_ptr<ItemInterationController> SectionCategoryDataSource::itemIcAtIndex(const IndexPath& path) {
    platform::assertMainQueue();
    auto section = detailViewSectionIcAtSection(path.section);
    if (!section) return nullptr;
    const auto items = section->allItemICs();
    return inRange(path.row, items.size()) ? items[static_cast<size_t>(path.row)] : nullptr;
}

// Rows and sections here are those of detailSections, not of the category list. With item sections
// of 2, 0 and 4 items, ascending from row 1 of section 0 gives row 0 of section 2, and descending
// from there gives row 1 of section 0. Only the section of the path is checked first, so a row
// past the end goes on to the next section when ascending.
std::optional<SectionCategoryDataSource::IndexPath> SectionCategoryDataSource::nextIndexAfterAscending(
    const IndexPath& path, bool ascending) {
    platform::assertMainQueue();
    const auto& sections = detailSections();
    if (!inRange(path.section, sections.size())) return std::nullopt;
    const int64_t row = ascending ? path.row + 1 : path.row - 1;
    if (inRange(row, sections[static_cast<size_t>(path.section)]->allItemICs().size()))
        return IndexPath::indexPathForRow(static_cast<long>(row), path.section);
    const int64_t step = ascending ? 1 : -1;
    for (int64_t s = path.section + step; inRange(s, sections.size()); s += step) {
        const size_t count = sections[static_cast<size_t>(s)]->allItemICs().size();
        if (count == 0) continue;
        return IndexPath::indexPathForRow(ascending ? 0 : static_cast<long>(count - 1), static_cast<long>(s));
    }
    return std::nullopt;
}

int64_t SectionCategoryDataSource::currentCategorySection() {
    platform::assertMainQueue();
    auto current = current_->category();
    if (!current) return kNotFound;
    auto identifier = current->catID();
    // A current category without an identifier cannot be looked up and counts as absent.
    return identifier ? sectionForCatId(*identifier) : kNotFound;
}

// The first match wins when a builder or several sections yield the same identifier more than
// once. Models without an associated category are passed over.
int64_t SectionCategoryDataSource::sectionForCatId(const std::string& identifier) {
    platform::assertMainQueue();
    const auto& sections = detailSections();
    for (size_t s = 0; s < sections.size(); ++s) {
        auto category = sections[s]->associatedCatIc();
        if (category && category->catID() == identifier) return static_cast<int64_t>(s);
    }
    return kNotFound;
}

std::shared_ptr<CategoryInteractionController> SectionCategoryDataSource::catWithIDWithDefaultCategory(
    const std::string& identifier, bool withDefault) {
    platform::assertMainQueue();
    const int64_t index = sectionForCatId(identifier);
    // This is the same cached list that sectionForCatId has just searched, so the index fits it.
    // kNotFound has to be ruled out before the index is used, since it is a large positive number.
    const auto& sections = detailSections();
    if (index != kNotFound) return sections[static_cast<size_t>(index)]->associatedCatIc();
    if (withDefault && !sections.empty()) return sections.front()->associatedCatIc();
    return nullptr;
}

// The search does not stop at the first match, because an item can be listed in more than one item
// section. Empty entries are skipped but still count as rows, so the paths agree with
// itemIcAtIndex.
std::vector<SectionCategoryDataSource::IndexPath> SectionCategoryDataSource::indexPathsForItemID(
    const std::string& identifier) {
    platform::assertMainQueue();
    std::vector<IndexPath> paths;
    const auto& sections = detailSections();
    for (size_t s = 0; s < sections.size(); ++s) {
        const auto items = sections[s]->allItemICs();
        for (size_t row = 0; row < items.size(); ++row)
            if (items[row] && items[row]->itemID() == identifier)
                paths.push_back(IndexPath::indexPathForRow(static_cast<long>(row), static_cast<long>(s)));
    }
    return paths;
}

}  // namespace kestrin
