#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "shell/RemoteMessage.h"
#include "shell/RemoteMessageDocument.h"

namespace platform {
class UIAlertController;
class UITabBarItem;
}  // namespace platform

namespace kestrin {

// The maker's message document: its download, the beta test of the running
// build, the once-only showing of the message meant for this build, and the
// news badge on the settings tab. The document stays in memory only; the ids
// of the messages acted on and the news mark live in the user defaults.
// Main thread.
class RemoteMessagingManager : public std::enable_shared_from_this<RemoteMessagingManager> {
public:
    // Where the document is fetched: the device's setting under this key, else
    // the Info value under it, else the maker's address. Only https (or http
    // to this machine) is fetched.
    static constexpr const char* kJSONURLKey = "KestrinRemoteMessagesURL";
    static constexpr const char* kDefaultJSONURL =
        "https://www.kestrin.invalid/vi3radevaz/internal_messages/kestrin.json";
    static constexpr double kTimeoutSeconds = 10.0;

    static constexpr const char* kLastShowReleaseAlertIDKey = "lastShowReleaseAlertID";
    static constexpr const char* kLastShowBetaAlertIDKey = "lastShowBetaAlertID";
    static constexpr const char* kIsRemainingNotificationKey = "isRemainingNotification";
    // The badge of the settings tab while news is pending.
    static constexpr const char* kNewsBadge = "1";

    static std::shared_ptr<RemoteMessagingManager> sharedInstance();

    std::string jsonURL() const;

    // Fetches the document (GET, no cached copy, 10 s) without blocking the
    // caller. Only an answer with status 200 whose body is a valid document
    // replaces the stored one; anything else keeps it. The completion, when
    // given, runs on the main queue with (success, isBeta), (NO, NO) on failure.
    void downloadRemoteDictionaryWithCompletion(std::function<void(bool success, bool beta)> completion);

    // The last valid document; nullopt until a download succeeds.
    const std::optional<RemoteMessageDocument>& remoteJSONDictionary() const { return document_; }
    // Replaces the stored document (as a successful download does).
    void setRemoteJSONDictionary(std::optional<RemoteMessageDocument> document);

    // YES when a document is stored and the bundle's "CFBundleVersion" is
    // newer than its "lastAppStoreBuildAvailable" (digit runs compared as
    // numbers); NO without a document.
    bool isBeta() const;

    std::optional<RemoteMessage> getReleaseAlertContent() const;
    std::optional<RemoteMessage> getBetaAlertContent() const;

    // The ids last acted on, as stored; null when none.
    platform::Value lastReleaseAlertID() const;
    platform::Value lastBetaAlertID() const;
    // Store an id and write the defaults to disk at once.
    void saveLastReleaseAlertID(const platform::Value& id);
    void saveLastBetaAlertID(const platform::Value& id);

    // With a stored document, displayLastAvailableMessageIfNeeded on the
    // shared instance; else nothing.
    static void proceedReceivedAlertMessage();
    // The message for this build (beta or store), when live and not acted on
    // yet (ids compared as numbers, missing ones as 0): marks news or shows
    // the alert, then records its id, also when its texts were missing.
    void displayLastAvailableMessageIfNeeded();
    // Presents the message's alert (title, description, a closing button and,
    // with a link and a link text, a button that opens the link) from the top
    // controller of the key window. Answers the alert; null when the texts
    // of the device's language are incomplete or nothing could present it.
    std::shared_ptr<platform::UIAlertController> buildAlertWithAlertContent(const RemoteMessage& message);

    // The texts for the device's language: the first key, in the document's
    // order, containing the language code (case and accents ignored) whose
    // object has more than two entries; else the "en" texts; else nullopt.
    static std::optional<RemoteMessage::Text> localizedInfoForAlert(const RemoteMessage& message);
    static std::optional<RemoteMessage::Text> localizedInfoForAlert(const RemoteMessage& message,
                                                                   const std::string& languageCode);

    // Sets the news mark: badge on the tab item, "isRemainingNotification"
    // written at once, "remoteNotificationAdded" posted.
    void notifyAvailableAlertOnUsersGuide();
    // Keeps the tab item (weakly) and badges it while news is pending.
    void setTabBarItemToNotify(const std::shared_ptr<platform::UITabBarItem>& item);
    std::shared_ptr<platform::UITabBarItem> tabBarItemToNotify() const { return tabBarItem_.lock(); }

    static bool isARemainingNotificationThere();
    // Removes the badge and the news mark; posts "remoteNotificationCleaned"
    // when a mark was pending.
    static void cleanNotification();

private:
    std::optional<RemoteMessageDocument> document_;
    std::weak_ptr<platform::UITabBarItem> tabBarItem_;
};

}  // namespace kestrin
