#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/BackendObject.h"
#include "sharing/SharingAlertPresenter.h"
#include "sharing/SharingImportMover.h"
#include "sharing/SharingPackageBuilder.h"
#include "sharing/SharingReceiver.h"
#include "sharing/SharingSendDetails.h"

namespace kestrin {

class CategoryInteractionController;
class ItemInterationController;

// The item-sharing service. Sending packs the chosen items (the package
// builder), uploads the package as "items.vqis", saves the share record
// "SenderRequest" and asks the backend to mail each recipient; receiving
// parses a sharing link into the pending share, fetches and checks the
// record, downloads and restores the package into the import store, and
// moves the restored items into a category, after which the import is
// recorded and the package destroyed once every recipient has it. Outcomes
// are notifications; everything runs on the main thread.
class SharingItems : public SharingReceiver {
public:
    // Sending.
    static constexpr const char* kItemsSuccessfullyShared = "itemsSuccessfullyShared";
    static constexpr const char* kErrorWhileSharingItems = "errorWhileSharingItems";
    static constexpr const char* kDismissSharing = "dismissSharing";
    // Receiving.
    static constexpr const char* kSharingItemsSuccessfullyImported = "sharingItemsSuccessfullyImported";
    static constexpr const char* kWrongPasswordSharingItems = "wrongPasswordSharingItems";
    static constexpr const char* kErrorWhileImportingSharingItems = "errorWhileImportingSharingItems";
    static constexpr const char* kCategoryChanged = "CATEGORY_CHANGED";
    // Any sharing error alert; its object is the alert.
    static constexpr const char* kPopupMenuToDismiss = "popupMenuToDismiss";

    static constexpr const char* kShareClass = "SenderRequest";
    static constexpr const char* kPackageFileName = "items.vqis";
    static constexpr const char* kSenderNameKey = "sharingItemsProfileName";
    static constexpr const char* kSenderMailKey = "sharingItemsProfileMail";
    static constexpr const char* kSecurityLevelKey = "sharingItemsSecurityLevel";

    static constexpr const char* kSendErrorTitle = "Error while sharing your items";
    static constexpr const char* kArchiveErrorMessage = "Unexpected Error while creating an archive of the items";
    static constexpr const char* kImportErrorTitle = "Unable to import the shared Items";
    static constexpr const char* kNotAvailableMessage =
        "Items have already been downloaded or were destructed and are not available anymore.";
    static constexpr const char* kInvalidLinkMessage = "This sharing link is not valid.";
    static constexpr const char* kNotARecipientMessage = "This sharing link was not sent to this address.";
    static constexpr const char* kInsertFailedMessage = "failed to insert items in ";
    static constexpr const char* kDestructionFailedLog = "Error destructing the vqis items";
    static constexpr const char* kKeyVerifierKey = "keyVerifier";
    // The longest wait before a key is tried after wrong ones, in seconds.
    static constexpr double kLongestKeyWait = 30;

    using Items = std::vector<std::shared_ptr<ItemInterationController>>;
    using Progress = std::function<void(double)>;

    struct Services {
        std::shared_ptr<SharingPackageBuilder> packages;
        std::shared_ptr<SharingSendDetails> details;
        std::shared_ptr<SharingAlertPresenter> alerts;
        std::shared_ptr<SharingImportMover> mover;
    };
    explicit SharingItems(Services services);

    // ---- Sending ----
    static bool NSStringIsValidEmail(const std::string& text);
    static bool checkReceiversMailsWithoutError(const std::vector<std::string>& receivers);
    // The valid recipients, or nullopt after an alert; `notify` has no effect.
    std::optional<std::vector<std::string>> checkReceiversMails(const std::vector<std::string>& receivers,
                                                                const std::optional<std::string>& personalMail,
                                                                bool notify);
    // The sharing error alert; closing it posts the flags' notifications.
    void showErrorWithTitle(const std::string& title, const std::string& message, bool whileSending,
                            bool whileImporting);
    // Starts a send; its progress never decreases and reaches 0.5, 0.9 and 1.0.
    void sendWithValidMail(const std::vector<std::string>& mails, const Items& items, const std::string& accessKey,
                           const std::string& customMessage, Progress progress);
    // "<name> wants to securely share <what> with you": one title in double
    // quotes ("No title" when it has none), else the count and "items".
    static std::string subjectFor(const std::string& senderName, const std::vector<std::optional<std::string>>& titles);

    // ---- Receiving ----
    // Parses a sharing link into the pending share; the completion (called
    // before this returns) says whether a share is pending.
    void handle(const std::string& url, const std::function<void(bool)>& completion);
    // Imports the pending share into the import store; its progress never
    // decreases and reaches 0.9 with the download.
    void importItemWithPassword(const std::string& accessKey, Progress progress) override;
    // The check of the receiving screens (see SharingReceiver); the access key is not needed.
    void checkPendingShare(std::function<void(ShareCheck)> completion) override;
    void clearPendingShare() override;
    // Moves the restored items into the category; once they are in, records
    // the import, destroys the package when every recipient has it and clears
    // the pending share. A failed move keeps everything for another try.
    void importInCategory(const std::shared_ptr<CategoryInteractionController>& category) override;

    // The wait before the proof of a key is sent after `wrongKeys` wrong keys
    // of the share: none before the first, then 1, 2, 4... seconds, at most
    // kLongestKeyWait.
    static double waitBeforeKeyAttempt(int wrongKeys);
    std::optional<int> wrongKeysLeft() const override { return wrongKeysLeft_; }

    const std::optional<std::string>& itemSharedId() const { return itemSharedId_; }
    const std::optional<std::string>& itemSharedMail() const { return itemSharedMail_; }
    const std::optional<std::string>& itemSharedPIN() const override { return itemSharedPIN_; }
    const std::shared_ptr<platform::BackendObject>& keptSenderRequestObject() const { return keptSenderRequestObject_; }
    void setItemSharedId(std::optional<std::string> value) { itemSharedId_ = std::move(value); }
    void setItemSharedMail(std::optional<std::string> value) { itemSharedMail_ = std::move(value); }
    void setItemSharedPIN(std::optional<std::string> value) { itemSharedPIN_ = std::move(value); }
    void setKeptSenderRequestObject(std::shared_ptr<platform::BackendObject> value) {
        keptSenderRequestObject_ = std::move(value);
    }
    bool hasPendingShare() const override { return itemSharedId_ && itemSharedMail_; }

private:
    void uploadPackage(const std::filesystem::path& package, const std::vector<std::string>& mails, const Items& items,
                       const std::string& accessKey, const std::string& customMessage,
                       const std::shared_ptr<Progress>& progress);
    void saveShareRecord(const std::shared_ptr<platform::BackendFile>& file, const std::vector<std::string>& mails,
                         const Items& items, const std::string& accessKey, const std::string& salt,
                         const std::string& customMessage, const std::shared_ptr<Progress>& progress);
    void mailRecipients(const std::shared_ptr<platform::BackendObject>& record, const std::vector<std::string>& mails,
                        const std::string& accessKey);
    void fetchAndImport(const std::string& id, const std::string& mail, const std::string& accessKey,
                        const std::shared_ptr<Progress>& progress);
    void checkValidityAndDownload(const std::shared_ptr<platform::BackendObject>& record, const std::string& accessKey,
                                  const std::shared_ptr<Progress>& progress);
    void download(const std::shared_ptr<platform::BackendObject>& record, const std::string& accessKey,
                  const std::shared_ptr<Progress>& progress);
    // A wrong key of the share: counted for the next wait, its tries left kept for the screen.
    void wrongKey(const std::string& id, std::optional<int> triesLeft);
    void recordImportAndSelfDestruct();
    void postNotification(const char* name, const void* object = nullptr);

    Services services_;
    std::optional<std::string> itemSharedId_;
    std::optional<std::string> itemSharedMail_;
    std::optional<std::string> itemSharedPIN_;
    std::shared_ptr<platform::BackendObject> keptSenderRequestObject_;
    // Wrong keys typed per share in this run (a share left and opened again
    // keeps its count), and what the backend said of the pending share.
    std::map<std::string, int> wrongKeys_;
    std::optional<int> wrongKeysLeft_;
    // Sends and imports in flight hold the service through this.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrin
