/*
 * Keeps the list of failed unlock attempts with their photos, in memory and on disk. Until a
 * break-in key exists, files are written in the clear; afterwards they are sealed to its public
 * half, which can be read while locked, and opened with the private half, held from a main vault
 * login to the logout. An attempt made while locked goes to a pending file of its own, and the
 * next such login merges these files into the list. The shared instance loads first and then
 * follows the login state, which drives opening and closing.
 */
#include "auth/WrongLoginItems.h"

#include <algorithm>

#include "auth/BreakInKeyFile.h"
#include "auth/BreakInThumbnail.h"
#include "auth/WrongLoginRecordList.h"
#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/SealedBox.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/log/DDLog.h"
#include "store/AuthenticationManagement.h"
#include "store/EncFileManagement.h"
#include "store/Vault.h"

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

// The roles a sealed file is bound to: a photo cannot pass for the list.
constexpr std::string_view kListRole = "wrongloginFile.txt";
constexpr std::string_view kPhotoRole = "photo";
constexpr std::string_view kThumbnailRole = "thumbnail";
constexpr std::string_view kPendingRole = "record";

std::span<const uint8_t> roleBytes(std::string_view role) {
    return {reinterpret_cast<const uint8_t*>(role.data()), role.size()};
}

// The size is checked before reading, so an oversized file is not loaded; a file of exactly
// maxBytes passes.
std::optional<platform::Bytes> readRecordFileBytes(const fs::path& path, std::size_t maxBytes) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size > maxBytes) return std::nullopt;
    return NSFileManager::contentsAtPath(path);
}

// Moving instead of deleting keeps the data and frees the name for a new file. A failed move is
// only logged.
void keepAside(const fs::path& path, std::string_view what) {
    platform::Error error;
    auto aside = NSFileManager::moveItemAsideAtPath(path, &error);
    DDLogError("The break-in {} {} cannot be opened; {}", what, path.filename().string(),
               aside ? "kept aside as " + aside->filename().string() : "it stays: " + error.localizedDescription());
}

bool isPendingName(const std::string& name) {
    const std::string suffix = WrongLoginItems::kPendingSuffix;
    return name.size() > suffix.size() && name.ends_with(suffix) &&
           WrongLoginRecordList::isUUIDForm(name.substr(0, name.size() - suffix.size()));
}

}  // namespace

std::shared_ptr<WrongLoginItems> WrongLoginItems::sharedInstance() {
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    if (!slot) {
        // The slot is filled before followLogin, which compares it with this to get its weak
        // pointer. The mutex is held and not recursive, so nothing called from here may ask for
        // sharedInstance.
        slot = std::make_shared<WrongLoginItems>();
        slot->load();
        slot->followLogin();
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
    auto dir = folder();
    // Sealed records wait for the unlock; so does a list in the clear once the
    // key exists (the unlock seals it).
    if (dir && BreakInKeyFile::readPublicKey(*dir / BreakInKeyFile::kFileName)) return;
    auto bytes = readRecordFileBytes(*file, kMaxFileBytes);
    // A sealed list whose key file cannot be read does not count as damaged: it stays in place
    // instead of being moved aside.
    if (bytes && SealedBox::hasSealedForm(*bytes)) return;
    std::optional<WrongLoginRecordList::Parsed> parsed;
    if (bytes) parsed = WrongLoginRecordList::parse(*bytes);
    if (!parsed) {
        keepAside(*file, "record file");
        return;
    }
    items_ = std::move(parsed->records);
    const std::size_t skipped = parsed->skipped;
    if (skipped) DDLogWarn("{} break-in records of the wrong form were skipped", skipped);
}

void WrongLoginItems::followLogin() {
    std::weak_ptr<WrongLoginItems> weak;
    // The observer holds a weak pointer so that it does not keep the instance alive. For an
    // instance outside the slot the pointer stays empty and later login changes do not reach it.
    if (auto self = sharedSlot(); self.get() == this) weak = self;
    loginObserver_ = Vault::app()->authentication()->addObserverForKey(
        AuthenticationManagement::kIsAuthenticatedKey, [weak](const std::string&, bool prior) {
            // The notice sent before the change is skipped, as the login state still has its old
            // value.
            if (prior) return;
            if (auto self = weak.lock()) self->loginChanged();
        });
    // The login may have happened before the observer was added, so the present state is handled
    // at once.
    loginChanged();
}

void WrongLoginItems::loginChanged() {
    if (!AuthenticationManagement::isAuthenticated()) {
        // Records kept in the clear (before the first unlock made the key) stay listed.
        if (isOpen()) close();
        return;
    }
    // Only the main vault's key opens the records; the decoy vault never shows them.
    const auto vault = Vault::app();
    if (isOpen() || vault->authentication()->keyFilePath() != EncFileManagement::fileAppKeys()) return;
    if (auto dataKey = vault->dataKeys()->getDataKeyForDevice(CryptoHelper::getDeviceID()))
        openWithDataKey(dataKey->span());
}

// Clearing keeps the vector's capacity, so shrink_to_fit asks for the storage back. The list is
// read from disk again at the next opening.
void WrongLoginItems::close() {
    privateKey_.reset();
    items_.clear();
    items_.shrink_to_fit();
}

// While open, the public key is derived from the private one; while locked, it is read from the
// key file. When there is none, callers write in the clear.
std::optional<platform::Bytes> WrongLoginItems::sealingKey() const {
    if (privateKey_) return SealedBox::publicKeyOf(privateKey_->span());
    auto dir = folder();
    if (!dir) return std::nullopt;
    return BreakInKeyFile::readPublicKey(*dir / BreakInKeyFile::kFileName);
}

// A missing file must be caught here: with a key at hand, opened takes absent bytes for a damaged
// file and would try to move it aside.
std::optional<platform::Bytes> WrongLoginItems::readOpened(const fs::path& path, std::string_view role,
                                                           std::size_t maxBytes) {
    if (!NSFileManager::fileExistsAtPath(path)) return std::nullopt;
    return opened(path, readRecordFileBytes(path, maxBytes), role);
}

// Clear bytes pass through with or without a key. Sealed bytes without the private key give
// nothing and leave the file alone; with the key, a file that is unreadable, too large or sealed
// for another role is moved aside.
std::optional<platform::Bytes> WrongLoginItems::opened(const fs::path& path, std::optional<platform::Bytes> bytes,
                                                       std::string_view role) {
    if (bytes && !SealedBox::hasSealedForm(*bytes)) return bytes;  // written before the records were sealed
    if (!privateKey_) return std::nullopt;
    if (bytes) {
        if (auto plain = SealedBox::open(*bytes, privateKey_->span(), roleBytes(role)))
            return platform::Bytes(plain->data(), plain->data() + plain->size());
    }
    keepAside(path, role);
    return std::nullopt;
}

// With a key, failed sealing ends in false and never falls back to writing the plain bytes.
bool WrongLoginItems::writeRecordFile(const fs::path& path, const platform::Bytes& plain, std::string_view role,
                                      const std::optional<platform::Bytes>& publicKey) {
    if (!publicKey) return writePrivateFile(path, plain);
    auto sealed = SealedBox::seal(plain, *publicKey, roleBytes(role));
    if (!sealed) {
        DDLogError("The break-in {} could not be sealed", role);
        return false;
    }
    return writePrivateFile(path, *sealed);
}

// Answers whether the key was opened, so a later failure to save the list still gives true. The
// private key is stored only after its public half was derived, so an earlier failure leaves the
// old state.
bool WrongLoginItems::openWithDataKey(std::span<const uint8_t> dataKey) {
    auto dir = folder();
    if (!dir) return false;
    auto privateKey = BreakInKeyFile::openOrCreate(*dir / BreakInKeyFile::kFileName, dataKey);
    if (!privateKey) return false;
    auto publicKey = SealedBox::publicKeyOf(privateKey->span());
    if (!publicKey) return false;
    privateKey_ = std::move(*privateKey);

    items_.clear();
    const fs::path file = *dir / kFileName;
    const bool listExisted = NSFileManager::fileExistsAtPath(file);
    auto stored = listExisted ? readRecordFileBytes(file, kMaxFileBytes) : std::nullopt;
    // Must be noted before stored is moved into opened below.
    const bool listWasSealed = stored && SealedBox::hasSealedForm(*stored);
    bool listRead = false;
    if (auto bytes = listExisted ? opened(file, std::move(stored), kListRole) : std::nullopt) {
        if (auto parsed = WrongLoginRecordList::parse(*bytes)) {
            items_ = std::move(parsed->records);
            listRead = true;
            if (parsed->skipped) DDLogWarn("{} break-in records of the wrong form were skipped", parsed->skipped);
        } else {
            keepAside(file, "record file");
        }
    }
    std::vector<fs::path> joined;
    joinPendingRecords(*dir, joined);
    sealClearPhotos(*dir, *publicKey);
    // The list is rewritten only when it changes: records joined, a list
    // still in the clear to seal, or one kept aside to replace. An unlock
    // otherwise writes nothing.
    const bool unchanged = joined.empty() && (listRead ? listWasSealed : !listExisted);
    // With no list file and nothing joined, listRead is false and !listExisted is true, so no
    // empty list is written. A list read in the clear gives listWasSealed false and is saved
    // again, now sealed.
    if (unchanged) return true;
    // The list holds the joined records before their own files go: a record
    // is never in neither.
    if (!saveAsFile()) return true;
    // If the save failed, or the app stops before these removals, the pending files remain; the
    // next unlock joins them again and drops the records the list already has.
    for (const auto& path : joined) NSFileManager::removeItemAtPath(path);
    return true;
}

void WrongLoginItems::joinPendingRecords(const fs::path& dir, std::vector<fs::path>& joined) {
    auto names = NSFileManager::contentsOfDirectoryAtPath(dir);
    if (!names) return;
    std::vector<Value> pending;
    for (const auto& name : *names) {
        if (!isPendingName(name)) continue;
        const fs::path path = dir / name;
        auto bytes = readOpened(path, kPendingRole, kMaxFileBytes);
        if (!bytes) continue;
        auto parsed = WrongLoginRecordList::parse(*bytes);
        if (!parsed) {
            keepAside(path, "record");
            continue;
        }
        for (auto& record : parsed->records) pending.push_back(std::move(record));
        joined.push_back(path);
    }
    // Directory order says nothing about time. Only the new records are sorted, and those with
    // equal dates keep their reading order.
    std::stable_sort(pending.begin(), pending.end(), [](const Value& a, const Value& b) {
        return *a[kDateKey].date() < *b[kDateKey].date();
    });
    for (auto& record : pending) {
        const std::string* uuid = record[kUUIDKey].string();
        // Records appended in this loop are compared too, so one UUID held by two pending files
        // enters once; a record without a UUID is added regardless.
        const bool known = uuid && std::any_of(items_.begin(), items_.end(), [&](const Value& item) {
                               const std::string* other = item[kUUIDKey].string();
                               return other && *other == *uuid;
                           });
        if (!known) items_.push_back(std::move(record));
    }
}

// Photos stored before the key existed are sealed in place. Sealed ones are skipped, so later
// unlocks do not write them again; one that could not be written is tried again at the next
// unlock.
void WrongLoginItems::sealClearPhotos(const fs::path& dir, const platform::Bytes& publicKey) {
    for (const auto& item : items_) {
        auto name = WrongLoginRecordList::photoName(item);
        if (!name) continue;
        for (const auto& [path, role] : {std::pair{dir / *name, kPhotoRole},
                                         std::pair{dir / (*name + kThumbnailSuffix), kThumbnailRole}}) {
            if (!NSFileManager::fileExistsAtPath(path)) continue;
            auto bytes = readRecordFileBytes(path, kMaxPhotoBytes);
            if (!bytes || SealedBox::hasSealedForm(*bytes)) continue;
            writeRecordFile(path, *bytes, role, publicKey);
        }
    }
}

// Reading can move the file: one that does not open with the key is put aside, and later calls
// find nothing.
std::optional<platform::Bytes> WrongLoginItems::photoDataForItem(const Value& item) {
    auto path = photoPathForItem(item);
    if (!path) return std::nullopt;
    return readOpened(*path, kPhotoRole, kMaxPhotoBytes);
}

std::optional<platform::Bytes> WrongLoginItems::thumbnailDataForItem(const Value& item) {
    auto path = thumbnailPathForItem(item);
    if (!path) return std::nullopt;
    return readOpened(*path, kThumbnailRole, kMaxPhotoBytes);
}

// One UUID ties the attempt together: it names the record, the photo and, with a suffix, the
// thumbnail and the pending file.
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
    // Sealed to the break-in key when there is one, so that nothing of the
    // attempt is readable on disk while locked.
    const auto publicKey = sealingKey();
    if (spyImageData) {
        if (writeRecordFile(*dir / uuid, *spyImageData, kPhotoRole, publicKey)) record.set(kPhotoKey, uuid);
        else DDLogError("error while writing image data as : {}", uuid);
        if (auto thumbnail = BreakInThumbnail::pngThumbnailOfPhoto(*spyImageData))
            writeRecordFile(*dir / (uuid + kThumbnailSuffix), *thumbnail, kThumbnailRole, publicKey);
    } else {
        // An empty name marks an attempt without a photo; a photo that could not be written leaves
        // the key unset.
        record.set(kPhotoKey, std::string());
    }
    items_.push_back(record);
    // saveAsFile handles the open state and the one without a key. Locked with a key it would
    // refuse, so the record gets its own file.
    if (isOpen() || !publicKey) return saveAsFile();
    return writeRecordFile(*dir / (uuid + kPendingSuffix), WrongLoginRecordList::serialize({record}), kPendingRole,
                           publicKey);
}

bool WrongLoginItems::deleteItem(const Value& item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return false;
    // The files go first, because erasing the record invalidates the iterator that names them.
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
            // The key stays: the records written from now on are sealed to it.
            if (it->path().filename() == BreakInKeyFile::kFileName) continue;
            DDLogInfo("Removing item:{} ", it->path().filename().string());
            platform::Error error;
            if (!NSFileManager::removeItemAtPath(it->path(), &error))
                DDLogError("error while removing item:{} reason : {}", it->path().filename().string(),
                           error.localizedDescription());
        }
    }
    // Writes an empty list. The answer is that of this save; a file that could not be removed is
    // only logged.
    return saveAsFile();
}

bool WrongLoginItems::saveAsFile() {
    auto file = recordFile();
    if (!file) return false;
    const auto publicKey = sealingKey();
    // While locked the sealed list cannot be read, so it is never rewritten:
    // new records wait in their own files.
    if (publicKey && !isOpen()) return false;
    // The role must be the one openWithDataKey opens the list with, or the next unlock would put
    // it aside.
    return writeRecordFile(*file, WrongLoginRecordList::serialize(items_), kListRole, publicKey);
}

std::optional<fs::path> WrongLoginItems::photoPathForItem(const Value& item) {
    auto name = WrongLoginRecordList::photoName(item);
    auto dir = folder();
    if (!name || !dir) return std::nullopt;
    return *dir / *name;
}

// Derived from the photo's path, so a record without a photo name has no thumbnail either; the
// suffix matches what addWrongLoginWithPassword wrote.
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

// A record without a code shows the label alone.
std::string WrongLoginItems::formatedCodeStringForItem(const Value& item) {
    const std::string* code = item[kPasswordKey].string();
    return platform::NSLocalizedString("Code : ") + (code ? *code : std::string());
}

}  // namespace kestrin
