/*
 * Keeps a custom zone in the user's private CloudKit database with a subscription to it, and
 * saves, fetches and deletes records there. initCloudKitWithCompletion settles the zone, then the
 * subscription, and notes both in the user defaults so that later runs skip the requests;
 * fetchRecordWithID and recordWithType yield no record until a zone is set. The change fetches
 * lead into fetchPages, which goes from page to page by change token, kept in a file between runs.
 * Answers of the service reach callers through the main queue. A shared_ptr must own the manager,
 * as requests hold on to it.
 */
#include "sync/cloudkit/AAPLCloudManager.h"

#include <mutex>
#include <variant>
#include <vector>

#include "platform/cloudkit/CKContainer.h"
#include "platform/cloudkit/CKDatabase.h"
#include "platform/cloudkit/CKError.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSKeyedArchiver.h"
#include "platform/foundation/NSKeyedUnarchiver.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/PropertyList.h"
#include "platform/log/DDLog.h"

namespace kestrin {

using platform::CKRecord;
using platform::CKServerChangeToken;
using platform::DispatchQueue;
using platform::Error;

namespace {

std::mutex& presenterMutex() {
    static std::mutex mutex;
    return mutex;
}

// Returns a reference to the shared object itself, so presenterMutex must be held for as long as
// the reference is used.
AAPLCloudManager::AlertPresenter& registeredPresenter() {
    static AAPLCloudManager::AlertPresenter presenter;
    return presenter;
}

// Queues the work and returns at once, even on the main queue. std::function needs a copyable
// callable, so the lambdas given here may capture shared pointers but no move-only object.
void onMain(std::function<void()> work) { DispatchQueue::main()->async(std::move(work)); }

// The stored form of a token: the keyed archive of its bytes.
platform::Bytes archiveToken(const CKServerChangeToken& token) {
    return platform::NSKeyedArchiver::archivedDataWithRootObject(platform::Value(token.data()));
}

// The error must not be null: it is written through when the archive opens but holds something
// other than bytes.
std::optional<CKServerChangeToken> unarchiveToken(const platform::Bytes& archive, Error* error) {
    auto value = platform::NSKeyedUnarchiver::unarchiveObjectWithData(archive, error);
    if (!value) return std::nullopt;
    if (!value->data()) {
        *error = Error::withDescription(platform::NSCocoaErrorDomain, platform::NSFileReadCorruptFileError,
                                        "The archive holds no change token");
        return std::nullopt;
    }
    return CKServerChangeToken(*value->data());
}

// Fetched assets are temporary files that the receiver moves away during its
// block; what it left is removed once the block has run.
using HandedFiles = std::vector<std::filesystem::path>;

// Notes the files before the receiver sees the record. A null record adds nothing, so the result
// of a failed fetch or an empty query can be passed in unchecked.
void collectAssets(const std::shared_ptr<CKRecord>& record, HandedFiles& files) {
    if (!record) return;
    for (const auto& [key, field] : record->fields()) {
        if (const auto* asset = field.asset()) files.push_back(asset->fileURL());
    }
}

// A file the receiver has moved away is simply not found, and the error_code overload keeps a
// failed removal from throwing. Receivers must take their files before their block returns; in a
// later turn of the queue they are gone.
void removeLeftovers(const HandedFiles& files) {
    for (const auto& file : files) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
}

// Gives tokens a form that can be compared, with no token as empty bytes. fetchPages stops on
// equal bytes, so having no token both before and after a page counts as equal too.
platform::Bytes archiveOf(const std::optional<CKServerChangeToken>& token) {
    return token ? archiveToken(*token) : platform::Bytes{};
}

}  // namespace

// The presenter is copied at this moment: one registered later does not reach services gathered
// before, so setAlertPresenter has to run first.
AAPLCloudManager::Services AAPLCloudManager::appServices() {
    AlertPresenter presenter;
    {
        std::lock_guard lock(presenterMutex());
        presenter = registeredPresenter();
    }
    return {platform::CKContainer::containerWithIdentifier(kCloudKitContainerIdentifier),
            platform::NSUserDefaults::standardUserDefaults(), std::move(presenter)};
}

void AAPLCloudManager::setAlertPresenter(AlertPresenter presenter) {
    std::lock_guard lock(presenterMutex());
    registeredPresenter() = std::move(presenter);
}

// Members are built in the order the class declares them, whatever the order here, so services_
// must stay declared before privateDatabase_, which takes the database from it. The container must
// not be null.
AAPLCloudManager::AAPLCloudManager(Services services)
    : services_(std::move(services)), privateDatabase_(services_.container->privateCloudDatabase()) {}

// ---- Zone and subscription ----

void AAPLCloudManager::initCloudKitWithCompletion(BoolErrorBlock completion) {
    auto self = shared_from_this();
    initZoneWithCompletion([self, completion](bool success, std::optional<Error> error) {
        if (!success) {
            if (completion) completion(false, std::move(error));
            return;
        }
        self->subscribeWithCompletion(completion);
    });
}

// With a name in the defaults the zone is taken as existing without asking the service, and the
// completion runs before this returns; otherwise it runs later on the main queue, so callers must
// cope with both. A zone that has vanished since is noticed by a change fetch, which clears the
// name in zoneWasNotFound.
void AAPLCloudManager::initZoneWithCompletion(BoolErrorBlock completion) {
    if (const auto name = services_.defaults->stringForKey(kZoneNameDefaultsKey)) {
        customZone_ = platform::CKRecordZone(*name);
        if (completion) completion(true, std::nullopt);
        return;
    }
    auto self = shared_from_this();
    createCustomZoneWithCompletion([self, completion](std::optional<std::string> name, std::optional<Error> error) {
        if (name) {
            self->customZone_ = platform::CKRecordZone(*name);
        } else if (error) {
            self->handleZoneCreationError(*error);
        }
        if (completion) completion(!error, std::move(error));
    });
}

// The name goes into the defaults only once the service has returned the saved zone, so after a
// failed attempt the next initialisation tries again.
void AAPLCloudManager::createCustomZoneWithCompletion(
    std::function<void(std::optional<std::string>, std::optional<Error>)> completion) {
    auto self = shared_from_this();
    privateDatabase_->modifyRecordZones(
        {platform::CKRecordZone(kZoneName)}, {},
        [self, completion](std::vector<platform::CKRecordZone> saved, std::vector<platform::CKRecordZoneID>,
                           std::optional<Error> error) {
            onMain([self, completion, saved = std::move(saved), error = std::move(error)] {
                if (error || saved.empty()) {
                    if (completion) completion(std::nullopt, error);
                    return;
                }
                const std::string name = saved.front().zoneID().zoneName();
                self->services_.defaults->setObject(platform::Value(name), kZoneNameDefaultsKey);
                self->services_.defaults->synchronize();
                if (completion) completion(name, std::nullopt);
            });
        });
}

void AAPLCloudManager::handleZoneCreationError(const Error& error) {
    DDLogError("Failed to create custom zone. {}", error.localizedDescription());
}

// The stored subscription ID is the sign that the subscription exists: with it no request is made
// and the completion runs at once. It is stored only after the service returns the saved
// subscription, so a failed attempt is repeated at the next call.
void AAPLCloudManager::subscribeWithCompletion(BoolErrorBlock completion) {
    if (services_.defaults->stringForKey(kSubscriptionIdDefaultsKey)) {
        if (completion) completion(true, std::nullopt);
        return;
    }
    const auto zoneID = customZone_ ? customZone_->zoneID() : platform::CKRecordZoneID(kZoneName);
    platform::CKSubscription subscription(zoneID, kSubscriptionIdentifier);
    subscription.setNotificationInfo({std::string(), std::string()});
    auto self = shared_from_this();
    privateDatabase_->saveSubscription(
        std::move(subscription),
        [self, completion](std::optional<platform::CKSubscription> saved, std::optional<Error> error) {
            onMain([self, completion, saved = std::move(saved), error = std::move(error)] {
                if (error || !saved) {
                    if (completion) completion(false, error);
                    return;
                }
                self->services_.defaults->setObject(platform::Value(saved->subscriptionID()), kSubscriptionIdDefaultsKey);
                self->services_.defaults->synchronize();
                if (completion) completion(true, std::nullopt);
            });
        });
}

void AAPLCloudManager::unsubscribeWithCompletionHandler(SubscriptionsBlock completion) {
    unsubscribe(std::string(kSubscriptionIdentifier), std::move(completion));
}

// Without an ID or a stored subscription there is nothing to cancel, and the completion gets three
// empty values at once. deleteCloudKitDataWithCompletion counts on this: it sees no error and goes
// on to the zone.
void AAPLCloudManager::unsubscribe(const std::optional<std::string>& subscriptionID, SubscriptionsBlock completion) {
    if (!subscriptionID || !services_.defaults->stringForKey(kSubscriptionIdDefaultsKey)) {
        if (completion) completion(std::nullopt, std::nullopt, std::nullopt);
        return;
    }
    // Only the defaults are captured, not the manager, so the stored ID is removed even if the
    // manager is gone when the service answers.
    auto defaults = services_.defaults;
    privateDatabase_->modifySubscriptions(
        {}, {*subscriptionID},
        [defaults, completion](std::vector<platform::CKSubscription> saved, std::vector<std::string> deleted,
                               std::optional<Error> error) {
            if (error) {
                DDLogError("CloudKit unsubscribe error. {}", error->localizedDescription());
                onMain([completion, error] {
                    if (completion) completion(std::nullopt, std::nullopt, error);
                });
                return;
            }
            defaults->removeObjectForKey(kSubscriptionIdDefaultsKey);
            defaults->synchronize();
            onMain([completion, saved = std::move(saved), deleted = std::move(deleted)] {
                if (completion) completion(saved, deleted, std::nullopt);
            });
        });
}

void AAPLCloudManager::deleteCustomZoneWithCompletion(ErrorBlock completion) {
    auto defaults = services_.defaults;
    privateDatabase_->modifyRecordZones(
        {}, {platform::CKRecordZoneID(kZoneName)},
        [defaults, completion](std::vector<platform::CKRecordZone>, std::vector<platform::CKRecordZoneID>,
                               std::optional<Error> error) {
            // The stored name goes only when the deletion succeeded. If it stayed after that, the
            // next initZoneWithCompletion would take the deleted zone as existing and not create
            // it again.
            if (!error) {
                defaults->removeObjectForKey(kZoneNameDefaultsKey);
                defaults->synchronize();
            } else {
                DDLogError("Error trying to delete syncZone. {}", error->localizedDescription());
            }
            onMain([completion, error] {
                if (completion) completion(error);
            });
        });
}

// Works in two steps, first the subscription, then the zone. An error in the first ends the call
// with false before the zone is touched; a failed second step also gives false, but by then the
// subscription has been dealt with.
void AAPLCloudManager::deleteCloudKitDataWithCompletion(std::function<void(bool)> completion) {
    auto self = shared_from_this();
    unsubscribeWithCompletionHandler([self, completion](auto, auto, std::optional<Error> error) {
        if (error) {
            if (completion) completion(false);
            return;
        }
        self->deleteCustomZoneWithCompletion([completion](std::optional<Error> zoneError) {
            if (completion) completion(!zoneError);
        });
    });
}

// ---- The change token ----

void AAPLCloudManager::saveTokenData(const std::optional<CKServerChangeToken>& token) {
    if (!tokenURL_) return;
    // No token means forgetting the stored one: with the file removed, the next lastTokenData
    // returns nothing. A file that is already missing is no error.
    if (!token) {
        std::error_code ignored;
        std::filesystem::remove(*tokenURL_, ignored);
        return;
    }
    platform::Value stored = platform::Value(platform::Value::Dictionary{});
    stored.set(kTokenKey, archiveToken(*token));
    Error error;
    if (!platform::PropertyList::writeFile(stored, *tokenURL_, platform::PropertyList::Format::XML, &error)) {
        DDLogError("The change token could not be saved: {}", error.localizedDescription());
    }
}

std::optional<CKServerChangeToken> AAPLCloudManager::lastTokenData() {
    // An empty result makes the next fetch start from the beginning. A readable dictionary without
    // the key gives that too, but its file stays in place; only a file that is no dictionary, or
    // whose archive does not open as a token, is moved aside below.
    if (!tokenURL_ || !platform::NSFileManager::fileExistsAtPath(*tokenURL_)) return std::nullopt;
    Error error;
    auto stored = platform::PropertyList::readFile(*tokenURL_, &error);
    std::optional<CKServerChangeToken> token;
    if (stored && stored->dictionary()) {
        const auto* archive = (*stored)[kTokenKey].data();
        if (!archive) return std::nullopt;
        token = unarchiveToken(*archive, &error);
    }
    if (!token) {
        // Kept for a look, never read again: the next fetch starts afresh.
        platform::NSFileManager::moveItemAsideAtPath(*tokenURL_);
        DDLogError("The change token file is damaged and was kept aside: {}", error.localizedDescription());
    }
    return token;
}

// ---- Change fetches ----

void AAPLCloudManager::fetchAllRecordSinceLastTokenWithInitBlock(InitBlock initBlock, UpdateBlock updateBlock,
                                                                 DeletionBlock deletionBlock, ErrorBlock completion) {
    // The shorter forms each call the next longer one with null for the block they lack, and the
    // number of arguments picks the overload: four here, then five, six and seven, where the work
    // starts. fetchPages skips blocks that are null.
    fetchAllRecordSinceLastTokenWithInitBlock(std::move(initBlock), std::move(updateBlock), std::move(deletionBlock),
                                              nullptr, std::move(completion));
}

void AAPLCloudManager::fetchAllRecordSinceLastTokenWithInitBlock(InitBlock initBlock, UpdateBlock updateBlock,
                                                                 DeletionBlock deletionBlock, PageEndBlock pageEnded,
                                                                 ErrorBlock completion) {
    fetchAllRecordSinceLastTokenWithInitBlock(std::move(initBlock), std::move(updateBlock), std::move(deletionBlock),
                                              nullptr, std::move(pageEnded), std::move(completion));
}

void AAPLCloudManager::fetchAllRecordSinceLastTokenWithInitBlock(InitBlock initBlock, UpdateBlock updateBlock,
                                                                 DeletionBlock deletionBlock,
                                                                 PageStartBlock pageStarting, PageEndBlock pageEnded,
                                                                 ErrorBlock completion) {
    fetchAllRecordSinceLastTokenWithInitBlock(std::move(initBlock), std::move(updateBlock), std::move(deletionBlock),
                                              nullptr, std::move(pageStarting), std::move(pageEnded),
                                              std::move(completion));
}

void AAPLCloudManager::fetchAllRecordSinceLastTokenWithInitBlock(InitBlock initBlock, UpdateBlock updateBlock,
                                                                 DeletionBlock deletionBlock,
                                                                 UnreadableBlock unreadable,
                                                                 PageStartBlock pageStarting, PageEndBlock pageEnded,
                                                                 ErrorBlock completion) {
    FetchMode mode;
    // Saving the token after each page lets an interrupted fetch resume behind the last finished
    // page instead of at the beginning.
    mode.savesTokens = true;
    mode.removesExpiredToken = true;
    mode.pageStarting = std::move(pageStarting);
    mode.pageEnded = std::move(pageEnded);
    mode.unreadable = std::move(unreadable);
    fetchPages(lastTokenData(), std::move(initBlock), std::move(updateBlock), std::move(deletionBlock),
               std::move(completion), std::move(mode));
}

void AAPLCloudManager::fetchAllRecordFromToken(const std::optional<CKServerChangeToken>& token, InitBlock initBlock,
                                               UpdateBlock updateBlock, DeletionBlock deletionBlock,
                                               ErrorBlock completion, bool trialMode) {
    FetchMode mode;
    // A trial asks for a single field per record and leaves the stored token as it is, so the same
    // changes come again in the next real fetch. Expiry still removes the token file, in a trial
    // too.
    if (trialMode) mode.desiredKeys = std::set<std::string>{kRecordChangeTagKey};
    mode.savesTokens = !trialMode;
    mode.removesExpiredToken = true;
    fetchPages(token, std::move(initBlock), std::move(updateBlock), std::move(deletionBlock), std::move(completion),
               mode);
}

void AAPLCloudManager::getNumberOfChange(bool count, std::function<void(bool, long)> completion) {
    if (!count) {
        if (completion) completion(true, 0);
        return;
    }
    // Shared by the blocks below across the pages. It needs no lock, since fetchPages calls them
    // within turns of the main queue. Three changed records, one deletion and one unreadable
    // record give 5.
    auto counter = std::make_shared<long>(0);
    FetchMode mode;
    mode.desiredKeys = std::set<std::string>{kRecordChangeTagKey};
    mode.removesExpiredToken = true;
    // A record the service cannot read is a change handled all the same.
    mode.unreadable = [counter](const platform::CKUnreadableRecord&) { ++*counter; };
    fetchPages(
        lastTokenData(), nullptr, [counter](std::shared_ptr<CKRecord>) { ++*counter; },
        [counter](platform::CKRecordID) { ++*counter; },
        [counter, completion](std::optional<Error> error) {
            // The number reached so far is passed on even after an error; the flag tells the two
            // cases apart.
            if (completion) completion(!error, *counter);
        },
        std::move(mode));
}

void AAPLCloudManager::fetchAllRecordFromTokenWithKeys(const std::optional<CKServerChangeToken>& token,
                                                       std::vector<std::string> keys, UpdateBlock updateBlock,
                                                       DeletionBlock deletionBlock, ErrorBlock completion) {
    FetchMode mode;
    mode.desiredKeys = std::set<std::string>(keys.begin(), keys.end());
    fetchPages(token, nullptr, std::move(updateBlock), std::move(deletionBlock), std::move(completion), mode);
}

// Fetches one page, hands it over on the main queue and calls itself with the new token, until a
// page returns the token it was asked with. Starting without a token, with A, B and B as the
// answers, the requests go out with none, A and B, and the third ends the run. The completion runs
// after the last page, or on an error other than an expired token.
void AAPLCloudManager::fetchPages(const std::optional<CKServerChangeToken>& token, InitBlock initBlock,
                                  UpdateBlock updateBlock, DeletionBlock deletionBlock, ErrorBlock completion,
                                  FetchMode mode) {
    // From the beginning: the caller starts afresh before any record comes.
    if (!token && initBlock) onMain(initBlock);
    const auto zoneID = customZone_ ? customZone_->zoneID() : platform::CKRecordZoneID(kZoneName);
    auto self = shared_from_this();
    platform::CKDatabase::ZoneChangesBlocks blocks;
    // The page's changes, as the service hands them over, kept in order and
    // handed on with the page's end in one turn of the main queue.
    struct PageChanges {
        // The service's blocks add to the list and a turn of the main queue empties it, so both
        // sides take the lock.
        std::mutex mutex;
        // One list holds the three kinds, because separate lists would lose the order between,
        // say, a change and a later deletion.
        std::vector<std::variant<std::shared_ptr<CKRecord>, platform::CKRecordID, platform::CKUnreadableRecord>> changes;
    };
    auto page = std::make_shared<PageChanges>();
    blocks.recordChanged = [page](std::shared_ptr<CKRecord> record) {
        std::lock_guard lock(page->mutex);
        page->changes.emplace_back(std::move(record));
    };
    blocks.recordWithIDWasDeleted = [page](platform::CKRecordID recordID) {
        std::lock_guard lock(page->mutex);
        page->changes.emplace_back(std::move(recordID));
    };
    blocks.recordWasUnreadable = [page](platform::CKUnreadableRecord unreadable) {
        std::lock_guard lock(page->mutex);
        page->changes.emplace_back(std::move(unreadable));
    };
    blocks.completion = [self, token, initBlock, updateBlock, deletionBlock, completion, mode, page](
                            std::optional<CKServerChangeToken> newToken, bool, std::optional<Error> error) {
        onMain([self, token, initBlock, updateBlock, deletionBlock, completion, mode, page,
                newToken = std::move(newToken), error = std::move(error)] {
            decltype(page->changes) changes;
            {
                std::lock_guard lock(page->mutex);
                // Swapping empties the shared list under the lock and frees the lock before the
                // caller's blocks run, however long they take.
                changes.swap(page->changes);
            }
            // Shows the caller the page's records before the first update. Deletions, unreadable
            // records and null pointers are left out: record A, deletion of B, record C gives A
            // and C.
            if (mode.pageStarting) {
                std::vector<std::shared_ptr<CKRecord>> records;
                records.reserve(changes.size());
                for (const auto& change : changes)
                    if (const auto* record = std::get_if<std::shared_ptr<CKRecord>>(&change); record && *record)
                        records.push_back(*record);
                mode.pageStarting(records);
            }
            HandedFiles handed;
            for (auto& change : changes) {
                if (auto* record = std::get_if<std::shared_ptr<CKRecord>>(&change)) {
                    // The files are noted before the update block gets the record, which it could
                    // change, and also when there is no update block, so that they are removed
                    // either way.
                    collectAssets(*record, handed);
                    if (updateBlock) updateBlock(*record);
                } else if (auto* unreadable = std::get_if<platform::CKUnreadableRecord>(&change)) {
                    if (mode.unreadable) mode.unreadable(*unreadable);
                } else if (deletionBlock) {
                    deletionBlock(std::get<platform::CKRecordID>(change));
                }
            }
            // Every record of the page has been handed over by now.
            removeLeftovers(handed);
            // Runs for a page that came with an error too: what had arrived is handed over first,
            // and the error is looked at afterwards.
            if (mode.pageEnded) mode.pageEnded();
            if (!error) {
                // The token is saved only after the page's blocks have run. Saved earlier, an
                // interruption in between would skip the page for good; this way the page comes
                // again, so receivers must cope with seeing a change twice.
                if (mode.savesTokens) self->saveTokenData(newToken);
                if (archiveOf(token) == archiveOf(newToken)) {
                    if (completion) completion(std::nullopt);
                    return;
                }
                self->fetchPages(newToken, nullptr, updateBlock, deletionBlock, completion, mode);
                return;
            }
            // An expired token cannot be continued from, so the run restarts with none, which also
            // queues the init block if there is one. The file is removed first, so that an
            // interrupted restart does not pick up the expired token again.
            if (platform::CKError::is(error, platform::CKErrorChangeTokenExpired)) {
                if (mode.removesExpiredToken) self->saveTokenData(std::nullopt);
                self->fetchPages(std::nullopt, initBlock, updateBlock, deletionBlock, completion, mode);
                return;
            }
            if (platform::CKError::is(error, platform::CKErrorZoneNotFound)) {
                self->zoneWasNotFound(*error);
            } else {
                DDLogError("error to manage : {}", error->localizedDescription());
            }
            if (completion) completion(error);
        });
    };
    privateDatabase_->fetchRecordZoneChanges(zoneID, token, mode.desiredKeys, std::move(blocks));
}

// Removing both entries undoes the shortcuts in initZoneWithCompletion and
// subscribeWithCompletion, which would otherwise report success without sending a request.
void AAPLCloudManager::zoneWasNotFound(const Error& error) {
    // The zone is made again at the next initialisation, and with it the
    // subscription, which went with the zone.
    services_.defaults->removeObjectForKey(kZoneNameDefaultsKey);
    services_.defaults->removeObjectForKey(kSubscriptionIdDefaultsKey);
    services_.defaults->synchronize();
    DDLogError("CloudKit zone not found: {}", error.localizedDescription());
    // Only the first such error of a manager shows the alert, while the defaults are cleared each
    // time. The flag is set even when there is no presenter.
    if (didAlreadyShowErrorMessage_) return;
    didAlreadyShowErrorMessage_ = true;
    if (services_.showAlert) {
        services_.showAlert(platform::NSLocalizedString(kZoneNotFoundTitleKey),
                            platform::NSLocalizedString(kZoneNotFoundMessageKey));
    }
}

// A null record without an error means that none matched; a null record with an error means the
// question stayed open. If several match, the one delivered last is returned.
void AAPLCloudManager::itemIDAlreadyPushedOnCloudKit(const std::string& itemID, const std::string& idKey,
                                                     RecordErrorBlock completion) {
    // Any record type: each identity field belongs to one type.
    platform::CKQuery query(std::string(), platform::CKQuery::FieldEquals{idKey, itemID});
    const auto zoneID = customZone_ ? customZone_->zoneID() : platform::CKRecordZoneID(kZoneName);
    auto found = std::make_shared<std::shared_ptr<CKRecord>>();
    privateDatabase_->performQuery(
        std::move(query), zoneID, std::set<std::string>{kRecordChangeTagKey, idKey},
        [found](std::shared_ptr<CKRecord> record) { *found = std::move(record); },
        [found, completion](std::optional<Error> error) {
            if (error) DDLogError("An error occured in {}: {}", "itemIDAlreadyPushedOnCloudKit", error->localizedDescription());
            onMain([found, completion, error] {
                HandedFiles handed;
                collectAssets(*found, handed);
                if (completion) completion(error ? nullptr : *found, error);
                removeLeftovers(handed);
            });
        });
}

// ---- Single records ----

void AAPLCloudManager::fetchRecordWithID(const std::string& recordName, RecordErrorBlock completion) {
    // Without a zone no record ID can be formed. The caller gets neither a record nor an error, so
    // an empty answer here does not prove that the record is missing from the service.
    if (!customZone_) {
        onMain([completion] {
            if (completion) completion(nullptr, std::nullopt);
        });
        return;
    }
    if (recordName.empty()) {
        // A record without a name was never saved: the service knows none.
        onMain([completion] {
            if (completion) completion(nullptr, platform::CKError::make(platform::CKErrorUnknownItem, "Record not found"));
        });
        return;
    }
    privateDatabase_->fetchRecordWithID(
        platform::CKRecordID(recordName, customZone_->zoneID()),
        [completion](std::shared_ptr<CKRecord> record, std::optional<Error> error) {
            if (error) DDLogError("An error occured in {}: {}", "fetchRecordWithID", error->localizedDescription());
            onMain([completion, record = std::move(record), error = std::move(error)] {
                HandedFiles handed;
                collectAssets(record, handed);
                if (completion) completion(record, error);
                removeLeftovers(handed);
            });
        });
}

void AAPLCloudManager::saveRecord(std::shared_ptr<CKRecord> record, RecordErrorBlock completion) {
    privateDatabase_->saveRecord(std::move(record), [completion](std::shared_ptr<CKRecord> saved,
                                                                 std::optional<Error> error) {
        if (error) DDLogError("An error occured in {}: {}", "saveRecord", error->localizedDescription());
        else DDLogInfo("Successfully saved record");
        onMain([completion, saved = std::move(saved), error = std::move(error)] {
            if (completion) completion(saved, error);
        });
    });
}

void AAPLCloudManager::deleteRecord(
    const std::shared_ptr<CKRecord>& record,
    std::function<void(std::optional<platform::CKRecordID>, std::optional<Error>)> completion) {
    // A null record has no ID to delete by, so it is answered here with an error, by the same
    // route through the main queue as an answer of the service.
    if (!record) {
        onMain([completion] {
            if (completion) completion(std::nullopt, platform::CKError::make(platform::CKErrorInvalidArguments, "No record"));
        });
        return;
    }
    privateDatabase_->deleteRecordWithID(record->recordID(), [completion](std::optional<platform::CKRecordID> recordID,
                                                                          std::optional<Error> error) {
        if (error) DDLogError("An error occured in {}: {}", "deleteRecord", error->localizedDescription());
        else DDLogInfo("Successfully deleted record");
        onMain([completion, recordID = std::move(recordID), error = std::move(error)] {
            if (completion) completion(recordID, error);
        });
    });
}

// Gathers the matches until the query ends and passes them on together. After an error the
// completion still gets those that had arrived, so the error must be checked before the list is
// taken as complete.
void AAPLCloudManager::fetchRecordsWithType(
    const std::string& recordType, const std::optional<platform::CKQuery::FieldEquals>& predicate,
    std::function<void(std::vector<std::shared_ptr<CKRecord>>, std::optional<Error>)> completion) {
    auto records = std::make_shared<std::vector<std::shared_ptr<CKRecord>>>();
    privateDatabase_->performQuery(
        platform::CKQuery(recordType, predicate), std::nullopt, std::nullopt,
        [records](std::shared_ptr<CKRecord> record) { records->push_back(std::move(record)); },
        [records, completion](std::optional<Error> error) {
            if (error) DDLogError("An error occured in {}: {}", "fetchRecordsWithType", error->localizedDescription());
            onMain([records, completion, error] {
                HandedFiles handed;
                for (const auto& record : *records) collectAssets(record, handed);
                if (completion) completion(*records, error);
                removeLeftovers(handed);
            });
        });
}

// Makes the record in memory only, under a fresh name in the zone; it reaches the service through
// saveRecord. The result is null until a zone is set, so callers must check it.
std::shared_ptr<CKRecord> AAPLCloudManager::recordWithType(const std::string& recordType) const {
    if (!customZone_) return nullptr;
    return std::make_shared<CKRecord>(recordType,
                                      platform::CKRecordID(platform::CKRecordID::makeRecordName(), customZone_->zoneID()));
}

}  // namespace kestrin
