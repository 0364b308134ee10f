/*
 * Downloads the message document, picks the message meant for this build and shows it once. The
 * download stores the parsed document; isBeta compares the running build with the store's to
 * choose between the two messages, and displayLastAvailableMessageIfNeeded then either presents an
 * alert or marks news with a badge. The ids last handled and the flag for unread news are kept in
 * the user defaults, so they outlast the process, while the document itself is held only in
 * memory. State is used on the main queue.
 */
#include "shell/RemoteMessagingManager.h"

#include "common/NSString+extensionUtil.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Singleton.h"
#include "platform/log/DDLog.h"
#include "platform/net/NSURLSession.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UITabBarItem.h"
#include "common/BuildNumberComparison.h"
#include "shell/ShellSingletons.h"
#include "ui/common/UIWindow+Utils.h"
#include "ui/settings/SettingsTabLinks.h"

namespace kestrin {

namespace {

std::shared_ptr<platform::NSUserDefaults> defaults() { return platform::NSUserDefaults::standardUserDefaults(); }

// An id as stored or received, read as a number; 0 when missing or not numeric.
int64_t numericId(const platform::Value& id) {
    if (id.type() == platform::Value::Type::Integer) return id.integerOr(0);
    // Ids are saved in the form they were received, so a stored one may be a text. Reading both
    // forms as numbers makes "42" and 42 the same message.
    if (const std::string* text = id.string()) return RemoteMessageDocument::digitsValue(*text).value_or(0);
    return 0;
}

void post(const char* name) { platform::NSNotificationCenter::defaultCenter().postNotificationName(name); }

}  // namespace

std::shared_ptr<RemoteMessagingManager> RemoteMessagingManager::sharedInstance() {
    static platform::Singleton<RemoteMessagingManager> shared(&ShellSingletons::group());
    return shared.get();
}

// A non-empty address in the user defaults wins, then a non-empty one under the same key in the
// bundle's Info dictionary, then the built-in default. Values that are not texts are passed over
// like missing ones.
std::string RemoteMessagingManager::jsonURL() const {
    const platform::Value setting = defaults()->objectForKey(kJSONURLKey);
    if (const std::string* chosen = setting.string(); chosen && !chosen->empty()) return *chosen;
    const std::string* bundled = platform::NSBundle::mainBundle().objectForInfoDictionaryKey(kJSONURLKey).string();
    return bundled && !bundled->empty() ? *bundled : kDefaultJSONURL;
}

void RemoteMessagingManager::downloadRemoteDictionaryWithCompletion(std::function<void(bool, bool)> completion) {
    platform::assertMainQueue();
    platform::NSURLRequest request(jsonURL(), platform::NSURLRequestCachePolicy::ReloadIgnoringLocalCacheData,
                                   kTimeoutSeconds);
    // The transfer gets the same limit that the parser applies.
    request.maxBodyBytes = RemoteMessageDocument::kMaxBytes;
    // A running download does not keep the manager alive. If the manager is gone when the answer
    // comes, the document is dropped and the completion reports a failure.
    std::weak_ptr<RemoteMessagingManager> weak = weak_from_this();
    auto task = platform::NSURLSession::sharedSession()->dataTaskWithRequest(
        std::move(request), platform::DispatchQueue::main(),
        [weak, completion = std::move(completion)](const platform::Bytes& data,
                                                   const platform::NSHTTPURLResponse& response,
                                                   const std::optional<platform::Error>& error) {
            auto self = weak.lock();
            std::optional<RemoteMessageDocument> document;
            if (error) {
                DDLogInfo("Remote messages not downloaded: {}", error->localizedDescription());
            } else if (response.statusCode != 200) {
                DDLogInfo("Remote messages not downloaded: status {}", response.statusCode);
            } else {
                platform::Error parseError;
                document = RemoteMessageDocument::parse(data, &parseError);
                if (!document) DDLogWarn("Remote messages ignored: {}", parseError.localizedDescription());
            }
            // A failure of any kind ends here with false for both values and leaves a document
            // from an earlier download in place. Only the log tells the causes apart.
            if (!self || !document) {
                if (completion) completion(false, false);
                return;
            }
            self->setRemoteJSONDictionary(std::move(document));
            // The second value is worked out after the new document is stored, because isBeta
            // compares against the store build named in it.
            if (completion) completion(true, self->isBeta());
        });
    task->resume();
}

void RemoteMessagingManager::setRemoteJSONDictionary(std::optional<RemoteMessageDocument> document) {
    platform::assertMainQueue();
    document_ = std::move(document);
}

bool RemoteMessagingManager::isBeta() const {
    platform::assertMainQueue();
    if (!document_) return false;
    const std::string* build = platform::NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleVersion").string();
    // A build counts as beta only when it compares higher than the one in the store; an equal
    // result means a store build. A missing bundle version is compared as an empty text. Without a
    // document there is nothing to compare with, and the answer above is false.
    return BuildNumberComparison::compare(build ? *build : "", document_->lastAppStoreBuildAvailable) > 0;
}

std::optional<RemoteMessage> RemoteMessagingManager::getReleaseAlertContent() const {
    return document_ ? document_->alert : std::nullopt;
}

std::optional<RemoteMessage> RemoteMessagingManager::getBetaAlertContent() const {
    return document_ ? document_->alertBeta : std::nullopt;
}

platform::Value RemoteMessagingManager::lastReleaseAlertID() const {
    return defaults()->objectForKey(kLastShowReleaseAlertIDKey);
}

platform::Value RemoteMessagingManager::lastBetaAlertID() const { return defaults()->objectForKey(kLastShowBetaAlertIDKey); }

void RemoteMessagingManager::saveLastReleaseAlertID(const platform::Value& id) {
    defaults()->setObject(id, kLastShowReleaseAlertIDKey);
    defaults()->synchronize();
}

void RemoteMessagingManager::saveLastBetaAlertID(const platform::Value& id) {
    defaults()->setObject(id, kLastShowBetaAlertIDKey);
    defaults()->synchronize();
}

void RemoteMessagingManager::proceedReceivedAlertMessage() {
    auto manager = sharedInstance();
    // Without a document nothing happens, so this can be called before a download has succeeded.
    if (manager->remoteJSONDictionary()) manager->displayLastAvailableMessageIfNeeded();
}

void RemoteMessagingManager::displayLastAvailableMessageIfNeeded() {
    platform::assertMainQueue();
    const bool beta = isBeta();
    const std::optional<RemoteMessage> message = beta ? getBetaAlertContent() : getReleaseAlertContent();
    if (!message || !message->sendAlertToUsers) return;
    // Beta and store builds keep separate ids, so a message handled on one side does not hide a
    // message with the same id on the other.
    const platform::Value stored = beta ? lastBetaAlertID() : lastReleaseAlertID();
    // Any different id counts as new, even a lower one: with 7 stored, 7 is skipped while 8 and 6
    // go on. A message without an id reads as 0, which equals an id never stored, so it is not
    // shown on a fresh installation.
    if (message->numericId == numericId(stored)) return;
    if (message->isNotification) {
        notifyAvailableAlertOnUsersGuide();
    } else {
        buildAlertWithAlertContent(*message);
    }
    if (beta) {
        saveLastBetaAlertID(message->id);
    } else {
        saveLastReleaseAlertID(message->id);
    }
}

std::shared_ptr<platform::UIAlertController> RemoteMessagingManager::buildAlertWithAlertContent(
    const RemoteMessage& message) {
    platform::assertMainQueue();
    const std::optional<RemoteMessage::Text> text = localizedInfoForAlert(message);
    // Title, description and closing button must be present, since they are dereferenced below
    // without another test. Otherwise no alert is made and the result is null.
    if (!text || !text->isComplete()) return nullptr;
    auto alert = platform::UIAlertController::alertControllerWithTitle(*text->title, *text->description,
                                                                       platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(*text->cancelButton, platform::UIAlertActionStyle::Default));
    // The link button needs both an address and a label in the chosen language; with only one of
    // them the alert has just its closing button.
    if (message.url && text->urlButton) {
        // Copied into the handler, which runs at the tap, when the caller's message may no longer
        // exist.
        const std::string url = *message.url;
        alert->addAction(platform::UIAlertAction::actionWithTitle(
            *text->urlButton, platform::UIAlertActionStyle::Cancel,
            [url](platform::UIAlertAction&) { platform::UIApplication::sharedApplication()->openURL(url); }));
    }
    auto presenter = Utils::topViewController();
    if (!presenter) {
        DDLogWarn("The remote message has no screen to show it");
        return nullptr;
    }
    presenter->presentViewController(alert, true);
    return alert;
}

std::optional<RemoteMessage::Text> RemoteMessagingManager::localizedInfoForAlert(const RemoteMessage& message) {
    return localizedInfoForAlert(message, platform::NSLocale::currentLanguageCode());
}

std::optional<RemoteMessage::Text> RemoteMessagingManager::localizedInfoForAlert(const RemoteMessage& message,
                                                                                const std::string& languageCode) {
    for (const auto& [language, text] : message.localizedInfo) {
        // The first entry in document order whose key contains the language code is taken,
        // provided it holds at least three entries. That is the least a complete text needs,
        // though the count includes unknown keys, so the caller still tests isComplete.
        if (text.entryCount > 2 && extensionUtil::contain(language, languageCode)) return text;
    }
    for (const auto& [language, text] : message.localizedInfo) {
        // The fallback wants the key to be exactly "en" and sets no minimum of entries.
        if (language == "en") return text;
    }
    return std::nullopt;
}

void RemoteMessagingManager::notifyAvailableAlertOnUsersGuide() {
    platform::assertMainQueue();
    if (auto item = tabBarItem_.lock()) item->setBadgeValue(std::string(kNewsBadge));
    // The flag is written before the notification goes out, so an observer that asks
    // isARemainingNotificationThere already gets true. It also keeps the news pending when no tab
    // item is set yet.
    defaults()->setBool(true, kIsRemainingNotificationKey);
    defaults()->synchronize();
    post(SettingsTabLinks::kRemoteNotificationAddedNotification);
}

void RemoteMessagingManager::setTabBarItemToNotify(const std::shared_ptr<platform::UITabBarItem>& item) {
    platform::assertMainQueue();
    tabBarItem_ = item;
    // News that came before the item was set, or in an earlier run of the app, gets its badge now.
    // The item is held weakly, so its owner decides how long it lives.
    if (item && isARemainingNotificationThere()) item->setBadgeValue(std::string(kNewsBadge));
}

bool RemoteMessagingManager::isARemainingNotificationThere() {
    return defaults()->boolForKey(kIsRemainingNotificationKey);
}

void RemoteMessagingManager::cleanNotification() {
    platform::assertMainQueue();
    if (auto item = sharedInstance()->tabBarItemToNotify()) item->setBadgeValue(std::nullopt);
    // Read before the key is removed, as it decides whether observers are told. Calling this with
    // nothing pending clears the badge again but posts no notification.
    const bool pending = isARemainingNotificationThere();
    defaults()->removeObjectForKey(kIsRemainingNotificationKey);
    defaults()->synchronize();
    if (pending) post(SettingsTabLinks::kRemoteNotificationCleanedNotification);
}

}  // namespace kestrin
