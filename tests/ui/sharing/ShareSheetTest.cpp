/*
 * Runs the share sheet from the choice of an entry to its outcome: a sending form, a mail
 * composer, files in the Documents folder or an alert. The fixture shows a parent screen, builds
 * the sheet through UIActivityFactory, and learns of the end of an activity in two ways, from the
 * sheet's completion handler and from a counted notification. Apart from the test that only
 * compares the entries, each test calls open() with vault items, picks an entry by title with
 * choose(), and then looks at what the parent presents. Network and mail conditions are set
 * through static calls, so SetUp gives them a known start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "items/DocumentType.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/uikit/MFMailComposeViewController.h"
#include "platform/uikit/UIActivity.h"
#include "platform/uikit/UIActivityViewController.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "store/ErrorManagement.h"
#include "tests/ui/browse/BrowseWindowBase.h"
#include "tests/ui/cards/ItemImagesFixture.h"
#include "ui/common/ItemShareSheet.h"
#include "ui/sharing/CustomUIActivity.h"
#include "ui/sharing/SharingSelectedItems.h"
#include "ui/sharing/SharingSendSteps.h"
#include "ui/sharing/SharingStoryboard.h"
#include "ui/sharing/UIActivityFactory.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using Items = std::vector<std::shared_ptr<ItemInterationController>>;

// The sending form as the sheet finds it in the storyboard registry: it
// records the items it was handed.
class RecordingSendingForm : public platform::UIViewController, public SharingSelectedItems {
public:
    void setSelectedItems(const Items& items) override { selected = items; }
    Items selected;
};

// The share sheet over items of the vault, opened from a screen of a key
// window, with cards drawn in one colour and the Documents folder of the device.
class ShareSheetTest : public BrowseWindowBase<ItemImagesTest> {
protected:
    void SetUp() override {
        BrowseWindowBase::SetUp();
        ItemImageRenderer::setShared(std::make_shared<FixedCardRenderer>(solidImage(200, 126, platform::UIColor::blueColor())));
        // The second member hands the factory the device's Documents folder, the same folder the
        // export test fills and reads. The first member is left empty.
        UIActivityFactory::setEnvironment({{}, [] { return platform::DeviceFolder::documents(); }});
        // Network state, mail ability and the list of sent mails are static and outlive a test, so
        // each run starts online, able to send and with nothing sent.
        platform::Reachability::setDeviceStatus(platform::NetworkStatus::ReachableViaWiFi);
        platform::MFMailComposeViewController::clearSentMails();
        platform::MFMailComposeViewController::setCanSendMail(true);
        // The callback captures the fixture, so the observer is held in a member and is the first
        // thing TearDown resets.
        observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
            ItemShareSheet::kActivityTerminatedNotification, nullptr,
            [this](const platform::NSNotification&) { ++terminated; });
        parent = std::make_shared<platform::UIViewController>();
        show(parent);
    }
    void TearDown() override {
        observer.reset();
        sheet.reset();
        UIActivityFactory::setEnvironment({});
        // One test turns mail off. The setting is static, so it is turned on again here for
        // whatever runs next.
        platform::MFMailComposeViewController::setCanSendMail(true);
        BrowseWindowBase::TearDown();
    }

    // The sheet over the items, presented by the parent.
    void open(const Items& items) {
        sheet = UIActivityFactory::activityViewControllerWithItems(items, parent);
        // Set before the sheet is presented, so it is in place for any choice. It keeps the
        // activity's type and whether it completed; the returned items and the error are ignored.
        sheet->completionWithItemsHandler = [this](const std::optional<std::string>& type, bool completed,
                                                   const std::vector<std::any>&, const std::optional<platform::Error>&) {
            finishedType = type;
            finishedCompleted = completed;
        };
        parent->presentViewController(sheet, false);
        settle();
    }
    // A title that cannot be chosen fails with that title in the message. The assertion leaves
    // only this helper, so the calling test still runs on to its next check.
    void choose(const std::string& title) {
        ASSERT_TRUE(sheet->userChose(title)) << title;
        settle(1);
    }
    // Gives null both when the parent presents nothing and when it presents a screen that is not
    // an alert, so asserting the result covers the two cases.
    std::shared_ptr<platform::UIAlertController> shownAlert() const {
        return std::dynamic_pointer_cast<platform::UIAlertController>(parent->presentedViewController());
    }
    // A login committed to the vault serves as the card. The check holds it to kStandardCard, the
    // kind of item for which the cases below expect a PDF entry.
    std::shared_ptr<ItemInterationController> card(const std::string& title) {
        auto item = committedLogin(title, "ann", "secret", "", "");
        EXPECT_TRUE(item && item->docType() == DocumentType::kStandardCard);
        return item;
    }
    // The type is not handed to the vault but compared with what the item got from its name and
    // content. An unexpected type is therefore reported here, and not first as a puzzling list of
    // activities.
    std::shared_ptr<ItemInterationController> fileItem(const std::string& name, const std::string& content, int32_t type) {
        auto item = committedFileItem(name, content);
        EXPECT_TRUE(item && item->docType() == type) << name;
        return item;
    }
    // Writes the key window as "screenshots/ui-sharing/<file>".
    void photograph(const std::string& file) {
        const auto folder = screenshotsFolder() / "ui-sharing";
        fs::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / file).string(), &error)) << error;
    }
    // Binary mode keeps the bytes as they are for an exact comparison. A file that cannot be
    // opened reads as an empty string.
    static std::string readFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::shared_ptr<platform::UIViewController> parent;
    std::shared_ptr<platform::UIActivityViewController> sheet;
    std::shared_ptr<platform::NotificationObserver> observer;
    int terminated = 0;
    // Stays empty until the completion handler has run with a type.
    std::optional<std::string> finishedType;
    bool finishedCompleted = false;
};

TEST_F(ShareSheetTest, EachSelectionGetsItsActivitiesAndExclusions) {
    using namespace platform;
    // The excluded types are compared in order, so the lists cannot be sorted or merged: one
    // picture starts with the message type, several items start with the contact type and also
    // exclude printing.
    const std::vector<std::string> single = {UIActivityTypeMessage, UIActivityTypeAssignToContact,
                                             UIActivityTypePostToWeibo, UIActivityTypeAddToReadingList,
                                             UIActivityTypeCopyToPasteboard};
    const std::vector<std::string> several = {UIActivityTypeAssignToContact, UIActivityTypeMessage,
                                              UIActivityTypePostToWeibo,    UIActivityTypeAddToReadingList,
                                              UIActivityTypeCopyToPasteboard, UIActivityTypePrint};
    // Two pictures also exclude the system's saving to the camera roll. In that same case the app
    // offers its own "Library" entry.
    auto withCameraRoll = several;
    withCameraRoll.emplace_back(UIActivityTypeSaveToCameraRoll);
    const std::string picture = pngBytes(24, 16, UIColor::greenColor());
    struct Case {
        const char* name;
        // A function, so the items are put into the vault only when the case has its turn, and a
        // failure in making them is reported under the case's name.
        std::function<Items()> items;
        std::vector<std::string> appActivities;
        std::vector<std::string> excluded;
    };
    // The PDF entry counts cards alone: a card with a video still reads "1 item", and pictures
    // without a card get no PDF entry at all. Secured sharing comes first and the Documents export
    // last in each list of app entries.
    const std::vector<Case> cases = {
        {"one card", [&] { return Items{card("Bank")}; },
         {"Secured Sharing", "Share as PDF (1 item)", "Export to iTunes Documents"},
         {UIActivityTypeAssignToContact, UIActivityTypePostToWeibo, UIActivityTypeAddToReadingList,
          UIActivityTypeCopyToPasteboard}},
        {"one picture", [&] { return Items{fileItem("one.png", picture, DocumentType::kImage)}; },
         {"Secured Sharing", "Export to iTunes Documents"}, single},
        {"two pictures",
         [&] { return Items{fileItem("a.png", picture, DocumentType::kImage), fileItem("b.png", picture, DocumentType::kImage)}; },
         {"Secured Sharing", "Library", "Export to iTunes Documents"}, withCameraRoll},
        {"a card and a video",
         [&] { return Items{card("Shop"), fileItem("clip.mp4", "not really a film", DocumentType::kVideo)}; },
         {"Secured Sharing", "Share as PDF (1 item)", "Export to iTunes Documents"}, several},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto built = UIActivityFactory::activityViewControllerWithItems(c.items(), parent);
        auto titles = built->choiceTitles();
        // Only the front of the list is compared, since further entries may follow the app's own.
        // The size check keeps the range below from running past the end.
        ASSERT_GE(titles.size(), c.appActivities.size());
        EXPECT_EQ(std::vector<std::string>(titles.begin(), titles.begin() + c.appActivities.size()), c.appActivities);
        EXPECT_EQ(built->excludedActivityTypes, c.excluded);
    }
}

TEST_F(ShareSheetTest, SecuredSharingOpensTheSendingFormWithTheItemsAndEndsWithIt) {
    auto form = std::make_shared<RecordingSendingForm>();
    // The scene hands back this very form, so the test holds the same object that the flow shows
    // and can read what it was given.
    platform::UIStoryboard::registerScene(SharingStoryboard::kName,
                                          SharingStoryboard::kSendingScene,
                                          [form](platform::UIStoryboard&) { return form; });
    const Items items = {card("Bank"), card("Shop")};
    open(items);
    choose("Secured Sharing");
    auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(parent->presentedViewController());
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->topViewController(), form);
    // This compares pointers, so the form must have received the same item objects in the same
    // order, not equal copies.
    EXPECT_EQ(form->selected, items);
    // The form ends the activity; the sheet's flow closes.
    platform::NSNotificationCenter::defaultCenter().postNotificationName(SharingSendSteps::kCloseActivityView);
    settle(1);
    EXPECT_FALSE(parent->presentedViewController());
    EXPECT_EQ(finishedType, std::optional<std::string>(UIActivityFactory::kSecureSharingType));
    EXPECT_TRUE(finishedCompleted);
}

TEST_F(ShareSheetTest, SecuredSharingOfflineShowsTheAlertInsteadOfTheForm) {
    // Set when the flow asks for the sending scene. The alert alone would not prove that no form
    // was made behind it.
    bool formAsked = false;
    platform::UIStoryboard::registerScene(SharingStoryboard::kName,
                                          SharingStoryboard::kSendingScene,
                                          [&formAsked](platform::UIStoryboard&) {
                                              formAsked = true;
                                              return std::make_shared<RecordingSendingForm>();
                                          });
    platform::Reachability::setDeviceStatus(platform::NetworkStatus::NotReachable);
    open({card("Bank")});
    // Back online after the sheet was built: the answer stays the one of that moment.
    platform::Reachability::setDeviceStatus(platform::NetworkStatus::ReachableViaWiFi);
    choose("Secured Sharing");
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title().value_or(""), "");
    EXPECT_EQ(alert->message(), std::optional<std::string>(UIActivityFactory::kNoInternetMessage));
    EXPECT_FALSE(formAsked);
    photograph("share-secured-offline.png");
}

TEST_F(ShareSheetTest, TwoCardsGoAsOneMailWithTwoPDFsInTheirOrder) {
    open({card("Alpha"), card("Beta")});
    photograph("share-sheet-two-cards.png");
    choose("Share as PDF (2 items)");
    auto composer = std::dynamic_pointer_cast<platform::MFMailComposeViewController>(parent->presentedViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->mail().subject, "Secret Thing");
    EXPECT_TRUE(composer->mail().bodyIsHTML);
    // Collected in attachment order, so comparing the whole lists checks the number of files,
    // their order and their names, each being the card's title with ".pdf" added.
    std::vector<std::string> names, types;
    for (const auto& attachment : composer->mail().attachments) {
        names.push_back(attachment.fileName);
        types.push_back(attachment.mimeType);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha.pdf", "Beta.pdf"}));
    EXPECT_EQ(types, (std::vector<std::string>{"application/pdf", "application/pdf"}));
    photograph("share-pdf-mail.png");
    // Stands for the user pressing Send. The two cards must then count as one sent mail, the
    // composer must be gone, and the sheet must report the PDF type.
    composer->userSent();
    settle(1);
    EXPECT_EQ(platform::MFMailComposeViewController::sentMails().size(), 1u);
    EXPECT_FALSE(parent->presentedViewController());
    EXPECT_EQ(finishedType, std::optional<std::string>(UIActivityFactory::kPDFType));
}

TEST_F(ShareSheetTest, WithoutAMailAccountThePDFEntryOnlyExplains) {
    // The entry is still offered without a mail account. It is choosing it that leads to the alert
    // in place of the composer.
    platform::MFMailComposeViewController::setCanSendMail(false);
    open({card("Alpha")});
    choose("Share as PDF (1 item)");
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), std::optional<std::string>("Error"));
    EXPECT_EQ(alert->message(), std::optional<std::string>("This device cannot send emails. Please set up an account."));
    EXPECT_TRUE(platform::MFMailComposeViewController::sentMails().empty());
}

TEST_F(ShareSheetTest, DocumentsExportCountsASameNamedFileOnlyWithTheSameContent) {
    const std::string picture = pngBytes(24, 16, platform::UIColor::greenColor());
    const fs::path documents = platform::DeviceFolder::documents();
    fs::create_directories(documents);
    struct Case {
        const char* name;
        std::string existing;
        // Whether the picture lands under another name beside the existing file.
        bool storedAside;
    };
    const std::vector<Case> cases = {
        {"same name and content", picture, false},
        {"same name, other content", "an older file of the user", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from an empty folder, so a file stored aside in one case cannot be
        // counted in another.
        fs::remove_all(documents);
        fs::create_directories(documents);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the export looks at it.
        std::ofstream(documents / "holiday.png", std::ios::binary) << c.existing;
        // The counter runs on through both rounds, so it is set back for the check that this
        // export ended exactly once.
        terminated = 0;
        open({fileItem("holiday.png", picture, DocumentType::kImage)});
        choose("Export to iTunes Documents");
        EXPECT_EQ(readFile(documents / "holiday.png"), c.existing) << "the existing file is never replaced";
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(documents))
            if (entry.path().filename() != "holiday.png") aside.push_back(entry.path());
        // Equal content adds no file, and other content adds exactly one beside the old file. The
        // alert reports success either way.
        ASSERT_EQ(aside.size(), c.storedAside ? 1u : 0u);
        if (c.storedAside) {
            const std::string name = aside.front().filename().string();
            // The new name is a prefix of 36 characters, an underscore and the old name: 36 + 1 +
            // 11 = 48 characters for "holiday.png".
            EXPECT_EQ(name.size(), 36 + 1 + std::string("holiday.png").size()) << name;
            EXPECT_EQ(name.substr(36), "_holiday.png");
            EXPECT_EQ(readFile(aside.front()), picture);
        }
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), std::optional<std::string>("Export Successful"));
        EXPECT_EQ(terminated, 1);
        // The alert has to be closed before the next round, because the parent can present only
        // one screen at a time.
        alert->actionTapped(alert->actions().front());
        settle(1);
    }
}

TEST_F(ShareSheetTest, AnItemThatGivesNoFileIsReportedNotCountedAsExported) {
    // A picture whose encrypted document is gone gives no decrypted copy.
    auto lost = fileItem("lost.png", pngBytes(8, 8, platform::UIColor::redColor()), DocumentType::kImage);
    ASSERT_TRUE(lost);
    // The title is made different from the file name, so finding it in the message shows that the
    // alert names the item by its title.
    ASSERT_TRUE(lost->setTitle("Unprintable"));
    ASSERT_TRUE(lost->commitChangesWithChangeNotification(false));
    const auto file = lost->urlForFileType(3);
    ASSERT_TRUE(file);
    // Only the file behind the item is removed. The item itself stays and can still be handed to
    // the sheet.
    fs::remove(*file);
    open({lost});
    choose("Export to iTunes Documents");
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    const std::string message = alert->message().value_or("");
    // The message is searched and not compared whole, because it has to hold both the fixed text
    // and the item's title.
    EXPECT_NE(message.find(UIActivityFactory::kNotExportedMessage), std::string::npos) << message;
    EXPECT_NE(message.find("Unprintable"), std::string::npos) << message;
    // The end is announced once even when nothing was exported, just as after a successful export.
    EXPECT_EQ(terminated, 1);
}

}  // namespace
}  // namespace kestrin::test
