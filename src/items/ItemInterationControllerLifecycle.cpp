// ItemInterationController: dates, synchronisation status and permissions.
#include <mutex>

#include "common/SystemVersionManager.h"
#include "items/IconGlyphs.h"
#include "items/ItemInterationController.h"
#include "items/ItemStatusManager.h"
#include "items/RelativeDate.h"
#include "items/TextFormat.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "store/ContextObject.h"
#include "store/ITEM.h"

namespace kestrin {

namespace {

struct SyncStatusRow {
    uint32_t status;
    const char* cardImage;
    const char* iconImage;
    const char* iconName;
};

constexpr SyncStatusRow kSyncStatusRows[] = {
    {31, "CardStatusFileiCloudNeedToBeDownloaded", "NeedDownload", IconGlyphs::kIconRefresh},
    {32, "CardStatusiCloudFileDownloading", "Downloading", IconGlyphs::kIconArrowDown},
    {33, "CardStatusFileiCloudNeedToBeUploaded", "NeedUpload", IconGlyphs::kIconRefresh},
    {34, "CardStatusiCloudFileUploading", "Uploading", IconGlyphs::kIconArrowUp},
    {40, "CardStatusiCloudFileInConflict", "Conflict", IconGlyphs::kIconWarningSign},
};

const SyncStatusRow* syncStatusRow(uint32_t status) {
    for (const auto& row : kSyncStatusRows)
        if (row.status == status) return &row;
    return nullptr;
}

std::mutex sourcesMutex;
ItemInterationController::SyncStatusSource iCloudSource;
ItemInterationController::SyncStatusSource dropboxSource;

constexpr uint32_t kSyncStatusOK = 100;

}  // namespace

// ---- Dates ----

std::optional<platform::Date> ItemInterationController::creationDate() const {
    platform::assertMainQueue();
    return informationIsNotAvailable() ? std::nullopt : item_->CREATED_DATE();
}

std::optional<platform::Date> ItemInterationController::lastModifDate() const {
    platform::assertMainQueue();
    if (informationIsNotAvailable()) return std::nullopt;
    auto modified = item_->MODIFIED_DATE();
    return modified ? modified : item_->CREATED_DATE();
}

std::string ItemInterationController::shortDateFormat(const platform::Date& date) {
    platform::assertMainQueue();
    return RelativeDate::shortDateFormat(date);
}

std::string ItemInterationController::dateFormat(const platform::Date& date) { return RelativeDate::dateFormat(date); }

std::string ItemInterationController::lastModificationDateShortFormat() const {
    platform::assertMainQueue();
    auto date = lastModifDate();
    return date ? shortDateFormat(*date) : std::string();
}

std::string ItemInterationController::lastCreationDateShortFormat() const {
    platform::assertMainQueue();
    auto date = creationDate();
    return date ? shortDateFormat(*date) : std::string();
}

std::string ItemInterationController::lastModificationDate() const {
    platform::assertMainQueue();
    auto date = lastModifDate();
    if (!date) return {};
    const auto age = RelativeDate::ageOfDate(*date, platform::Date::now());
    if (age == RelativeDate::Age::ThisYear || age == RelativeDate::Age::Older) return shortDateFormat(*date);
    return RelativeDate::modificationText(age);
}

std::string ItemInterationController::lastGroupedModificationDate() const {
    platform::assertMainQueue();
    auto date = lastModifDate();
    return date ? RelativeDate::modificationText(RelativeDate::ageOfDate(*date, platform::Date::now())) : std::string();
}

std::string ItemInterationController::lastGroupedCreationDate() const {
    platform::assertMainQueue();
    auto date = creationDate();
    return date ? RelativeDate::creationText(RelativeDate::ageOfDate(*date, platform::Date::now())) : std::string();
}

std::optional<std::string> ItemInterationController::creationDateLocalized() const {
    platform::assertMainQueue();
    auto date = creationDate();
    if (!date) return std::nullopt;
    return TextFormat::fillFormat("%@: %@", {platform::NSLocalizedString("Created on"), dateFormat(*date)});
}

std::optional<std::string> ItemInterationController::modifiedDateLocalized() const {
    platform::assertMainQueue();
    auto date = lastModifDate();
    if (!date) return std::nullopt;
    return TextFormat::fillFormat("%@: %@", {platform::NSLocalizedString("Modified"), dateFormat(*date)});
}

// ---- Synchronisation status ----

void ItemInterationController::setICloudStatusSource(SyncStatusSource source) {
    platform::assertMainQueue();
    std::lock_guard lock(sourcesMutex);
    iCloudSource = std::move(source);
}

void ItemInterationController::setDropboxStatusSource(SyncStatusSource source) {
    platform::assertMainQueue();
    std::lock_guard lock(sourcesMutex);
    dropboxSource = std::move(source);
}

uint32_t ItemInterationController::iCloudStatus() {
    platform::assertMainQueue();
    if (!context_ || !context_->isConnectedToRemoteServer()) return kSyncStatusOK;
    SyncStatusSource source;
    {
        std::lock_guard lock(sourcesMutex);
        source =
            TextFormat::startsWith(context_->name(), ContextObject::kiCloudKindName) ? iCloudSource : dropboxSource;
    }
    return source ? source(*this) : kSyncStatusOK;
}

std::optional<std::string> ItemInterationController::icloudStatusImageNameWithStatus(uint32_t status) {
    platform::assertMainQueue();
    const auto* row = syncStatusRow(status);
    return row ? std::optional<std::string>(row->cardImage) : std::nullopt;
}

std::optional<std::string> ItemInterationController::icloudStatusIconImageNameWithStatus(uint32_t status) {
    platform::assertMainQueue();
    const auto* row = syncStatusRow(status);
    return row ? std::optional<std::string>(row->iconImage) : std::nullopt;
}

std::optional<std::string> ItemInterationController::iCloudStatusIconStringWithStatus(uint32_t status) {
    platform::assertMainQueue();
    const auto* row = syncStatusRow(status);
    return row ? std::optional<std::string>(IconGlyphs::stringForIconName(row->iconName)) : std::nullopt;
}

std::optional<std::string> ItemInterationController::iCloudStatusThumbnailWithStatus(uint32_t status) {
    platform::assertMainQueue();
    const auto name = icloudStatusImageNameWithStatus(status);
    if (!name) return std::nullopt;
    return TextFormat::fillFormat("%@_%@.png", {*name, SystemVersionManager::isIphone() ? "iPhone" : "iPad"});
}

std::optional<std::string> ItemInterationController::iCloudStatusIconString() {
    platform::assertMainQueue();
    return iCloudStatusIconStringWithStatus(iCloudStatus());
}

bool ItemInterationController::canItemBeDeleted() { return status() != CacheThumbnailGenerating; }

}  // namespace kestrin
