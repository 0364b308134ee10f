#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/cloudkit/CKQuery.h"
#include "platform/cloudkit/CKRecord.h"
#include "platform/cloudkit/CKRecordZone.h"
#include "platform/cloudkit/CKServerChangeToken.h"
#include "platform/cloudkit/CKSubscription.h"
#include "platform/cloudkit/CKUnreadableRecord.h"
#include "platform/foundation/Error.h"

namespace platform {
class CKContainer;
class CKDatabase;
class NSUserDefaults;
}  // namespace platform

namespace kestrin {

// The one gate of the app to the cloud record service: the container and its
// private database, the custom zone every synchronised record lives in, the
// zone subscription that pushes every change to the other devices, the change
// token of the last change fetch (kept in the store's "syncToken" file), and
// the record operations of the synchronisation engine. Every block of a
// caller runs on the main queue, asynchronously (the few answered at once are
// named); used from the main thread.
class AAPLCloudManager : public std::enable_shared_from_this<AAPLCloudManager> {
public:
    static constexpr const char* kCloudKitContainerIdentifier = "iCloud.com.tarsell.kestrin.cloudkit";
    static constexpr const char* kZoneName = "syncZone";
    static constexpr const char* kSubscriptionIdentifier = "7A21AD33-64B0-44D1-B3F5-871966C59FD2";
    static constexpr const char* kZoneNameDefaultsKey = "cloudKitZoneName";
    static constexpr const char* kSubscriptionIdDefaultsKey = "cloudKitSubscriptionId";
    static constexpr const char* kTokenFileName = "syncToken";
    static constexpr const char* kTokenKey = "temporarySyncKey";
    static constexpr const char* kRecordChangeTagKey = "recordChangeTag";
    static constexpr const char* kZoneNotFoundTitleKey = "cloudkit_initialization_failed_title";
    static constexpr const char* kZoneNotFoundMessageKey = "cloudkit_initialization_failed_message";

    // Shows an alert with one "OK" on the top screen (the screens register it).
    using AlertPresenter = std::function<void(const std::string& title, const std::string& message)>;
    struct Services {
        std::shared_ptr<platform::CKContainer> container;
        std::shared_ptr<platform::NSUserDefaults> defaults;
        AlertPresenter showAlert;
    };
    // The app's: its container, the standard defaults and the registered presenter.
    static Services appServices();
    static void setAlertPresenter(AlertPresenter presenter);

    using BoolErrorBlock = std::function<void(bool, std::optional<platform::Error>)>;
    using ErrorBlock = std::function<void(std::optional<platform::Error>)>;
    using RecordErrorBlock = std::function<void(std::shared_ptr<platform::CKRecord>, std::optional<platform::Error>)>;
    using UpdateBlock = std::function<void(std::shared_ptr<platform::CKRecord>)>;
    using DeletionBlock = std::function<void(platform::CKRecordID)>;
    using InitBlock = std::function<void()>;
    using PageEndBlock = std::function<void()>;
    using PageStartBlock = std::function<void(const std::vector<std::shared_ptr<platform::CKRecord>>&)>;
    using UnreadableBlock = std::function<void(const platform::CKUnreadableRecord&)>;
    using SubscriptionsBlock = std::function<void(std::optional<std::vector<platform::CKSubscription>>,
                                                  std::optional<std::vector<std::string>>,
                                                  std::optional<platform::Error>)>;

    explicit AAPLCloudManager(Services services);
    AAPLCloudManager(const AAPLCloudManager&) = delete;
    AAPLCloudManager& operator=(const AAPLCloudManager&) = delete;

    const std::shared_ptr<platform::CKContainer>& container() const { return services_.container; }
    std::shared_ptr<platform::CKDatabase> privateDatabase() const { return privateDatabase_; }
    const std::optional<platform::CKRecordZone>& customZone() const { return customZone_; }
    // The store's token file; a manager without one never touches a file.
    const std::optional<std::filesystem::path>& tokenURL() const { return tokenURL_; }
    void setTokenURL(std::optional<std::filesystem::path> url) { tokenURL_ = std::move(url); }
    bool didAlreadyShowErrorMessage() const { return didAlreadyShowErrorMessage_; }

    // ---- Zone and subscription ----
    // Answered at once when both the zone and the subscription are stored.
    void initCloudKitWithCompletion(BoolErrorBlock completion);
    // Answered at once when the zone name is stored.
    void initZoneWithCompletion(BoolErrorBlock completion);
    void createCustomZoneWithCompletion(std::function<void(std::optional<std::string>, std::optional<platform::Error>)> completion);
    void handleZoneCreationError(const platform::Error& error);
    // Answered at once when the subscription identifier is stored.
    void subscribeWithCompletion(BoolErrorBlock completion);
    void unsubscribeWithCompletionHandler(SubscriptionsBlock completion);
    // Answered at once with nothing when there is nothing to remove.
    void unsubscribe(const std::optional<std::string>& subscriptionID, SubscriptionsBlock completion);
    void deleteCustomZoneWithCompletion(ErrorBlock completion);
    void deleteCloudKitDataWithCompletion(std::function<void(bool)> completion);

    // ---- The change token (caller's thread) ----
    void saveTokenData(const std::optional<platform::CKServerChangeToken>& token);
    std::optional<platform::CKServerChangeToken> lastTokenData();
    void reset() { saveTokenData(std::nullopt); }

    // ---- Change fetches ----
    void fetchAllRecordSinceLastTokenWithInitBlock(InitBlock initBlock, UpdateBlock updateBlock,
                                                   DeletionBlock deletionBlock, ErrorBlock completion);
    // The same, with `pageEnded` run after the last change of each page
    // (whatever the page's outcome) and before that page's change token is
    // kept: what the changes did is saved there, so that a token never gets
    // ahead of them. A page's changes and its end come in one turn of the
    // main queue.
    void fetchAllRecordSinceLastTokenWithInitBlock(InitBlock initBlock, UpdateBlock updateBlock,
                                                   DeletionBlock deletionBlock, PageEndBlock pageEnded,
                                                   ErrorBlock completion);
    // The same, with `pageStarting` given a page's changed records, in the
    // same turn of the main queue, before the first of them is handed over.
    void fetchAllRecordSinceLastTokenWithInitBlock(InitBlock initBlock, UpdateBlock updateBlock,
                                                   DeletionBlock deletionBlock, PageStartBlock pageStarting,
                                                   PageEndBlock pageEnded, ErrorBlock completion);
    // The same, with `unreadable` given each changed record that the
    // service could not read, in its place among the page's changes (the
    // fetch goes on past it; without the block it is left out).
    void fetchAllRecordSinceLastTokenWithInitBlock(InitBlock initBlock, UpdateBlock updateBlock,
                                                   DeletionBlock deletionBlock, UnreadableBlock unreadable,
                                                   PageStartBlock pageStarting, PageEndBlock pageEnded,
                                                   ErrorBlock completion);
    void fetchAllRecordFromToken(const std::optional<platform::CKServerChangeToken>& token, InitBlock initBlock,
                                 UpdateBlock updateBlock, DeletionBlock deletionBlock, ErrorBlock completion,
                                 bool trialMode);
    // The number of changed and deleted records since the stored token; no
    // token is written. Answered at once with (true, 0) when `count` is false.
    void getNumberOfChange(bool count, std::function<void(bool, long)> completion);
    void fetchAllRecordFromTokenWithKeys(const std::optional<platform::CKServerChangeToken>& token,
                                         std::vector<std::string> keys, UpdateBlock updateBlock,
                                         DeletionBlock deletionBlock, ErrorBlock completion);
    // The record of the zone whose field `idKey` holds `itemID` (the one
    // changed last when several do), or null; a failed lookup reports its
    // error (never "not found").
    void itemIDAlreadyPushedOnCloudKit(const std::string& itemID, const std::string& idKey,
                                       RecordErrorBlock completion);

    // ---- Single records ----
    void fetchRecordWithID(const std::string& recordName, RecordErrorBlock completion);
    void saveRecord(std::shared_ptr<platform::CKRecord> record, RecordErrorBlock completion);
    void deleteRecord(const std::shared_ptr<platform::CKRecord>& record,
                      std::function<void(std::optional<platform::CKRecordID>, std::optional<platform::Error>)> completion);
    void fetchRecordsWithType(const std::string& recordType,
                              const std::optional<platform::CKQuery::FieldEquals>& predicate,
                              std::function<void(std::vector<std::shared_ptr<platform::CKRecord>>,
                                                 std::optional<platform::Error>)> completion);
    // A new record of the type in the custom zone, or null without a zone (caller's thread).
    std::shared_ptr<platform::CKRecord> recordWithType(const std::string& recordType) const;

private:
    struct FetchMode {
        std::optional<std::set<std::string>> desiredKeys;
        bool savesTokens = false;
        bool removesExpiredToken = false;
        PageStartBlock pageStarting;
        PageEndBlock pageEnded;
        UnreadableBlock unreadable;
    };
    void fetchPages(const std::optional<platform::CKServerChangeToken>& token, InitBlock initBlock,
                    UpdateBlock updateBlock, DeletionBlock deletionBlock, ErrorBlock completion, FetchMode mode);
    void zoneWasNotFound(const platform::Error& error);

    Services services_;
    std::shared_ptr<platform::CKDatabase> privateDatabase_;
    std::optional<platform::CKRecordZone> customZone_;
    std::optional<std::filesystem::path> tokenURL_;
    bool didAlreadyShowErrorMessage_ = false;
};

}  // namespace kestrin
