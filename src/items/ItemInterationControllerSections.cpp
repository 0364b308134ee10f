// ItemInterationController: the sections whose work its collaborators do,
// each made on first use, and the forwards to them.
#include "items/ItemInterationController.h"
#include "items/ItemCommit.h"
#include "items/ItemSearchReader.h"
#include "platform/dispatch/MainQueueCheck.h"

namespace kestrin {

ItemInterationController::ItemInterationController(Token) {}

ItemInterationController::~ItemInterationController() { removeNotification(); }

// ---- Change flags and commit ----

ItemCommit& ItemInterationController::itemCommit() {
    if (!commit_) commit_ = std::make_unique<ItemCommit>(*this);
    return *commit_;
}

void ItemInterationController::changeOccuredAndIsVisibleInThumbnail(bool visibleInThumbnail, bool impactCategoryCount) {
    platform::assertMainQueue();
    itemCommit().changeOccuredAndIsVisibleInThumbnailImpactCategoryCountFavoriteCriteria(visibleInThumbnail,
                                                                                        impactCategoryCount, false);
}

void ItemInterationController::changeOccuredAndIsVisibleInThumbnailImpactCategoryCountFavoriteCriteria(
    bool visibleInThumbnail, bool impactCategoryCount, bool favoriteCriteria) {
    itemCommit().changeOccuredAndIsVisibleInThumbnailImpactCategoryCountFavoriteCriteria(
        visibleInThumbnail, impactCategoryCount, favoriteCriteria);
}

bool ItemInterationController::hasBeenUpdated() const { return commit_ && commit_->hasBeenUpdated(); }
bool ItemInterationController::requiereThumbnailRegeneration() const {
    return commit_ && commit_->requiereThumbnailRegeneration();
}
bool ItemInterationController::requiereCategoryCountRegeneration() const {
    return commit_ && commit_->requiereCategoryCountRegeneration();
}
bool ItemInterationController::requiereFavoriteCountChange() const {
    return commit_ && commit_->requiereFavoriteCountChange();
}
bool ItemInterationController::mustBeDeleted() const { return commit_ && commit_->mustBeDeleted(); }
bool ItemInterationController::hasBeenDeleted() const { return commit_ && commit_->hasBeenDeleted(); }
bool ItemInterationController::isSavingOnDisk() const { return commit_ && commit_->isSavingOnDisk(); }

bool ItemInterationController::commitChangesWithChangeNotification(bool notify, platform::Error* error) {
    platform::assertMainQueue();
    return itemCommit().commitChangesWithChangeNotificationFromContext(notify, error);
}

bool ItemInterationController::commitChangesWithChangeNotificationFromContext(bool notify, const std::string&,
                                                                            platform::Error* error) {
    return itemCommit().commitChangesWithChangeNotificationFromContext(notify, error);
}

void ItemInterationController::commitChangesWithChangeNotificationAsynch(bool notify,
                                                                        const CommitCompletion& completion) {
    itemCommit().commitChangesWithChangeNotificationAsynch(notify, completion);
}

bool ItemInterationController::firstMainThreadCommitOperation() { return itemCommit().firstMainThreadCommitOperation(); }

bool ItemInterationController::saveChangeOnDisk(platform::Error* error) { return itemCommit().saveChangeOnDisk(error); }

bool ItemInterationController::dataChangesAndThumbnailAreUpToDateNowWithSendNotification(bool notify,
                                                                                       platform::Error* error) {
    return itemCommit().dataChangesAndThumbnailAreUpToDateNowWithSendNotification(notify, error);
}

bool ItemInterationController::commitOnDiskFileInfo(platform::Error* error) {
    return itemCommit().commitOnDiskFileInfo(error);
}

bool ItemInterationController::commitOnDiskImportDoc(platform::Error* error) {
    return itemCommit().commitOnDiskImportDoc(error);
}

// ---- Search matching ----

ItemSearchReader& ItemInterationController::searchReader() {
    if (!searchReader_) searchReader_ = std::make_unique<ItemSearchReader>(*this);
    return *searchReader_;
}

std::map<std::string, int64_t> ItemInterationController::fullTextSearchWithString(const std::string& text) {
    return searchReader().fullTextSearchWithString(text);
}

std::map<std::string, int64_t> ItemInterationController::fullTextSearchWithString(
    const SearchQuery& query, std::optional<std::span<const int64_t>> plainCounts) {
    return searchReader().fullTextSearchWithString(query, plainCounts);
}

PlainWordCounts ItemInterationController::plainWordCountsOfItems(const ItemICList& items, const SearchQuery& query) {
    return ItemSearchReader::plainWordCountsOfItems(items, query);
}

}  // namespace kestrin
