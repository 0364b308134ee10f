/*
 * Drives the messaging manager from download to screen. Most tests follow one path: serve a
 * document, download it, let the manager proceed with the message, settle the interface and look
 * at the top view controller, the stored ids or the tab badge. The running build is compared with
 * the store build to choose between the store and the beta message, and the stored id keeps a
 * message from being shown twice. Further tests cover the choice of language, failed downloads
 * that must leave the earlier document in place, and the bug report that takes its beta answer
 * from the manager.
 */
#include "shell/RemoteMessagingManager.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/foundation/NSFileManager.h"
#include "platform/uikit/MFMailComposeViewController.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UITabBarItem.h"
#include "shell/ErrorManagementIOSonly.h"
#include "store/EncFileManagement.h"
#include "tests/shell/RemoteMessagingFixture.h"
#include "tests/support/ReservedLoopbackPort.h"
#include "ui/settings/SettingsTabLinks.h"

namespace kestrin::test {

namespace {

// A document whose store and beta messages have their own titles.
std::string twoMessages(const std::string& storeBuild, const std::string& id, const std::string& betaId) {
    // The ids are pasted in unquoted, so the caller decides their JSON type: 7 gives a number,
    // "\"8\"" a text and null a null. The build is quoted here. The beta message has neither a url
    // nor a link button.
    return R"({"lastAppStoreBuildAvailable": ")" + storeBuild + R"(",
        "alert": {"sendAlertToUsers": true, "id": )" + id + R"(, "url": "https://example.com/news",
                  "localizedInfo": {"en": {"title": "Store news", "description": "For everyone",
                                           "cancelButton": "OK", "urlButton": "Read more"}}},
        "alertBeta": {"sendAlertToUsers": true, "id": )" + betaId + R"(,
                  "localizedInfo": {"en": {"title": "Beta news", "description": "For testers",
                                           "cancelButton": "OK"}}}})";
}

}  // namespace

// The shown id is the mark that a message is done. Each row goes through first showing, repetition
// in the same run, repetition after a restart, and a changed id.
TEST_F(RemoteMessagingTest, AMessageIsShownOncePerIdentifierAcrossRestarts) {
    struct Case {
        const char* build;
        const char* storeBuild;
        bool beta;
        const char* title;
        const char* idKey;
    };
    // A running build above the store build means beta; an equal or lower one gets the store
    // message. The last two rows prove that builds compare as numbers: as texts "10" would sort
    // before "9" and "999" after "1000", and both answers would be reversed.
    const Case cases[] = {
        {"1040", "1040", false, "Store news", RemoteMessagingManager::kLastShowReleaseAlertIDKey},
        {"1040", "1039", true, "Beta news", RemoteMessagingManager::kLastShowBetaAlertIDKey},
        {"10", "9", true, "Beta news", RemoteMessagingManager::kLastShowBetaAlertIDKey},
        {"999", "1000", false, "Store news", RemoteMessagingManager::kLastShowReleaseAlertIDKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.build) + " against " + c.storeBuild);
        auto defaults = platform::NSUserDefaults::standardUserDefaults();
        // Each row starts as if no message had been shown, whatever the rows before it stored.
        defaults->removeObjectForKey(RemoteMessagingManager::kLastShowReleaseAlertIDKey);
        defaults->removeObjectForKey(RemoteMessagingManager::kLastShowBetaAlertIDKey);
        setBuild(c.build, "3.0.0");
        // The store id is a number and the beta id a text, so both forms are stored and compared.
        serve(twoMessages(c.storeBuild, "7", "\"8\""));

        const Result first = download();
        EXPECT_TRUE(first.success);
        EXPECT_EQ(first.beta, c.beta);
        RemoteMessagingManager::proceedReceivedAlertMessage();
        settle(1);
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title().value_or(""), c.title);
        // The id is stored in the type in which it came: the number 7 or the text "8".
        EXPECT_EQ(defaults->objectForKey(c.idKey), c.beta ? platform::Value(std::string("8")) : platform::Value(7));
        command("tap OK");
        EXPECT_EQ(Utils::topViewController(), root);
        EXPECT_TRUE(platform::UIApplication::sharedApplication()->openedURLs().empty());

        // Again in this run, and after a restart: nothing.
        RemoteMessagingManager::proceedReceivedAlertMessage();
        settle(1);
        EXPECT_EQ(Utils::topViewController(), root);
        restart();
        // The document is gone from memory, so the silence after the next download can come only
        // from the id in the defaults.
        EXPECT_FALSE(RemoteMessagingManager::sharedInstance()->remoteJSONDictionary());
        ASSERT_TRUE(download().success);
        RemoteMessagingManager::proceedReceivedAlertMessage();
        settle(1);
        EXPECT_EQ(Utils::topViewController(), root);

        // A new identity shows once more.
        serve(twoMessages(c.storeBuild, "\"0009\"", "9"));
        // The types are swapped this time, a text for the store id and a number for the beta id.
        // Both differ from 7 and 8 in value, not just in form.
        ASSERT_TRUE(download().success);
        RemoteMessagingManager::proceedReceivedAlertMessage();
        settle(1);
        ASSERT_TRUE(shownAlert());
        command("tap OK");
    }
}

TEST_F(RemoteMessagingTest, TheLinkButtonOpensTheLinkAndAMissingIdIsNeverActedOn) {
    // Equal builds select the store message, which is the one with a link and a link button.
    setBuild("1040", "3.0.0");
    serve(twoMessages("1040", "3", "4"));
    ASSERT_TRUE(download().success);
    RemoteMessagingManager::proceedReceivedAlertMessage();
    settle(1);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message().value_or(""), "For everyone");
    // The cancel button comes first, the link button second.
    EXPECT_EQ(buttons(*alert), (std::vector<std::string>{"OK", "Read more"}));
    screenshot("remote-message-alert");
    command("tap Read more");
    // The whole list is compared, so the tap must open the link exactly once.
    EXPECT_EQ(platform::UIApplication::sharedApplication()->openedURLs(),
              std::vector<std::string>{"https://example.com/news"});

    // Id 0 or none: equal to the id "stored" while none is, so never acted on.
    platform::NSUserDefaults::standardUserDefaults()->removeObjectForKey(RemoteMessagingManager::kLastShowReleaseAlertIDKey);
    // Both documents parse and carry the same complete texts that gave an alert for id 3, so the
    // id alone explains why nothing appears.
    for (const char* id : {"0", "null"}) {
        SCOPED_TRACE(id);
        serve(twoMessages("1040", id, "4"));
        ASSERT_TRUE(download().success);
        RemoteMessagingManager::proceedReceivedAlertMessage();
        settle(1);
        EXPECT_EQ(Utils::topViewController(), root);
    }
}

// The lookup is called directly with a message built by hand, without server or alert.
TEST_F(RemoteMessagingTest, LanguageChoice) {
    RemoteMessage message;
    // The last number is the entry count. The thin text lacks its cancel button and has 2 entries,
    // which makes it incomplete.
    RemoteMessage::Text full{"Título", "Descrição", "Fechar", std::nullopt, 3};
    RemoteMessage::Text thin{"Titre", "Description", std::nullopt, std::nullopt, 2};
    RemoteMessage::Text english{"Title", "Description", "Close", std::nullopt, 3};
    message.localizedInfo = {{"fr", thin}, {"pt-BR", full}, {"en", english}};
    struct Case {
        const char* language;
        const char* title;
    };
    // "pt" and "PT" find "pt-BR" whatever the case, and "br" finds it too, so a match may lie
    // anywhere in the key and not just at its start. "fr" has a key, but its text is incomplete,
    // so the English one is used, as it is for "de", which has no key.
    const Case cases[] = {{"pt", "Título"}, {"PT", "Título"}, {"br", "Título"}, {"fr", "Title"},
                          {"de", "Title"},  {"en", "Title"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const auto text = RemoteMessagingManager::localizedInfoForAlert(message, c.language);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->title, c.title);
    }
    // The device's own language, through the locale.
    platform::NSLocale::setCurrentLocaleIdentifier("pt_PT");
    // Without a language argument the locale supplies it. pt_PT finds "pt-BR" although the regions
    // differ.
    EXPECT_EQ(RemoteMessagingManager::localizedInfoForAlert(message)->title, "Título");
    // Without "en" and without a match: no texts.
    message.localizedInfo = {{"fr", thin}};
    // The French text is not offered to a German device in place of a missing English one.
    EXPECT_FALSE(RemoteMessagingManager::localizedInfoForAlert(message, "de"));
}

// The pending mark lives in the defaults and the badge on the tab item. The test follows both from
// arrival through a restart to clearing.
TEST_F(RemoteMessagingTest, ANotificationOnlyMessageBadgesTheSettingsTabUntilRead) {
    auto item = std::make_shared<platform::UITabBarItem>(platform::UITabBarSystemItem::More, 0);
    RemoteMessagingManager::sharedInstance()->setTabBarItemToNotify(item);
    // The fixture's build 1040 equals the store build, so the store message applies. It has no
    // texts, which a message without an alert does not need.
    serve(R"({"lastAppStoreBuildAvailable": "1040",
              "alert": {"sendAlertToUsers": true, "id": 5, "is_notification": true}})");
    ASSERT_TRUE(download().success);
    RemoteMessagingManager::proceedReceivedAlertMessage();
    settle(1);
    EXPECT_EQ(Utils::topViewController(), root) << "news only: no alert";
    EXPECT_EQ(item->badgeValue(), "1");
    EXPECT_TRUE(RemoteMessagingManager::isARemainingNotificationThere());
    EXPECT_EQ(posted, std::vector<std::string>{SettingsTabLinks::kRemoteNotificationAddedNotification});

    // A new launch badges the new tab item from the stored mark.
    restart();
    // A new item starts without a badge; the old one still has its own and would prove nothing.
    auto again = std::make_shared<platform::UITabBarItem>(platform::UITabBarSystemItem::More, 0);
    RemoteMessagingManager::sharedInstance()->setTabBarItemToNotify(again);
    // No document has been downloaded since the restart: handing over the item is enough to badge
    // it.
    EXPECT_EQ(again->badgeValue(), "1");

    RemoteMessagingManager::cleanNotification();
    EXPECT_FALSE(again->badgeValue());
    EXPECT_FALSE(RemoteMessagingManager::isARemainingNotificationThere());
    // Dropping the shared instances makes the next read come from disk and not from memory.
    platform::NSUserDefaults::resetSharedInstances();
    EXPECT_FALSE(RemoteMessagingManager::isARemainingNotificationThere()) << "cleared on disk too";
    // Two entries, one added and one cleaned: badging the new item after the restart posted
    // nothing. The size must hold before the second entry is read.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1], SettingsTabLinks::kRemoteNotificationCleanedNotification);
    // Nothing pending: nothing posted.
    RemoteMessagingManager::cleanNotification();
    EXPECT_EQ(posted.size(), 2u);
}

// The English text has no cancel button, so it is incomplete, and there is no other language to
// fall back on.
TEST_F(RemoteMessagingTest, MissingTextsShowNothingButRecordTheId) {
    serve(R"({"lastAppStoreBuildAvailable": "1040",
              "alert": {"sendAlertToUsers": true, "id": 11, "url": "https://example.com/",
                        "localizedInfo": {"en": {"title": "Only a title", "description": "and a text"}}}})");
    ASSERT_TRUE(download().success);
    RemoteMessagingManager::proceedReceivedAlertMessage();
    settle(1);
    EXPECT_EQ(Utils::topViewController(), root);
    // The id counts as handled though no alert appeared, so the same message is not tried again
    // later.
    EXPECT_EQ(RemoteMessagingManager::sharedInstance()->lastReleaseAlertID(), platform::Value(11));
    EXPECT_TRUE(platform::UIApplication::sharedApplication()->openedURLs().empty());
}

TEST_F(RemoteMessagingTest, ABadAnswerKeepsThePreviousDocumentAndTheBetaAnswer) {
    // A valid beta document first.
    serve(twoMessages("1039", "1", "2"));
    // Build 1040 is above the store build 1039, so this document makes the app a beta.
    ASSERT_TRUE(download().success);
    ASSERT_TRUE(RemoteMessagingManager::sharedInstance()->isBeta());
    // A copy of the text, to compare with whatever document the manager holds later.
    const std::string kept = RemoteMessagingManager::sharedInstance()->remoteJSONDictionary()->lastAppStoreBuildAvailable;
    // A port held for the test and never listened on: nothing of the machine answers there.
    const ReservedLoopbackPort closed;
    ASSERT_NE(closed.port(), 0);

    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string url;  // empty: the local server
    };
    // Where a body names a build it is 2000, above the running 1040: if such a document were
    // taken, both the kept build "1039" and the beta answer would change. The first two rows send
    // a valid body, so the status alone must refuse them. The last two use an address of their
    // own, and their valid body stays on the local server.
    const Case cases[] = {
        {"404", 404, twoMessages("2000", "3", "4"), ""},
        {"500", 500, twoMessages("2000", "3", "4"), ""},
        {"not JSON", 200, "<html>maintenance</html>", ""},
        {"an array", 200, "[1, 2, 3]", ""},
        {"empty", 200, "", ""},
        {"build not a text", 200, R"({"lastAppStoreBuildAvailable": 2000})", ""},
        {"wrong field types", 200, R"({"lastAppStoreBuildAvailable": "2000", "alert": {"sendAlertToUsers": "true"}})", ""},
        {"id not digits", 200, R"({"lastAppStoreBuildAvailable": "2000", "alertBeta": {"id": "7x"}})", ""},
        {"javascript link", 200,
         R"json({"lastAppStoreBuildAvailable": "2000", "alert": {"sendAlertToUsers": true, "id": 9,
             "url": "javascript:alert(1)", "localizedInfo": {"en": {"title": "T", "description": "D",
             "cancelButton": "OK", "urlButton": "Go"}}}})json", ""},
        {"http to a public host", 200, twoMessages("2000", "3", "4"), "http://example.com/kestrin.json"},
        {"nothing listens", 200, twoMessages("2000", "3", "4"), "http://127.0.0.1:" + std::to_string(closed.port()) + "/kestrin.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serve(c.body, c.status);
        if (!c.url.empty()) {
            platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(c.url),
                                                                        RemoteMessagingManager::kJSONURLKey);
        }
        const Result result = download();
        EXPECT_FALSE(result.success);
        // The completion reports no beta on failure, while the manager itself goes on answering
        // from the document it kept, as checked below.
        EXPECT_FALSE(result.beta);
        // Undoes the address of the last rows before anything else is downloaded.
        pointAtServer();
        auto manager = RemoteMessagingManager::sharedInstance();
        ASSERT_TRUE(manager->remoteJSONDictionary());
        EXPECT_EQ(manager->remoteJSONDictionary()->lastAppStoreBuildAvailable, kept);
        EXPECT_TRUE(manager->isBeta());
        EXPECT_EQ(Utils::topViewController(), root);
        EXPECT_TRUE(platform::UIApplication::sharedApplication()->openedURLs().empty());
    }
    // One request for the first valid document and one for each of the nine rows without an
    // address of their own. A failed answer is thus not asked for again, and a new local row
    // raises the number.
    EXPECT_EQ(server.requestCount(kPath), 1 + 9) << "the public host and the closed port were never asked";
}

// Three reports in turn: without a document, as a beta but cancelled, and as a beta and sent.
TEST_F(RemoteMessagingTest, ABetaDocumentMakesTheBugReportCarryTheLogUntilSent) {
    ErrorManagementIOSonly::resetSharedInstance();
    ErrorManagementIOSonly::install();
    // The provider is set once, before any document exists. It asks the manager at the time of the
    // call, so a later download changes the next report.
    ErrorManagementIOSonly::setBetaProvider([] { return RemoteMessagingManager::sharedInstance()->isBeta(); });
    // Lets the report open a mail composer, which the test then plays the user of.
    platform::MFMailComposeViewController::setCanSendMail(true);
    platform::MFMailComposeViewController::clearSentMails();
    const std::filesystem::path log = EncFileManagement::pathForLog();
    std::filesystem::create_directories(log.parent_path());
    // A known line, so the test can tell later whether the log was kept or cleared.
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(log, platform::toBytes("a log line\n")));
    // Clearing the log sends standard error to the new log: the test's own is put back at the end.
    const int savedStderr = ::dup(STDERR_FILENO);

    // Gives null if the presented controller is not a mail composer, so callers check the result
    // before using it.
    auto report = [&] {
        ErrorManagementIOSonly::reportABugfromViewController(root);
        EXPECT_TRUE(waitFor([&] { return root->presentedViewController() != nullptr; }));
        return std::dynamic_pointer_cast<platform::MFMailComposeViewController>(root->presentedViewController());
    };
    // No document yet: not a beta, no log.
    auto composer = report();
    ASSERT_TRUE(composer);
    EXPECT_TRUE(composer->mail().attachments.empty());
    composer->userCancelled();
    // The old composer must be gone first: the next report waits for any presented controller and
    // would otherwise take this one for its own.
    ASSERT_TRUE(waitFor([&] { return root->presentedViewController() == nullptr; }));

    serve(twoMessages("1039", "1", "2"));
    // Again 1040 against 1039, which now makes the provider answer yes.
    ASSERT_TRUE(download().beta);
    composer = report();
    ASSERT_TRUE(composer);
    ASSERT_EQ(composer->mail().attachments.size(), 1u);
    EXPECT_EQ(composer->mail().attachments[0].fileName, "logs.txt");
    composer->userCancelled();
    ASSERT_TRUE(waitFor([&] { return root->presentedViewController() == nullptr; }));
    EXPECT_TRUE(std::filesystem::exists(log)) << "a cancelled report keeps the log";
    EXPECT_EQ(platform::toString(platform::NSFileManager::contentsAtPath(log).value_or(platform::Bytes{})), "a log line\n");

    composer = report();
    ASSERT_TRUE(composer);
    composer->userSent();
    ASSERT_TRUE(waitFor([&] { return root->presentedViewController() == nullptr; }));
    // Flushed while standard error still points at the new log, so that pending output does not
    // end up in the test's own stream.
    std::fflush(stderr);
    ::dup2(savedStderr, STDERR_FILENO);
    ::close(savedStderr);
    // Looks for the old line and not for an empty file, since standard error may have written to
    // the new log meanwhile. A missing file counts as cleared too.
    EXPECT_EQ(platform::toString(platform::NSFileManager::contentsAtPath(log).value_or(platform::Bytes{})).find("a log line"),
              std::string::npos)
        << "the log is cleared once the report is sent";
    // The provider and the handlers hold for the whole process, so they are removed before other
    // tests run.
    ErrorManagementIOSonly::setBetaProvider({});
    ErrorManagementIOSonly::uninstall();
    ErrorManagementIOSonly::resetSharedInstance();
    platform::MFMailComposeViewController::clearSentMails();
}

}  // namespace kestrin::test
