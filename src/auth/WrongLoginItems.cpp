#include "auth/WrongLoginItems.h"


#include "auth/BreakInThumbnail.h"
#include "auth/WrongLoginRecordList.h"
#include "crypto/CryptoHelper.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/log/DDLog.h"
#include "store/EncFileManagement.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using platform::NSFileManager;
using platform::Value;

std::mutex& sharedMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<WrongLoginItems>& sharedSlot() {
    static std::shared_ptr<WrongLoginItems> slot;
    return slot;
}

// Writes owner-only and keeps the file out of device backups.
bool writePrivateFile(const fs::path& path, const platform::Bytes& bytes) {
    platform::Error error;
    if (!NSFileManager::writeAtomically(path, bytes, NSFileManager::Protection::Complete, &error)) {
        DDLogError("error while writing {}: {}", path.filename().string(), error.localizedDescription());
        return false;
    }
    NSFileManager::setExcludedFromBackup(path, true);
    return true;
}

}  // namespace

std::shared_ptr<WrongLoginItems> WrongLoginItems::sharedInstance() {
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    if (!slot) {
        slot = std::make_shared<WrongLoginItems>();
        slot->load();
    }
    return slot;
}

void WrongLoginItems::resetSharedInstance() {
    std::lock_guard lock(sharedMutex());
    sharedSlot().reset();
}

std::optional<fs::path> WrongLoginItems::folder() { return EncFileManagement::dirLogWrongLoginAttemps(); }

std::optional<fs::path> WrongLoginItems::recordFile() {
    auto dir = folder();
    if (!dir) return std::nullopt;
    return *dir / kFileName;
}

bool WrongLoginItems::isUUIDForm(const std::string& text) { return WrongLoginRecordList::isUUIDForm(text); }

void WrongLoginItems::load() {
    items_.clear();
    auto file = recordFile();
    if (!file || !NSFileManager::fileExistsAtPath(*file)) return;
    std::error_code ec;
    const auto size = fs::file_size(*file, ec);
    std::optional<WrongLoginRecordList::Parsed> parsed;
    if (!ec && size <= kMaxFileBytes) {
        if (auto bytes = NSFileManager::contentsAtPath(*file)) parsed = WrongLoginRecordList::parse(*bytes);
    }
    if (!parsed) {
        platform::Error error;
        auto aside = NSFileManager::moveItemAsideAtPath(*file, &error);
        DDLogError("The break-in record file cannot be read; {}", aside ? "kept aside as " + aside->filename().string()
                                                                        : "it stays: " + error.localizedDescription());
        return;
    }
    items_ = std::move(parsed->records);
    const std::size_t skipped = parsed->skipped;
    if (skipped) DDLogWarn("{} break-in records of the wrong form were skipped", skipped);
}

bool WrongLoginItems::addWrongLoginWithPassword(const std::optional<std::string>& password,
                                                const std::optional<platform::Date>& date,
                                                const std::optional<platform::Bytes>& spyImageData) {
    if (!password && !date && !spyImageData) return false;
    auto dir = folder();
    if (!dir) return false;
    const std::string uuid = CryptoHelper::getUUID();
    Value record;
    if (password) record.set(kPasswordKey, *password);
    record.set(kDateKey, date.value_or(platform::Date::now()));
    record.set(kUUIDKey, uuid);
    if (spyImageData) {
        if (writePrivateFile(*dir / uuid, *spyImageData)) record.set(kPhotoKey, uuid);
        else DDLogError("error while writing image data as : {}", uuid);
        if (auto thumbnail = BreakInThumbnail::pngThumbnailOfPhoto(*spyImageData))
            writePrivateFile(*dir / (uuid + kThumbnailSuffix), *thumbnail);
    } else {
        record.set(kPhotoKey, std::string());
    }
    items_.push_back(std::move(record));
    return saveAsFile();
}

bool WrongLoginItems::deleteItem(const Value& item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return false;
    if (auto photo = photoPathForItem(*it)) NSFileManager::removeItemAtPath(*photo);
    if (auto thumbnail = thumbnailPathForItem(*it)) NSFileManager::removeItemAtPath(*thumbnail);
    items_.erase(it);
    return saveAsFile();
}

bool WrongLoginItems::deleteAllItems() {
    items_.clear();
    if (auto dir = folder()) {
        std::error_code ec;
        for (fs::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec)) {
            DDLogInfo("Removing item:{} ", it->path().filename().string());
            platform::Error error;
            if (!NSFileManager::removeItemAtPath(it->path(), &error))
                DDLogError("error while removing item:{} reason : {}", it->path().filename().string(),
                           error.localizedDescription());
        }
    }
    return saveAsFile();
}

bool WrongLoginItems::saveAsFile() {
    auto file = recordFile();
    if (!file) return false;
    return writePrivateFile(*file, WrongLoginRecordList::serialize(items_));
}

std::optional<fs::path> WrongLoginItems::photoPathForItem(const Value& item) {
    auto name = WrongLoginRecordList::photoName(item);
    auto dir = folder();
    if (!name || !dir) return std::nullopt;
    return *dir / *name;
}

std::optional<fs::path> WrongLoginItems::thumbnailPathForItem(const Value& item) {
    auto photo = photoPathForItem(item);
    if (!photo) return std::nullopt;
    return photo->parent_path() / (photo->filename().string() + kThumbnailSuffix);
}

std::string WrongLoginItems::formatedDateStringForItem(const Value& item) {
    const platform::Date* date = item[kDateKey].date();
    if (!date) return {};
    platform::NSDateFormatter formatter;
    formatter.setDateStyle(platform::NSDateFormatter::Style::Long);
    formatter.setTimeStyle(platform::NSDateFormatter::Style::Medium);
    return formatter.stringFromDate(*date);
}

std::string WrongLoginItems::formatedCodeStringForItem(const Value& item) {
    const std::string* code = item[kPasswordKey].string();
    return platform::NSLocalizedString("Code : ") + (code ? *code : std::string());
}

}  // namespace kestrin
