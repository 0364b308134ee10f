/*
 * Sends items as an encrypted package with a record on the backend, and takes such a share back
 * in. Sending is a chain of callbacks: build the package, upload it, save the record, have the
 * recipients mailed. Receiving takes three calls in order: handle keeps what the link carries,
 * importItemWithPassword fetches the record and unpacks the package into the import store, and
 * importInCategory moves the items into the vault and records the import. The record fetched by
 * the second call is kept for the third. Callbacks that use this object first test a weak copy of
 * alive_.
 */
#include "sharing/SharingItems.h"

#include <algorithm>
#include <utility>

#include "crypto/CryptoHelper.h"
#include "items/CategoryInteractionController.h"
#include "items/CurrentCategoryManager.h"
#include "items/ItemInterationController.h"
#include "items/SectionCategoryInteractionController.h"
#include "platform/backend/BackendCloudFunction.h"
#include "platform/backend/BackendError.h"
#include "platform/backend/BackendFile.h"
#include "platform/backend/BackendQuery.h"
#include "platform/backend/BackendRequest.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "sharing/SharingKeyProof.h"
#include "sharing/SharingLink.h"
#include "sharing/SharingMailAddresses.h"
#include "sharing/SharingMailTemplates.h"
#include "store/ErrorManagement.h"
#include "store/OutsideFileBound.h"

namespace kestrin {

namespace {

using platform::NSLocalizedString;

// The caller's progress, told only values above the last one told.
std::shared_ptr<SharingItems::Progress> growingOnly(SharingItems::Progress progress) {
    // The stages of one run share this mark, so the bar cannot step back between them. It starts
    // at -1 so that a first 0 is still told. After 0.5, a late 0.4 is dropped, and so is a second
    // 0.5.
    auto last = std::make_shared<double>(-1.0);
    return std::make_shared<SharingItems::Progress>([progress = std::move(progress), last](double value) {
        if (value <= *last) return;
        *last = value;
        if (progress) progress(value);
    });
}

std::string backendMessage(const std::optional<platform::Error>& error) {
    return error ? platform::BackendError::message(*error) : std::string();
}

// A missing value or one that is no list gives an empty list, and entries that are not text are
// dropped, so callers need no type checks of their own.
std::vector<std::string> stringsOf(const nlohmann::json& value) {
    std::vector<std::string> out;
    if (!value.is_array()) return out;
    for (const auto& entry : value) {
        if (entry.is_string()) out.push_back(entry.get<std::string>());
    }
    return out;
}

// A share is used up once it destroys itself and every recipient has it (with
// no recipients, the destruction flag alone decides).
bool usedUp(const platform::BackendObject& record, const std::vector<std::string>& sent) {
    // A missing or non-boolean flag counts as not set, which leaves the package alone. With
    // recipients a and b, a sent list of a alone keeps the package and a list of both uses it up;
    // further addresses in the list change nothing.
    const auto autoDestruct = record.objectForKey("autoDestruct");
    if (!autoDestruct.is_boolean() || !autoDestruct.get<bool>()) return false;
    for (const auto& receiver : stringsOf(record.objectForKey("receiversMails")))
        if (std::find(sent.begin(), sent.end(), receiver) == sent.end()) return false;
    return true;
}

// Fills the placeholders from left to right, whichever of the two kinds comes next. Only the
// format is scanned, so a title that itself contains "%@" is copied as plain text and takes no
// value. A placeholder with no value left stays as written.
std::string formatted(const std::string& format, const std::vector<std::string>& values) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format.compare(i, 2, "%@") == 0 && next < values.size()) {
            out += values[next++];
            ++i;
        } else if (format.compare(i, 3, "%lu") == 0 && next < values.size()) {
            out += values[next++];
            // The loop's own step covers one character, so two more skip the whole of "%lu".
            i += 2;
        } else {
            out += format[i];
        }
    }
    return out;
}

}  // namespace

SharingItems::SharingItems(Services services) : services_(std::move(services)) {}

void SharingItems::postNotification(const char* name, const void* object) {
    platform::NSNotificationCenter::defaultCenter().postNotificationName(name, object);
}

// ---- Sending ----

bool SharingItems::NSStringIsValidEmail(const std::string& text) { return SharingMailAddresses::NSStringIsValidEmail(text); }

bool SharingItems::checkReceiversMailsWithoutError(const std::vector<std::string>& receivers) {
    return SharingMailAddresses::checkReceiversMailsWithoutError(receivers);
}

// An empty result means the complaint has already been shown and the caller should stop. That
// alert posts no error notification when it is closed, because nothing is being sent or imported
// yet. The last argument is ignored.
std::optional<std::vector<std::string>> SharingItems::checkReceiversMails(const std::vector<std::string>& receivers,
                                                                          const std::optional<std::string>& personalMail,
                                                                          bool) {
    auto check = SharingMailAddresses::checkReceiversMails(receivers, personalMail);
    if (check.alertTitle) {
        showErrorWithTitle(*check.alertTitle, check.alertMessage, false, false);
        return std::nullopt;
    }
    return std::move(check.valid);
}

// Localises the texts itself, so callers pass them unlocalised. The two flags choose which error
// notification follows, and it is posted only when the alert is closed, not when it appears. The
// closing callback captures just the flags, so it works even after this object is gone. Without a
// presenter nothing is shown and no notification is posted.
void SharingItems::showErrorWithTitle(const std::string& title, const std::string& message, bool whileSending,
                                      bool whileImporting) {
    if (!services_.alerts) return;
    const void* alert = services_.alerts->showAlert(
        NSLocalizedString(title), NSLocalizedString(message), NSLocalizedString("OK"), [whileSending, whileImporting] {
            auto& center = platform::NSNotificationCenter::defaultCenter();
            if (whileSending) center.postNotificationName(kErrorWhileSharingItems);
            if (whileImporting) center.postNotificationName(kErrorWhileImportingSharingItems);
        });
    // Hands out the alert's identity at once, while the alert is still open.
    postNotification(kPopupMenuToDismiss, alert);
}

// One item is named by its title in quotes, or by "No title" when the title is absent or empty.
// Any other number is given as a count, so three titles read "3 items" before localisation.
std::string SharingItems::subjectFor(const std::string& senderName, const std::vector<std::optional<std::string>>& titles) {
    std::string what;
    if (titles.size() == 1) {
        const auto& title = titles.front();
        what = "\"" + (title && !title->empty() ? *title : NSLocalizedString("No title")) + "\"";
    } else {
        what = formatted("%lu %@", {std::to_string(titles.size()), NSLocalizedString("items")});
    }
    return formatted(NSLocalizedString("%@ wants to securely share %@ with you"), {senderName, what});
}

void SharingItems::sendWithValidMail(const std::vector<std::string>& mails, const Items& items,
                                     const std::string& accessKey, const std::string& customMessage, Progress progress) {
    // One salt serves the whole share: the package is built with it, the record stores it, and the
    // key verifier is made from it. The recipient reads it back from the record, so a different
    // salt at any of these places would make the right access key fail.
    const std::string salt = CryptoHelper::getUUID();
    auto report = growingOnly(std::move(progress));
    // Callbacks may arrive after this object is gone; the expired weak pointer tells them so
    // before they touch `this`.
    std::weak_ptr<bool> alive = alive_;
    if (!services_.packages) {
        showErrorWithTitle(kSendErrorTitle, kArchiveErrorMessage, true, false);
        postNotification(kDismissSharing);
        return;
    }
    // Packaging fills the first half of the bar, so a package half built is told as 0.25. The
    // cancel function always answers no.
    services_.packages->prepareSharingForItems(
        items, salt, accessKey, [] { return false; }, [report](double p) { (*report)(p * 0.5); },
        [this, alive, mails, items, accessKey, customMessage, salt, report](bool succeeded,
                                                                             const std::filesystem::path& package) {
            if (alive.expired()) return;
            if (!succeeded) {
                showErrorWithTitle(kSendErrorTitle, kArchiveErrorMessage, true, false);
                postNotification(kDismissSharing);
                return;
            }
            // A package larger than the service takes is refused before it is read.
            platform::Error error;
            auto data = OutsideFileBound::readData(package, &error, platform::BackendRequest::kMaxFileBytes);
            if (!data) {
                // A refusal for size carries its own text for the user; any other read failure
                // gets the general archive message.
                showErrorWithTitle(kSendErrorTitle,
                                   OutsideFileBound::isRefusal(error) ? error.localizedDescription()
                                                                      : std::string(kArchiveErrorMessage),
                                   true, false);
                postNotification(kDismissSharing);
                return;
            }
            auto file = platform::BackendFile::fileWithName(kPackageFileName, std::move(*data));
            // The callback holds the file, which the share record has to name once the upload is
            // done. The upload takes the bar from 0.5 to 0.9, so 50 percent uploaded is told as
            // 0.7.
            file->saveInBackgroundWithBlock(
                [this, alive, file, mails, items, accessKey, salt, customMessage, report](
                    bool uploaded, const std::optional<platform::Error>& uploadError) {
                    if (alive.expired()) return;
                    if (!uploaded) return showErrorWithTitle(kSendErrorTitle, backendMessage(uploadError), true, false);
                    saveShareRecord(file, mails, items, accessKey, salt, customMessage, report);
                },
                [report](int percent) { (*report)(0.5 + percent / 100.0 * 0.4); });
        });
}

// Runs only after the upload has succeeded, since the record refers to the uploaded file. The
// fields set here are the ones the receiving side reads back: the recipients, the salt, the
// package, the time to live and the destruction flag.
void SharingItems::saveShareRecord(const std::shared_ptr<platform::BackendFile>& file,
                                   const std::vector<std::string>& mails, const Items& items,
                                   const std::string& accessKey, const std::string& salt,
                                   const std::string& customMessage, const std::shared_ptr<Progress>& progress) {
    (*progress)(0.9);
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    std::vector<std::optional<std::string>> titles;
    // A null item still takes a place, so the count in the subject matches the number of items
    // given.
    for (const auto& item : items) titles.push_back(item ? item->title() : std::nullopt);
    const std::string senderName = defaults->stringForKey(kSenderNameKey).value_or("");

    auto record = platform::BackendObject::objectWithClassName(kShareClass);
    record->setObject(mails, "receiversMails");
    record->setObject(salt, "salt");
    record->setObject(true, "autoDestruct");
    record->setFile(file, "vqis");
    record->setObject(services_.details ? services_.details->base64StackImageForItemICs(items) : std::string(),
                      "listOfItems");
    if (auto mail = defaults->stringForKey(kSenderMailKey)) record->setObject(*mail, "senderMail");
    if (auto name = defaults->stringForKey(kSenderNameKey)) record->setObject(*name, "senderName");
    record->setObject(customMessage, "senderMessage");
    record->setObject(true, "notifySender");
    record->setObject(subjectFor(senderName, titles), "subject");
    record->setObject(defaults->integerForKey(kSecurityLevelKey), "security");
    // Without a current period the record gets a time to live of 0 and no display text.
    const auto period = services_.details ? services_.details->currentPeriod() : std::nullopt;
    record->setObject(period ? period->minutes : 0, "timeToLive");
    if (period) record->setObject(period->title, "displayLifetime");
    record->setObject(SharingMailTemplates::identifierForLanguage(SharingMailTemplates::preferredLanguage()), "language");
    // The backend checks recipients' proofs of the key against this; it never sees the key.
    const auto verifier = SharingKeyProof::verifier(accessKey, salt);
    // Stopping here leaves the record unsaved and nobody mailed, as the backend would have nothing
    // to check a recipient's proof against.
    if (!verifier) return showErrorWithTitle(kSendErrorTitle, kArchiveErrorMessage, true, false);
    record->setObject(*verifier, kKeyVerifierKey);

    std::weak_ptr<bool> alive = alive_;
    // The record is held until the save answers, because mailing needs the object id and the
    // credential that the save brings.
    record->saveInBackgroundWithBlock([this, alive, record, mails, accessKey, progress](
                                          bool saved, const std::optional<platform::Error>& error) {
        if (alive.expired()) return;
        if (!saved) return showErrorWithTitle(kSendErrorTitle, backendMessage(error), true, false);
        (*progress)(1.0);
        mailRecipients(record, mails, accessKey);
    });
}

// Asks the backend for one mail per recipient and reports once, after the last answer. One failed
// mail makes the whole outcome an error even if the others went out; with several failures, the
// message of the last one to answer is shown.
void SharingItems::mailRecipients(const std::shared_ptr<platform::BackendObject>& record,
                                  const std::vector<std::string>& mails, const std::string& accessKey) {
    struct Answers {
        size_t pending = 0;
        std::optional<std::string> lastError;
    };
    auto answers = std::make_shared<Answers>();
    // Set to the full number before the first call, so that an early answer cannot bring the count
    // to zero while other calls are still to be made.
    answers->pending = mails.size();
    std::weak_ptr<bool> alive = alive_;
    auto finish = [this, alive, answers, accessKey] {
        if (alive.expired()) return;
        if (answers->lastError) return showErrorWithTitle(kSendErrorTitle, *answers->lastError, true, false);
        // The notification carries the address of this closure's own copy of the key, so an
        // observer must copy the text and not keep the pointer.
        postNotification(kItemsSuccessfullyShared, &accessKey);
    };
    // With no recipients no answer would ever come, so the outcome is reported directly.
    if (mails.empty()) return finish();
    for (const auto& mail : mails) {
        platform::BackendCloudFunction::callFunctionInBackground(
            "sendMailsToReceivers", {{"mail", mail}, {"objectID", record->objectId()}},
            [answers, finish](const nlohmann::json&, const std::optional<platform::Error>& error) {
                if (error) answers->lastError = backendMessage(error);
                if (--answers->pending == 0) finish();
            },
            // Only the sender's write secret, answered at the record's creation, has the share mailed.
            record->credential());
    }
}

// ---- Receiving ----

void SharingItems::handle(const std::string& url, const std::function<void(bool)>& completion) {
    const auto link = SharingLink::parse(url);
    if (link) {
        // The tries left belong to one share. They are forgotten when a link names a different one
        // and kept when the same link is opened again; the comparison must come before the id is
        // overwritten.
        if (link->objectId && link->objectId != itemSharedId_) wrongKeysLeft_.reset();
        if (link->objectId) itemSharedId_ = link->objectId;
        if (link->mail) itemSharedMail_ = link->mail;
        if (link->accessKey) itemSharedPIN_ = link->accessKey;
    }
    // False for an unreadable link even if an earlier share is still pending.
    if (completion) completion(link && hasPendingShare());
}

void SharingItems::importItemWithPassword(const std::string& accessKey, Progress progress) {
    auto report = growingOnly(std::move(progress));
    // Copies are taken so that a link opened during the wait below does not change which share
    // this attempt asks for.
    const auto id = itemSharedId_;
    const auto mail = itemSharedMail_;
    // Nothing that could not be a share's reaches the backend.
    if (!id || !mail || !SharingLink::isPlausibleObjectId(*id) || !SharingLink::isPlausibleMail(*mail)) {
        return showErrorWithTitle(kImportErrorTitle, kInvalidLinkMessage, false, true);
    }
    // Looked up with find so that a share without wrong keys gets no entry of its own.
    const auto counted = wrongKeys_.find(*id);
    const double wait = waitBeforeKeyAttempt(counted == wrongKeys_.end() ? 0 : counted->second);
    if (wait <= 0) return fetchAndImport(*id, *mail, accessKey, report);
    std::weak_ptr<bool> alive = alive_;
    // The wait is a delayed task and not a sleep, so the main thread stays free.
    platform::DispatchQueue::main()->after(wait, [this, alive, id = *id, mail = *mail, accessKey, report] {
        if (!alive.expired()) fetchAndImport(id, mail, accessKey, report);
    });
}

// Doubles the wait with each wrong key: none gives 0, then 1, 2, 4 and so on up to
// kLongestKeyWait. The loop stops once the limit is reached, so a large count costs no extra
// steps, and the final min trims a last doubling that went past it.
double SharingItems::waitBeforeKeyAttempt(int wrongKeys) {
    if (wrongKeys <= 0) return 0;
    double wait = 1;
    for (int n = 1; n < wrongKeys && wait < kLongestKeyWait; ++n) wait *= 2;
    return std::min(wait, kLongestKeyWait);
}

// Counts the failure against this share for the next wait. The tries left are those the backend
// told, or none when the failure was found on this device, and they are stored before the
// notification so that an observer reads the new value.
void SharingItems::wrongKey(const std::string& id, std::optional<int> triesLeft) {
    ++wrongKeys_[id];
    wrongKeysLeft_ = triesLeft;
    postNotification(kWrongPasswordSharingItems);
}

void SharingItems::fetchAndImport(const std::string& id, const std::string& mail, const std::string& accessKey,
                                  const std::shared_ptr<Progress>& report) {
    std::weak_ptr<bool> alive = alive_;
    platform::BackendQuery::getObjectInBackgroundWithId(
        kShareClass, id,
        [this, alive, mail, accessKey, report](const std::shared_ptr<platform::BackendObject>& record,
                                               const std::optional<platform::Error>& error) {
            if (alive.expired()) return;
            if (!record) return showErrorWithTitle(kImportErrorTitle, backendMessage(error), false, true);
            // Kept for importInCategory, which runs later and needs this same record to note the
            // import and have the package destroyed.
            keptSenderRequestObject_ = record;
            const auto receivers = stringsOf(record->objectForKey("receiversMails"));
            // The address must equal a listed one exactly, including upper and lower case.
            if (std::find(receivers.begin(), receivers.end(), mail) == receivers.end()) {
                return showErrorWithTitle(kImportErrorTitle, kNotARecipientMessage, false, true);
            }
            // A record without its package is what remains of a share that can no longer be
            // fetched, so the access key is not tried.
            if (!record->fileForKey("vqis")) return showErrorWithTitle(kImportErrorTitle, kNotAvailableMessage, false, true);
            checkValidityAndDownload(record, accessKey, report);
        });
}

// The wrong-key counts are left in place, so opening the same link again does not shorten the
// wait.
void SharingItems::clearPendingShare() {
    wrongKeysLeft_.reset();
    itemSharedId_.reset();
    itemSharedMail_.reset();
    itemSharedPIN_.reset();
}

// Looks at the pending share without an access key: nothing is downloaded, no wrong key is counted
// and no alert is shown.
void SharingItems::checkPendingShare(std::function<void(ShareCheck)> completion) {
    std::weak_ptr<bool> alive = alive_;
    // Each outcome passes through the main queue, even one known at once, so the completion never
    // runs before this call returns. It is dropped if this object is gone by then.
    auto answer = [alive, completion](ShareCheck check) {
        platform::DispatchQueue::main()->async([alive, completion, check] {
            if (!alive.expired() && completion) completion(check);
        });
    };
    const auto id = itemSharedId_;
    if (!id || !SharingLink::isPlausibleObjectId(*id)) return answer(ShareCheck::NotAvailable);
    platform::BackendQuery::getObjectInBackgroundWithId(
        kShareClass, *id,
        [answer](const std::shared_ptr<platform::BackendObject>& record, const std::optional<platform::Error>& error) {
            // Without a record nothing can be said about the share itself, so this is kept apart
            // from NotAvailable.
            if (!record || error) return answer(ShareCheck::Unreachable);
            if (!record->fileForKey("vqis")) return answer(ShareCheck::NotAvailable);
            // The validity is awaited through its completion, not on the main thread.
            platform::BackendCloudFunction::callFunctionInBackground(
                "isReceiverValid",
                {{"createdAt", record->createdAt()}, {"timeToLive", record->objectForKey("timeToLive")}},
                [answer](const nlohmann::json&, const std::optional<platform::Error>& invalid) {
                    // Only the presence of an error decides; the body of the answer is not read.
                    answer(invalid ? ShareCheck::NotAvailable : ShareCheck::Available);
                });
        });
}

void SharingItems::checkValidityAndDownload(const std::shared_ptr<platform::BackendObject>& record,
                                            const std::string& accessKey, const std::shared_ptr<Progress>& progress) {
    std::weak_ptr<bool> alive = alive_;
    // The validity answer is awaited through its completion: the main thread never blocks.
    platform::BackendCloudFunction::callFunctionInBackground(
        "isReceiverValid", {{"createdAt", record->createdAt()}, {"timeToLive", record->objectForKey("timeToLive")}},
        [this, alive, record, accessKey, progress](const nlohmann::json&, const std::optional<platform::Error>& error) {
            if (alive.expired()) return;
            // The backend answers an unusable share with an error, and its message is what the
            // user sees.
            if (error) return showErrorWithTitle(kImportErrorTitle, backendMessage(error), false, true);
            download(record, accessKey, progress);
        });
}

void SharingItems::download(const std::shared_ptr<platform::BackendObject>& record, const std::string& accessKey,
                            const std::shared_ptr<Progress>& progress) {
    const auto salt = record->objectForKey("salt");
    // A proof can exist only when the salt is text, so reading the salt as a string further down
    // cannot fail.
    const auto proof = salt.is_string() ? SharingKeyProof::proof(accessKey, salt.get<std::string>()) : std::nullopt;
    // Nothing was sent to the backend, so this is not counted as a wrong key and adds no wait.
    if (!services_.packages || !proof) return postNotification(kWrongPasswordSharingItems);
    // The package is served only to a right proof of the key, which also
    // records this recipient's import and destroys the package afterwards.
    record->setCredential(platform::BackendCredential::keyProof(*proof));
    // The proof stays on the record as its credential, which the removal request after the import
    // uses again.
    std::weak_ptr<bool> alive = alive_;
    const std::string id = record->objectId();
    record->fileForKey("vqis")->getDataInBackgroundWithBlock(
        [this, alive, id, salt = salt.get<std::string>(), accessKey, progress](
            const platform::Bytes& data, const std::optional<platform::Error>& downloadError) {
            if (alive.expired()) return;
            // A package destroyed meanwhile (the last recipient took it
            // while this record was read) is no longer available.
            if (downloadError && downloadError->code == platform::kBackendErrorObjectNotFound) {
                return showErrorWithTitle(kImportErrorTitle, kNotAvailableMessage, false, true);
            }
            // Must be tested before the general error below, which would show an alert and count
            // nothing.
            if (downloadError && downloadError->code == platform::kBackendErrorWrongKey) {
                return wrongKey(id, platform::BackendError::triesLeft(*downloadError));
            }
            // A share destroyed after too many wrong keys is said so in the service's words.
            if (downloadError) {
                return showErrorWithTitle(kImportErrorTitle, backendMessage(downloadError), false, true);
            }
            // Unpacking takes the last tenth of the bar, so a restore half done is told as 0.95.
            services_.packages->restoreSharingFromData(
                data, salt, accessKey, [] { return false; }, [progress](double p) { (*progress)(0.9 + 0.1 * p); },
                [this, alive, id](bool restored, const std::optional<std::string>& refusal) {
                    if (alive.expired()) return;
                    // A refused package is said so, not taken for a wrong access key.
                    if (!restored && refusal) return showErrorWithTitle(kImportErrorTitle, *refusal, false, true);
                    // The restore failed without giving a reason, which is how a key that does not
                    // open the package shows itself. No number of tries is known, as the backend
                    // had accepted the proof.
                    if (!restored) return wrongKey(id, std::nullopt);
                    // The items are now in the import store only; importInCategory has still to
                    // move them into a category.
                    postNotification(kSharingItemsSuccessfullyImported);
                });
        },
        [progress](int percent) { (*progress)(percent / 100.0 * 0.9); }, record->credential());
}

// The last step of receiving, to be called after a successful import. The record, the
// notifications and the pending share are touched only once the move has succeeded.
void SharingItems::importInCategory(const std::shared_ptr<CategoryInteractionController>& category) {
    if (!services_.mover) return ErrorManagement::displayCriticalErrorMessage(std::string(kInsertFailedMessage));
    std::weak_ptr<bool> alive = alive_;
    services_.mover->moveRestoredItemsInto(category, [this, alive, category](bool moved) {
        if (alive.expired()) return;
        if (!moved) {
            // Nothing is recorded or destroyed: the restored items and the pending share stay for another try.
            return ErrorManagement::displayCriticalErrorMessage(std::string(kInsertFailedMessage));
        }
        // Has to come before clearPendingShare, which drops the recipient's address that this call
        // reads.
        recordImportAndSelfDestruct();
        postNotification(kRefreshDBNotification, this);
        // Without a category the current selection stays as it is, but the notification below is
        // still posted.
        if (category) {
            CurrentCategoryManager::sharedInstance()->setCategoryICInSectionIC(
                category, SectionCategoryInteractionController::SectionCategoryInteractionControllerWithSectionKey(
                              SectionCategoryInteractionController::kLocalSectionKey));
            category->postNofiticationChange();
        }
        postNotification(kCategoryChanged);
        clearPendingShare();
    });
}

// Adds this recipient to the share's list and has the package destroyed when everyone has it. The
// callbacks hold the record and not this object, so the work finishes even if the pending share is
// cleared or this object goes away.
void SharingItems::recordImportAndSelfDestruct() {
    const auto record = keptSenderRequestObject_;
    if (!record || !itemSharedMail_) return;
    auto sent = stringsOf(record->objectForKey("alreadySent"));
    const bool newRecipient = std::find(sent.begin(), sent.end(), *itemSharedMail_) == sent.end();
    // The package is destroyed once the record's save has landed (a save still
    // in flight would otherwise bring back the file it names), and with the
    // list the service answered: another recipient may have imported since
    // this record was fetched, and the service adds this address to its own
    // list rather than replacing it.
    auto destroyWhenUsedUp = [record](const std::vector<std::string>& list) {
        if (!usedUp(*record, list)) return;
        platform::BackendCloudFunction::callFunctionInBackground(
            "removeFileDownloaded", {{"senderRequestId", record->objectId()}, {"alreadySent", list}},
            [](const nlohmann::json&, const std::optional<platform::Error>& error) {
                if (error) DDLogError("{}", kDestructionFailedLog);
            },
            record->credential());
    };
    // An address already listed needs no save, so the list that was fetched decides at once. This
    // is the path when the same recipient imports a second time.
    if (!newRecipient) {
        destroyWhenUsedUp(sent);
        return;
    }
    // The local copy gets the address too and stands in when the save fails. For recipients a and
    // b with a already listed, it becomes a and b, which uses the share up.
    sent.push_back(*itemSharedMail_);
    record->addUniqueObject(*itemSharedMail_, "alreadySent");
    record->saveInBackgroundWithBlock([record, sent, destroyWhenUsedUp](bool saved, const auto&) {
        destroyWhenUsedUp(saved ? stringsOf(record->objectForKey("alreadySent")) : sent);
    });
}

}  // namespace kestrin
