/*
 * Packs the files of the user's stores, with the keys to read them, into one zip archive in the
 * backup folder. write first does on the main queue what needs live objects: it exports the keys,
 * takes the shared flight, empties the folder and takes a snapshot of the stores. A block on a
 * global queue then measures, stages and zips, working from those copies. Once the flight is
 * taken, the ways out go through deliver, which ends it; the staging folder is gone by the time
 * the background block delivers.
 */
#include "backup/BackupArchiveWriter.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>

#include "backup/ArchiveFolderFlight.h"
#include "backup/StagingTree.h"
#include "common/NSDate+Formatter.h"
#include "crypto/CryptoHelper.h"
#include "crypto/CryptoSettings.h"
#include "items/CategoryInteractionController.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/PropertyList.h"
#include "platform/log/DDLog.h"
#include "settings/SettingsKeys.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/NSURL+file_information.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassMain.h"
#include "store/Vault.h"
#include "store/ZippingHelper.h"

namespace fs = std::filesystem;

namespace kestrin {

namespace {

SingleFlight& flight() { return archiveFolderFlight(); }

std::mutex& measurerMutex() {
    static std::mutex mutex;
    return mutex;
}

// Empty until setSizeMeasurer fills it; it is read and written under measurerMutex().
BackupArchiveWriter::SizeMeasurer& measurerSlot() {
    static BackupArchiveWriter::SizeMeasurer measurer;
    return measurer;
}

// The measurer is copied under the lock and called outside it, so a slow measurement does not hold
// up setSizeMeasurer, and a measurer may call that function itself without a deadlock.
int64_t measure(const fs::path& folder) {
    BackupArchiveWriter::SizeMeasurer measurer;
    {
        std::lock_guard lock(measurerMutex());
        measurer = measurerSlot();
    }
    return measurer ? measurer(folder) : file_information::sizeInBytes(folder);
}

// The parameter is an unsigned char because std::tolower is undefined for the negative values a
// plain char can hold.
std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Identifiers are compared without regard to case, so both sides of each lookup go through
// lowercase; duplicates fall together in the set.
std::set<std::string> lowercased(const std::vector<std::string>& identifiers) {
    std::set<std::string> result;
    for (const auto& identifier : identifiers) result.insert(lowercase(identifier));
    return result;
}

std::string replaced(std::string text, char from, const std::string& to) {
    std::string result;
    for (char c : text) {
        if (c == from)
            result += to;
        else
            result += c;
    }
    return result;
}

platform::Value dataOf(const std::string& text) { return platform::Value(platform::Bytes(text.begin(), text.end())); }

// The keys to export: the key file as stored (automatic), or the unlocked
// keys under the backup key of the password.
platform::Value::Dictionary exportedKeys(const DataKeyFactory& dataKeys, const std::optional<std::string>& password) {
    // Whichever way the keys are obtained, an empty dictionary makes write give up before it
    // touches the backup folder.
    if (!password) return dataKeys.getAllEncryptedDataKeys();
    const SecureBytes key = ImportExportUtil::backupEncryptionKeyWithPassword(*password);
    platform::Value::Dictionary keys;
    for (auto& [device, sealed] : dataKeys.exportKeys(key.span())) keys.emplace(device, platform::Value(sealed));
    return keys;
}

// Describes the device, the kind of main password and the time for an automatic backup. The values
// are stored as bytes, and a missing password type becomes an empty one.
platform::Value::Dictionary automaticHeader() {
    const auto type = PasswordClass::mainPassword()->passwordType();
    return {
        {ImportExportUtil::kHeaderDeviceKey, dataOf(CryptoHelper::getDeviceID())},
        {ImportExportUtil::kHeaderNameKey, dataOf(platform::DeviceProfile::current().name)},
        {ImportExportUtil::kHeaderTypeKey, dataOf(type.value_or(""))},
        {ImportExportUtil::kHeaderDateKey, dataOf(Formatter::universalDateString(platform::Date::now()))},
    };
}

// Empties the folder (made when missing); NO when that fails.
bool emptyFolder(const fs::path& folder) {
    // remove_all reports no error for a folder that does not exist, so a first backup passes here
    // and the folder is made below.
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (ec) return false;
    fs::create_directories(folder, ec);
    if (ec) return false;
    // By default the given mode replaces the old one, which leaves group and others no access.
    fs::permissions(folder, fs::perms::owner_all, ec);
    return true;
}

// Ends the flight and calls the completion in one block on the main queue, in that order, so the
// completion may start another backup or a restore at once. It must be called once for each
// successful tryBegin and not after a refused one, where it would end the run of somebody else.
void deliver(const ImportExportUtil::TextCompletion& completion, bool ok, std::optional<std::string> text) {
    platform::DispatchQueue::main()->async([completion, ok, text = std::move(text)] {
        flight().end();
        if (completion) completion(ok, text);
    });
}

// Places every store's entries in the staging folder: the first store that
// holds a name wins; any other failure fails the staging.
bool stage(const BackupArchiveWriter::Snapshot& snapshot, const std::set<std::string>& excludedFolders,
           const fs::path& staging) {
    const fs::path tree = ImportExportUtil::userDataURLWithRoot(staging);
    const fs::path records = ImportExportUtil::userContextKeysURLWithRoot(staging);
    std::error_code ec;
    fs::create_directories(tree, ec);
    fs::create_directories(records, ec);
    if (ec) return false;
    auto placeAll = [&](const fs::path& from, const fs::path& to, bool excluding) {
        std::error_code listing;
        // A store without this folder has nothing to add and does not fail the backup.
        if (!fs::is_directory(from, listing)) return true;
        for (fs::directory_iterator it(from, listing), end; !listing && it != end; it.increment(listing)) {
            const std::string name = it->path().filename().string();
            // Only the data trees are filtered. The set holds names such as "c_ab12", so a folder
            // "C_AB12" is lowercased first and then matches.
            if (excluding && excludedFolders.count(lowercase(name))) continue;
            platform::Error error;
            // Only Failed stops the staging; a name that an earlier store has already placed is
            // passed over.
            if (StagingTree::place(it->path(), to / name, &error) == StagingTree::Result::Failed) {
                DDLogError("backup: an entry could not be staged: {}", error.localizedDescription());
                return false;
            }
        }
        // An error while listing ends the loop just as the last entry does, so it is checked here
        // to keep a partial listing from passing as a complete one.
        return !listing;
    };
    // The order of the stores in the snapshot matters, since it decides which of them supplies a
    // name that several hold.
    for (const auto& store : snapshot.stores)
        if (!placeAll(store.tree, tree, true) || !placeAll(store.keyRecords, records, false)) return false;
    return true;
}

}  // namespace

void BackupArchiveWriter::setSizeMeasurer(SizeMeasurer measurer) {
    std::lock_guard lock(measurerMutex());
    measurerSlot() = std::move(measurer);
}

// The flight is shared with the restore and the sharing packages, so this is true while any of
// those runs, not just during a backup.
bool BackupArchiveWriter::isRunning() { return flight().isRunning(); }

// Reduces the stores to paths and a count while on the main queue, so the background block need
// not touch the store objects.
BackupArchiveWriter::Snapshot BackupArchiveWriter::snapshot(const std::vector<std::string>& excludedCategoryIDs) {
    platform::assertMainQueue();
    const auto excluded = lowercased(excludedCategoryIDs);
    Snapshot result;
    const auto vault = Vault::app();
    for (const auto& store : ContextManagement::sharedInstance()->userAvailableFileContext()) {
        result.stores.push_back({store->contextRootDirectoryPath(), store->dataKeyDirectory()});
        // The store's folders are already in the list at this point: a store without a context is
        // still backed up, but its items are missing from the count.
        if (!store->moc()) continue;
        for (const auto& category : store->catICs()) {
            const auto identifier = category->categoryId();
            // Excluded categories are left out of the count here and out of the archive by folder
            // name in stage. A category without an identifier cannot be excluded and is counted.
            if (identifier && excluded.count(lowercase(*identifier))) continue;
            result.itemCount +=
                CategoryInteractionController::CategoryInteractionControllerWithCat(category, vault)->itemCount();
        }
    }
    return result;
}

// The count becomes part of the name, so 12 items give "(12_items)". The extension tells the two
// kinds apart: vqbx for a backup with a password, vqbd for an automatic one.
std::string BackupArchiveWriter::backupName(bool automatic, int64_t itemCount) {
    const auto now = platform::Date::now();
    const std::string items = "(" + std::to_string(itemCount) + "_items)";
    if (!automatic) return platform::NSDateFormatter("yyyy-MM-dd_HH-mm-ss").stringFromDate(now) + "_" + items + ".vqbx";
    platform::NSDateFormatter date;
    date.setDateStyle(platform::NSDateFormatter::Style::Short);
    platform::NSDateFormatter time;
    time.setTimeStyle(platform::NSDateFormatter::Style::Medium);
    std::string device = platform::DeviceProfile::current().name;
    // Spaces are taken out of the device name: "My Phone" becomes "MyPhone".
    device.erase(std::remove(device.begin(), device.end(), ' '), device.end());
    // A slash in the short date would be read as a folder separator once the name is joined to the
    // backup folder, so "5/3" becomes "5-3"; the colons of the time are replaced in the same way.
    // The parts are date, device, count and time.
    return replaced(date.stringFromDate(now), '/', "-") + "_" + device + "_" + items + "_" +
           replaced(time.stringFromDate(now), ':', "-") + ".vqbd";
}

void BackupArchiveWriter::write(const std::optional<std::string>& password,
                                const std::vector<std::string>& excludedCategoryIDs,
                                const ImportExportUtil::Progress& progress,
                                const ImportExportUtil::TextCompletion& completion) {
    platform::assertMainQueue();
    // A missing password is what makes a backup automatic, and this decides the form of the keys,
    // the name and whether there is a header.
    const bool automatic = !password;
    platform::Value::Dictionary keys = exportedKeys(*Vault::app()->dataKeys(), password);
    // Nothing has been taken or changed yet, so there is no flight to end. The completion runs
    // before write returns here, while the later ways out queue it.
    if (keys.empty()) {
        ErrorManagement::displayCriticalErrorMessage(std::string("Keys cannot be exported for backup. Automated: ") +
                                                     (automatic ? "YES" : "NO"));
        if (completion) completion(false, std::nullopt);
        return;
    }
    // A refusal queues the completion itself instead of using deliver, because the flight belongs
    // to the run that holds it.
    if (!flight().tryBegin()) {
        DDLogWarn("backup: a backup is already being written");
        platform::DispatchQueue::main()->async([completion] {
            if (completion) completion(false, std::nullopt);
        });
        return;
    }
    const auto exportFolder = EncFileManagement::dirBackup();
    // The folder is emptied only with the flight in hand, since another run might be using it.
    // This also removes the previous archive, so whoever wants to keep one must have copied it
    // elsewhere. The staging folder comes second because it lies inside the first.
    if (!exportFolder || !emptyFolder(*exportFolder) || !emptyFolder(*exportFolder / ImportExportUtil::kStagingFolder)) {
        deliver(completion, false, std::nullopt);
        return;
    }
    Snapshot stores = snapshot(excludedCategoryIDs);
    const std::string name = backupName(automatic, stores.itemCount);
    platform::Value::Dictionary header = automatic ? automaticHeader() : platform::Value::Dictionary{};
    std::set<std::string> excludedFolders;
    // Builds the folder names that stage skips: the identifier "AB12" becomes "c_ab12".
    for (const auto& identifier : lowercased(excludedCategoryIDs)) excludedFolders.insert("c_" + identifier);

    // Everything is captured by value because write has returned by the time the block runs.
    platform::DispatchQueue::global()->async([=, keys = std::move(keys), stores = std::move(stores),
                                              header = std::move(header), folder = *exportFolder] {
        const fs::path staging = folder / ImportExportUtil::kStagingFolder;
        auto cleanUp = [staging] {
            std::error_code ignored;
            fs::remove_all(staging, ignored);
        };
        int64_t total = 0;
        // Whole stores are measured, with the excluded categories in them, before a single entry
        // is staged.
        for (const auto& store : stores.stores) total += measure(store.tree) + measure(store.keyRecords);
        // A total equal to the maximum is refused too. The text delivered is a message for the
        // user here, not a path.
        if (total >= ImportExportUtil::kMaximumBackupBytes) {
            cleanUp();
            deliver(completion, false, platform::NSLocalizedString(ImportExportUtil::kTooLargeMessage));
            return;
        }
        const fs::path archive = folder / name;
        bool ok = stage(stores, excludedFolders, staging);
        // The keys and the header are written beside the staging folder, then placed in it.
        const fs::path keysFile = ImportExportUtil::dataKeyURLWithRoot(folder);
        // Only Placed will do here, unlike in stage: if a store had already supplied an entry of
        // this name, the archive would carry that one in place of the exported keys.
        ok = ok && platform::PropertyList::writeFile(platform::Value(keys), keysFile,
                                                     platform::PropertyList::Format::XML) &&
             StagingTree::place(keysFile, ImportExportUtil::dataKeyURLWithRoot(staging), nullptr) ==
                 StagingTree::Result::Placed;
        if (ok && automatic) {
            const fs::path headerFile = ImportExportUtil::saltURLWithRoot(folder);
            ok = platform::PropertyList::writeFile(platform::Value(header), headerFile,
                                                   platform::PropertyList::Format::XML) &&
                 StagingTree::place(headerFile, ImportExportUtil::saltURLWithRoot(staging), nullptr) ==
                     StagingTree::Result::Placed;
        }
        if (ok) {
            std::vector<fs::path> entries;
            std::error_code ec;
            // Only the top level is listed; the folders among the entries are handed to the zip
            // helper as they are.
            for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec))
                entries.push_back(it->path());
            // A directory is listed in no set order, so sorting gives the archive the same order
            // of entries each time.
            std::sort(entries.begin(), entries.end());
            platform::Error error;
            // The zip password comes from CryptoSettings for both kinds of backup; the password
            // given to write is used only for the exported keys.
            ok = !ec && ZippingHelper::zipFilesZipFilePathPasswordProgress(
                            entries, archive, CryptoSettings::archivePassword(),
                            [progress](double fraction) {
                                // The fractions arrive on this background queue and are passed on
                                // to the main queue, where callers expect their progress.
                                if (progress) platform::DispatchQueue::main()->async([progress, fraction] { progress(fraction); });
                            },
                            &error);
            if (!ok) DDLogError("backup: the archive could not be written: {}", error.localizedDescription());
        }
        // The staging folder goes before the result is delivered, because the flight ends there
        // and the next run may then use the same folder.
        cleanUp();
        if (!ok) {
            std::error_code ignored;
            // A partly written archive is removed, so the path delivered with the failure no
            // longer leads to a file; receivers must look at the success flag before they use it.
            fs::remove(archive, ignored);
            deliver(completion, false, archive.string());
            return;
        }
        // Queued ahead of deliver, so on the main queue the name of the last backup is already
        // stored when the completion runs.
        platform::DispatchQueue::main()->async([name] {
            platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(name),
                                                                        kLastBackupNameKey);
        });
        deliver(completion, true, archive.string());
    });
}

}  // namespace kestrin
