// The action rows of the item detail, tapped in a window: which rows each
// kind of item gets, the browser, the favourite flag, the viewer and its
// "Show info", "Open in...", and the copy, move and delete flows.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "items/DocumentType.h"
#include "items/CategoryInteractionController.h"
#include "items/ItemICFactory.h"
#include "store/ContextObject+FileChanges.h"
#include "ui/edit/ItemEditActions.h"
#include "ui/viewer/CustomQuickLookController.h"
#include "ui/viewer/FileDocumentQLViewController.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/ImageEncoder.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDocumentInteractionController.h"
#include "platform/uikit/UIPreviewActionGroup.h"
#include "platform/uikit/UIViewControllerPreviewing.h"
#include "store/ErrorManagement.h"
#include "store/ITEM_FIELD.h"
#include "store/ZMFileType.h"
#include "tests/support/MinimalPDF.h"
#include "tests/support/SettleUntil.h"
#include "tests/ui/edit/ItemDetailFixture.h"
#include "ui/edit/CategoryPickerTableViewController.h"
#include "ui/edit/ItemReadModeAction.h"

namespace kestrin::test {
namespace {

constexpr const char* kOtherCategory = "CAT-2";
// Categories are picked by tapping their shown name, which here is "Category " followed by the id.
constexpr const char* kOtherCategoryName = "Category CAT-2";

class ItemDetailActionsTest : public ItemDetailTest {
protected:
    // The order matters: storyboards and the browser are registered before a screen can need them,
    // and the second category is saved before the observers are added, so that this setup leaves
    // nothing in the recorded posts.
    void SetUp() override {
        ItemDetailTest::SetUp();
        CustomQuickLookController::registerStoryboard();
        CategoryPickerTableViewController::registerStoryboard();
        // A build with a browser, so that web addresses get their rows.
        registerStandInBrowser();
        addCategory(*local(), kOtherCategory, 2.0);
        save(*local());
        // Error reports and menu requests are recorded for the whole process, so they are cleared
        // both before and after a test.
        ErrorManagement::clearRecordedReports();
        platform::UIDocumentInteractionController::clearRequests();
        for (const char* name : {FileChanges::kChangeOnItem,
                                 kRefreshDBNotification}) {
            // The tokens are kept in the fixture because the block refers to it; they have to go
            // before the fixture does.
            tokens.push_back(platform::NSNotificationCenter::defaultCenter().addObserverForName(
                name, nullptr, [this](const platform::NSNotification& n) {
                    // Whether a screen was still over the list when the lists heard of it.
                    posts.push_back({n.name, n.userInfo, list->presentedViewController() != nullptr});
                }));
        }
    }
    void TearDown() override {
        // Released first, so that changes made while the rest is torn down are not recorded and
        // the block does not touch a list that is already gone.
        tokens.clear();
        ErrorManagement::clearRecordedReports();
        platform::UIDocumentInteractionController::clearRequests();
        ItemDetailTest::TearDown();
    }

    // What was true at the moment of a notification. Whether a screen was open has to be noted
    // then, because by the time a test looks, the screen has closed in either order of events.
    struct Post {
        std::string name;
        platform::Value userInfo;
        bool screenOpen;
    };

    // A committed file item of the category (its kind follows the name).
    std::shared_ptr<ItemInterationController> fileItem(const std::string& name, const std::string& content) {
        const auto incoming = root() / "incoming";
        std::filesystem::create_directories(incoming);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the item is made from it.
        std::ofstream(incoming / name, std::ios::binary) << content;
        auto item = ItemICFactory().createNewItemICWithFileURL(incoming / name, name, categoryIC());
        EXPECT_TRUE(item);
        if (!item) return nullptr;
        // Committed without a change notification, so that making test data does not itself count
        // as a post to the lists.
        EXPECT_TRUE(item->commitChangesWithChangeNotification(false));
        item->regenerateCacheInformation();
        return item;
    }
    // A PNG of 40 by 30 points as raw bytes. It is also stored under a ".jpg" name, which does no
    // harm to the tests because the document type they check follows the file name.
    static std::string pictureBytes() {
        auto context = platform::CGContext::createBitmap(40, 30);
        context->setFillColor(platform::UIColor::redColor());
        context->fillRect({{0, 0}, {40, 30}});
        auto bytes = platform::ImageEncoder::png(*context->makeImage());
        return std::string(bytes->begin(), bytes->end());
    }
    static std::shared_ptr<platform::UIImage> picture(const platform::UIColor& colour) {
        auto context = platform::CGContext::createBitmap(40, 30);
        context->setFillColor(colour);
        context->fillRect({{0, 0}, {40, 30}});
        return platform::UIImage::imageWithCGImage(context->makeImage());
    }
    // A two-sided scan saved as the camera's new item is: the generic picture
    // template, the front and back pictures, and here a web address in the
    // template's web-site section (the seed gives that section to the richer
    // templates only, so the picture template is given its address field).
    std::shared_ptr<ItemInterationController> twoSidedScanWithAddress(const std::string& address) {
        auto genericPicture = ItemInterationController::initWithItem(ItemInterationController::getSpecificItemGenericPicture());
        auto definitions = genericPicture ? genericPicture->DefaultConfigItem() : nullptr;
        EXPECT_TRUE(definitions);
        if (!definitions) return nullptr;
        // The definition has to gain this field before the scan is created, as the address is
        // later set on the scan by the same field name, "addWebsiteUrl".
        auto field = std::dynamic_pointer_cast<ITEM_FIELD>(
            config()->moc()->insertNewObjectForEntityForName(ITEM_FIELD::kEntityName));
        field->setFIELD_NAME(std::string("addWebsiteUrl"));
        field->setFIELD_TYPE(std::string("URL"));
        field->setORDER(97);
        definitions->addFIELD_RELObject(field);
        auto scan = ItemInterationController::createNewItemInterationControllerGenericIntoCatIC(categoryIC());
        EXPECT_TRUE(scan);
        if (!scan) return nullptr;
        // Red is the front and blue the back, so the two sides are different pictures.
        EXPECT_TRUE(scan->setImageNamedForFileTypeDocSecondImage("scanDoubleFace.jpg", picture(platform::UIColor::redColor()),
                                                                 picture(platform::UIColor::blueColor())));
        EXPECT_TRUE(scan->setTitleFromFilePath("scanDoubleFace.jpg"));
        EXPECT_TRUE(scan->setValueForFieldName(address, "addWebsiteUrl"));
        commit(*scan);
        return scan;
    }
    // The references rely on the objects being numbered in list order from 1: the catalog points
    // to the page tree as 2, and the tree to its single page as 3.
    static std::string onePagePDF() {
        return pdfFromObjects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>"});
    }

    static std::vector<std::string> titles(const std::vector<std::shared_ptr<ItemReadModeAction>>& actions) {
        std::vector<std::string> names;
        for (const auto& action : actions) names.push_back(action->actionName());
        return names;
    }
    static std::vector<std::string> titlesIn(const std::string& categoryID) {
        std::vector<std::string> names;
        const auto items = categoryIC(categoryID)->itemICInCategory();
        // An item without a title still adds an empty entry, so the length of the result remains
        // the number of items in the category.
        for (size_t i = 0; i < items.size(); ++i) names.push_back(items[i]->title().value_or(""));
        return names;
    }
    // The controller on top of what the list presents.
    std::shared_ptr<platform::UIViewController> topPresented() {
        // Follows the chain of presented screens to its end. With nothing presented the result is
        // the list itself, so a cast to an alert or a navigation controller then gives null.
        std::shared_ptr<platform::UIViewController> top = list;
        while (top->presentedViewController()) top = top->presentedViewController();
        return top;
    }
    // Goes through the terminal front end by the visible label, so a tap needs the row or button
    // to be on screen; the half second lets the resulting screens appear.
    void tap(const std::string& label) { runCommand("tap " + label, 0.5); }
    // The import starts once the HUD is up, after a hop through a background
    // queue: the clock runs, whenever nothing else is due, until the lists are
    // told to reload.
    void settleUntilTheListsReload() {
        settle(1);
        // Waits for the last post to be "REFRESH_DB". A flow that runs in a loop must clear the
        // posts beforehand, or the one left from the pass before would end this wait at once.
        EXPECT_TRUE(settleUntil([&] { return !posts.empty() && posts.back().name == "REFRESH_DB"; },
                                kPumpTimeoutSeconds, 0.1));
    }

    std::vector<Post> posts;
    std::vector<std::shared_ptr<platform::NotificationObserver>> tokens;
};

TEST_F(ItemDetailActionsTest, EachKindOfItemGetsItsRowsInOrder) {
    auto card = newItem(kCreditCardTemplate);
    ASSERT_TRUE(card->setTitle(std::string("Museum pass")));
    commit(*card);
    auto pdf = fileItem("guide.pdf", onePagePDF());
    // An imported file named as a two-sided scan has no address.
    auto scan = fileItem("scanDoubleFace.jpg", pictureBytes());
    ASSERT_TRUE(scan);
    ASSERT_EQ(scan->docType(), DocumentType::kScanDoubleImage);
    auto scanWithAddress = twoSidedScanWithAddress("www.example.org/card");
    ASSERT_TRUE(scanWithAddress);
    ASSERT_EQ(scanWithAddress->docType(), DocumentType::kScanDoubleImage);
    // The back picture is a second file of the item, and the address comes from the field added to
    // the template. Both are checked first, so that a wrong row list further down points at the
    // rows and not at the test data.
    ASSERT_TRUE(scanWithAddress->fileExistForType(FileTypeFileDocument2));
    ASSERT_EQ(scanWithAddress->mainURL(), "www.example.org/card");

    struct Case {
        std::string name;
        std::shared_ptr<ItemInterationController> item;
        bool fromViewer;
        std::vector<std::string> rows;
    };
    // Each row hangs on one trait: "Safari" on an address, "Show the other side" on a two-sided
    // scan, "Open" and "Open in..." on a document and "Edit Background" on an item without one.
    // Coming from the viewer removes "Open" alone, since the document is already on screen.
    const std::vector<Case> cases = {
        {"plain card", card, false, {"Edit Background", "Share", "Add to Favorites", "More action..."}},
        {"web login", login, false, {"Safari", "Edit Background", "Share", "Add to Favorites", "More action..."}},
        {"PDF", pdf, false, {"Open", "Open in...", "Share", "Add to Favorites", "More action..."}},
        {"two-sided scan",
         scan,
         false,
         {"Show the other side", "Open", "Open in...", "Share", "Add to Favorites", "More action..."}},
        {"the same from the viewer",
         scan,
         true,
         {"Show the other side", "Open in...", "Share", "Add to Favorites", "More action..."}},
        {"two-sided scan with an address",
         scanWithAddress,
         false,
         {"Safari", "Show the other side", "Open", "Open in...", "Share", "Add to Favorites", "More action..."}},
        {"the same from the viewer",
         scanWithAddress,
         true,
         {"Safari", "Show the other side", "Open in...", "Share", "Add to Favorites", "More action..."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No window is needed here: the rows follow from the item and the flag, both of which have
        // to be set before the rows are asked for.
        auto detail = std::make_shared<ItemDetailTableViewController>();
        detail->setItemIC(c.item);
        detail->setOpenedFromFullscreenView(c.fromViewer);
        EXPECT_EQ(titles(detail->itemActions()), c.rows);
    }

    // Shown, the rows follow the fields in their own section, in the tint colour.
    auto detail = open(card);
    const auto& sections = detail->contentData();
    ASSERT_FALSE(sections.empty());
    // These are the four rows of the plain card, in a section of their own behind the fields.
    EXPECT_EQ(sections.back().size(), 4u);
    const std::string screen = windowText();
    for (const char* row : {"Edit Background", "Share", "Add to Favorites", "More action..."})
        EXPECT_NE(screen.find(row), std::string::npos) << row << "\n" << screen;
    writeScreen("detail-actions.png");
    // A peek shows no rows.
    closeDetail();
    auto peek = std::make_shared<ItemDetailTableViewController>();
    peek->setItemIC(login);
    peek->setOpenedFromPeekAndPop(true);
    // Asking for the view loads it, which has to happen before the content is examined.
    peek->view();
    for (const auto& section : peek->contentData())
        for (const auto& row : section)
            EXPECT_FALSE(std::holds_alternative<std::shared_ptr<ItemReadModeAction>>(row));
}

TEST_F(ItemDetailActionsTest, TheFavouriteRowTurnsTheFlagOverAndTwiceGivesItBack) {
    // Copied out, so the item can be looked up again by id, independently of the object the screen
    // holds.
    const std::string id = *login->itemID();
    auto detail = open(login);
    tap("Add to Favorites");
    // Read back from the store, so the flag must have been saved and not merely changed on the
    // screen's item. The label is checked as well, because it has to turn over together with the
    // flag.
    EXPECT_TRUE(reread(id)->isFavorite());
    EXPECT_NE(windowText().find("Remove from Favorites"), std::string::npos) << windowText();
    tap("Remove from Favorites");
    EXPECT_FALSE(reread(id)->isFavorite());
    EXPECT_NE(windowText().find("Add to Favorites"), std::string::npos) << windowText();
}

TEST_F(ItemDetailActionsTest, SafariOpensOnlyAWebLink) {
    struct Case {
        std::string stored;
        std::optional<std::string> opened;
    };
    const std::vector<Case> cases = {
        {"https://example.com/login", "https://example.com/login"},
        {"water.example.org", "http://water.example.org"},
        {"ftp://files.example.org/a", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Committed only if the field accepted the value; the check on the next line makes sure
        // that the case really runs with its own address.
        if (login->setValueForFieldName(c.stored, "Url")) commit(*login);
        ASSERT_EQ(login->mainURL(), c.stored);
        auto app = platform::UIApplication::sharedApplication();
        // The list of opened addresses belongs to the application and keeps growing over the
        // cases, so each case compares with the count it started from.
        const size_t before = app->openedURLs().size();
        auto detail = open(login);
        detail->openInSafari();
        settle(0.5);
        if (c.opened) {
            ASSERT_EQ(app->openedURLs().size(), before + 1);
            EXPECT_EQ(app->openedURLs().back(), *c.opened);
        } else {
            EXPECT_EQ(app->openedURLs().size(), before);
            EXPECT_TRUE(std::dynamic_pointer_cast<platform::UIAlertController>(topPresented()));
            // The alert lies over the detail and has to be dismissed before the detail can be
            // closed for the next case.
            tap("OK");
        }
        closeDetail();
    }
}

TEST_F(ItemDetailActionsTest, OpenShowsTheDocumentInTheViewerWhoseShowInfoHasNoOpenRow) {
    auto pdf = fileItem("guide.pdf", onePagePDF());
    auto detail = open(pdf);
    tap("Open");
    auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(topPresented());
    ASSERT_TRUE(navigation);
    auto viewer = std::dynamic_pointer_cast<CustomQuickLookController>(navigation->topViewController());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->numberOfPages(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<FileDocumentQLViewController>(viewer->currentDetailController()));
    // The same item object as the test's, not one loaded anew.
    EXPECT_EQ(viewer->currentItem(), pdf);

    // "Show info" puts the detail over the viewer, without "Open".
    tap("Action");
    EXPECT_NE(windowText().find("Show info"), std::string::npos) << windowText();
    tap("Show info");
    auto infoNavigation = std::dynamic_pointer_cast<platform::UINavigationController>(topPresented());
    ASSERT_TRUE(infoNavigation);
    auto info = std::dynamic_pointer_cast<ItemDetailTableViewController>(infoNavigation->topViewController());
    ASSERT_TRUE(info);
    // This flag is what removes "Open" from the rows compared next; without it the viewer could be
    // opened from its own info screen again and again.
    EXPECT_TRUE(info->openedFromFullscreenView());
    EXPECT_EQ(titles(info->itemActions()),
              (std::vector<std::string>{"Open in...", "Share", "Add to Favorites", "More action..."}));
    EXPECT_EQ(infoNavigation->modalPresentationStyle(), platform::UIModalPresentationStyle::FullScreen);
    tap("Close");
    // "Close" takes away only the info screen, and the viewer underneath is still presented.
    EXPECT_EQ(topPresented(), navigation);

    // Closing the viewer comes back to the detail; its decrypted copy is gone.
    viewer->close();
    settle(0.5);
    EXPECT_EQ(topPresented(), detail->navigationController());
    const auto folder = pdf->temporaryDirectory();
    ASSERT_TRUE(folder);
    // Passes when the folder is gone as well as when it is there but empty; what counts is that no
    // decrypted file is left.
    EXPECT_FALSE(std::filesystem::exists(*folder) && !std::filesystem::is_empty(*folder));
}

TEST_F(ItemDetailActionsTest, OpenInHandsOverACopyThatGoesWhenTheMenuCloses) {
    // The list of other apps is shared by the whole process, so it is emptied again after the menu
    // has closed.
    platform::UIDocumentInteractionController::setAvailableApplications({"Reader"});
    auto pdf = fileItem("guide.pdf", onePagePDF());
    auto detail = open(pdf);
    tap("Open in...");
    ASSERT_TRUE(detail->documentInteractionController());
    // Held as a copy of the path, because the controller it comes from is released when the menu
    // closes and the path is still needed to look for the file.
    const auto copy = detail->documentInteractionController()->URL();
    EXPECT_TRUE(std::filesystem::exists(copy));
    // The decrypted copy may be read and written by its owner and by nobody else, mode 0600. The
    // comparison is exact, so one additional permission bit fails it.
    EXPECT_EQ(std::filesystem::status(copy).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_FALSE(platform::UIDocumentInteractionController::requests().empty());
    EXPECT_EQ(platform::UIDocumentInteractionController::requests().back().kind, "options");
    // The other app takes the file; the menu closes and our copy goes.
    EXPECT_TRUE(detail->documentInteractionController()->userOpenInApplication("Reader"));
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_FALSE(detail->documentInteractionController());
    platform::UIDocumentInteractionController::setAvailableApplications({});

    // A document that cannot be decrypted opens nothing and says so.
    pdf->clearFileNotEncryptedOnDiskIfNecessary();
    // Replaces the encrypted file with bytes that can't be decrypted. The plain copy has to be
    // cleared first, as it could otherwise be handed over without reading the damaged file.
    std::ofstream(*pdf->urlForFileType(FileTypeFileDocument), std::ios::binary | std::ios::trunc) << "damaged";
    const size_t requests = platform::UIDocumentInteractionController::requests().size();
    tap("Open in...");
    // An unchanged count shows that no menu was opened before the error was noticed.
    EXPECT_EQ(platform::UIDocumentInteractionController::requests().size(), requests);
    auto alert = std::dynamic_pointer_cast<platform::UIAlertController>(topPresented());
    ASSERT_TRUE(alert);
    EXPECT_NE(alert->message().value_or("").find("could not be decrypted"), std::string::npos);
}

TEST_F(ItemDetailActionsTest, MoreActionOffersMoveCopyAndDeleteAsASheetOnAPhoneAndAnAlertOnATablet) {
    // The phone has to come first, since nothing in the loop turns the device back from a tablet.
    for (bool tablet : {false, true}) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        if (tablet) useTablet();
        auto detail = open(login);
        detail->showMoreActions();
        settle(0.5);
        auto sheet = std::dynamic_pointer_cast<platform::UIAlertController>(topPresented());
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->title(), "Select the action you want to perform");
        // On an iPad, UIKit shows an action sheet as a popover that needs an anchor; an alert
        // needs none.
        EXPECT_EQ(sheet->preferredStyle(), tablet ? platform::UIAlertControllerStyle::Alert
                                                  : platform::UIAlertControllerStyle::ActionSheet);
        std::vector<std::string> names;
        for (const auto& action : sheet->actions()) names.push_back(action->title().value_or(""));
        EXPECT_EQ(names, (std::vector<std::string>{"Cancel", "Move", "Copy", "Delete the item"}));
        if (!tablet) writeScreen("detail-more-actions.png");
        tap("Cancel");
        closeDetail();
    }
}

TEST_F(ItemDetailActionsTest, DeletingClosesTheScreenFirstThenTellsTheLists) {
    // Taken before the deletion, because afterwards the id is the only way left to ask for the
    // item.
    const std::string id = *login->itemID();
    auto detail = open(login);
    // Cancelled, nothing happens.
    tap("More action...");
    tap("Delete the item");
    EXPECT_NE(windowText().find("Do you want to delete this item?"), std::string::npos) << windowText();
    tap("Cancel");
    EXPECT_TRUE(reread(id));
    EXPECT_TRUE(posts.empty());

    tap("More action...");
    tap("Delete the item");
    tap("Delete");
    settle(1);
    // An empty result is the proof of deletion: the item is looked up in the store and not found.
    EXPECT_FALSE(reread(id));
    EXPECT_FALSE(list->presentedViewController());
    // Exactly one notification is expected, so a second reload or a repeated change notice would
    // fail here.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].name, "changeOnItem");
    // False means that the detail had already closed when the lists were told, so they never
    // reload underneath an open screen that still shows the deleted item.
    EXPECT_FALSE(posts[0].screenOpen);
    const auto* items = posts[0].userInfo["itemList"].array();
    // The array pointer is null when the entry is missing or of another type, so it is tested
    // before its size is read.
    ASSERT_TRUE(items && items->size() == 1);
    EXPECT_EQ(items->front().string() ? *items->front().string() : "", id);
}

TEST_F(ItemDetailActionsTest, TheEditorsDeleteRequestDeletesTheItemShown) {
    const std::string id = *login->itemID();
    auto detail = open(login);
    // The notification carries no item, so the open screen deletes the one it shows. No alert is
    // answered in this test: the request goes through without the confirmation that the "Delete
    // the item" row asks for.
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        ItemEditActions::kDeleteCurrentItemNotification);
    settle(1);
    EXPECT_FALSE(reread(id));
    EXPECT_FALSE(list->presentedViewController());
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_FALSE(posts[0].screenOpen);
}

TEST_F(ItemDetailActionsTest, CopyAndMoveLandInTheChosenCategoryAfterTheScreenClosed) {
    struct Case {
        std::string action;
        // Titles expected in the first category and in the chosen one. A copy leaves the original
        // where it was, so both lists have an entry; a move empties the first.
        std::vector<std::string> left, arrived;
    };
    const std::vector<Case> cases = {
        {"Copy", {"Water board"}, {"Water board"}},
        {"Move", {}, {"Water board"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // Set on every pass, because the second pass works with a new item that does not have this
        // title yet.
        ASSERT_TRUE(login->setTitle(std::string("Water board")));
        commit(*login);
        // Clears what the commit may have posted, and the "REFRESH_DB" of the pass before, which
        // would end the wait below too early.
        posts.clear();
        auto detail = open(login);
        tap("More action...");
        tap(c.action);
        auto picker = std::dynamic_pointer_cast<platform::UINavigationController>(topPresented());
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->topViewController()->title(), c.action + " to");
        tap(kOtherCategoryName);
        settleUntilTheListsReload();
        EXPECT_FALSE(list->presentedViewController());
        EXPECT_EQ(titlesIn(kCategoryID), c.left);
        EXPECT_EQ(titlesIn(kOtherCategory), c.arrived);
        // The lists hear of it (the model's own notices, then "REFRESH_DB") once the screen is gone.
        ASSERT_FALSE(posts.empty());
        EXPECT_EQ(posts.back().name, "REFRESH_DB");
        // Every post is checked and not just the last, since the model's own notices also make the
        // lists read again.
        for (const auto& post : posts) EXPECT_FALSE(post.screenOpen) << post.name;
        EXPECT_TRUE(ErrorManagement::recordedReports().empty());
        // The next case starts again from one item in the first category.
        for (const auto& name : {kCategoryID, kOtherCategory}) {
            const auto items = categoryIC(name)->itemICInCategory();
            for (size_t i = 0; i < items.size(); ++i) {
                // Both categories are emptied, as a copy leaves an item in each and a move leaves
                // one in the second.
                items[i]->deleteItem();
                commit(*items[i]);
            }
        }
        // The old login has just been deleted, so the next pass needs a fresh one.
        login = newItem(kWebLoginTemplate);
    }
}

TEST_F(ItemDetailActionsTest, AMoveIntoItsOwnCategoryOnlyClosesThePicker) {
    auto detail = open(login);
    tap("More action...");
    tap("Move");
    // The item already lives in this category, so there is nothing to move.
    tap("Category CAT-1");
    settle(1);
    // Only the picker has closed; the detail is on top again, and neither a notification nor a
    // second item has come of it.
    EXPECT_EQ(topPresented(), detail->navigationController());
    EXPECT_TRUE(posts.empty());
    EXPECT_EQ(titlesIn(kCategoryID).size(), 1u);
}

TEST_F(ItemDetailActionsTest, AFailedCopyShowsTheCriticalErrorAndTheListsStillReload) {
    auto detail = open(login);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(local()->dataBasePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // The app has its own connection to this file. The timeout makes the statements below wait up
    // to five seconds for its lock instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    // A trigger is part of the database itself, so it also holds for the app's connection. Every
    // new row in "ITEM" is refused, which makes the copy fail in the store while the rest of the
    // flow runs as usual.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE INSERT ON \"ITEM\" BEGIN SELECT RAISE(ABORT, 'injected'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    tap("More action...");
    tap("Copy");
    tap(kOtherCategoryName);
    settleUntilTheListsReload();
    // Dropped only after the lists have reloaded. Dropping it earlier could let the copy succeed
    // while it is still under way.
    ASSERT_EQ(sqlite3_exec(db, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const auto reports = ErrorManagement::recordedReports();
    ASSERT_FALSE(reports.empty());
    // The last report has to be the critical error, and the reload that follows the flow still
    // arrives, so the lists do not stay in an old state after a failure.
    EXPECT_EQ(reports.back().kind, ErrorManagement::Kind::CriticalError);
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(posts.back().name, "REFRESH_DB");
}

TEST_F(ItemDetailActionsTest, APeekOffersThePasswordOnlyWhenThereIsOne) {
    // The credit card is the item without a password, and its peek therefore starts at "Share".
    auto card = newItem(kCreditCardTemplate);
    commit(*card);
    struct Case {
        std::string name;
        std::shared_ptr<ItemInterationController> item;
        std::vector<std::string> actions;
    };
    const std::vector<Case> cases = {
        {"login", login, {"Copy password", "Share", "Add to Favorites", "More action..."}},
        {"card", card, {"Share", "Add to Favorites", "More action..."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto peek = std::make_shared<ItemDetailTableViewController>();
        peek->setItemIC(c.item);
        peek->setOpenedFromPeekAndPop(true);
        std::vector<std::string> names;
        auto actions = peek->previewActionItems();
        for (const auto& action : actions) names.push_back(action->title());
        EXPECT_EQ(names, c.actions);
        if (c.name == "login") {
            // The first action is "Copy password", as the comparison above has shown. Its handler
            // is called directly, with null in place of the presenting controller, so it must
            // manage without one.
            actions.front()->handler()(*actions.front(), nullptr);
            EXPECT_EQ(pasteboard(), kPassword);
        }
    }
}

TEST_F(ItemDetailActionsTest, APeeksMoreActionGroupHoldsCopyMoveDeleteAndCancel) {
    auto peek = std::make_shared<ItemDetailTableViewController>();
    peek->setItemIC(login);
    peek->setOpenedFromPeekAndPop(true);
    const auto actions = peek->previewActionItems();
    ASSERT_FALSE(actions.empty());
    // The last entry has to be a group holding further actions; a plain action makes the cast
    // null.
    auto group = std::dynamic_pointer_cast<platform::UIPreviewActionGroup>(actions.back());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->title(), "More action...");
    std::vector<std::string> names;
    for (const auto& action : group->actions()) names.push_back(action->title());
    // The order differs from the sheet of the full detail, which starts with "Cancel" and puts
    // "Move" before "Copy".
    EXPECT_EQ(names, (std::vector<std::string>{"Copy", "Move", "Delete the item", "Cancel"}));
    // Index 2 is "Delete the item".
    EXPECT_EQ(group->actions()[2]->style(), platform::UIPreviewActionStyle::Destructive);
    // "Cancel" leaves everything as it was.
    EXPECT_TRUE(platform::UIViewControllerPreviewing::simulateUserPreviewAction(peek, "Cancel"));
    settle(0.5);
    EXPECT_FALSE(list->presentedViewController());
    EXPECT_TRUE(posts.empty());
}

TEST_F(ItemDetailActionsTest, CopyAndMoveFromAPeekLandInTheChosenCategory) {
    struct Case {
        std::string action;
        std::vector<std::string> left, arrived;
    };
    const std::vector<Case> cases = {
        {"Copy", {"Water board"}, {"Water board"}},
        {"Move", {}, {"Water board"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        ASSERT_TRUE(login->setTitle(std::string("Water board")));
        commit(*login);
        posts.clear();
        auto peek = std::make_shared<ItemDetailTableViewController>();
        peek->setItemIC(login);
        peek->setOpenedFromPeekAndPop(true);
        // The peek is not in a window, so the category picker has to be presented by a screen that
        // stays, here the list.
        ASSERT_TRUE(platform::UIViewControllerPreviewing::simulateUserPreviewAction(peek, c.action));
        // The peek is over: nothing but the item holds the flow.
        peek.reset();
        settle(0.5);
        auto picker = std::dynamic_pointer_cast<platform::UINavigationController>(topPresented());
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->topViewController()->title(), c.action + " to");
        // The move takes a detour through the item's own category first. That ends the flow
        // without a post, so a second peek has to start it again before the other category can be
        // chosen.
        if (c.action == "Move") {
            // Its own category: the picker closes and nothing moves.
            tap("Category CAT-1");
            settle(1);
            EXPECT_FALSE(list->presentedViewController());
            EXPECT_TRUE(posts.empty());
            EXPECT_EQ(titlesIn(kCategoryID), (std::vector<std::string>{"Water board"}));
            ASSERT_TRUE(platform::UIViewControllerPreviewing::simulateUserPreviewAction(
                [this] {
                    // This peek is built inside the call and not kept by the test, so the second
                    // flow also has to go on without the test holding its screen.
                    auto again = std::make_shared<ItemDetailTableViewController>();
                    again->setItemIC(login);
                    again->setOpenedFromPeekAndPop(true);
                    return again;
                }(),
                c.action));
            settle(0.5);
        }
        tap(kOtherCategoryName);
        settleUntilTheListsReload();
        EXPECT_FALSE(list->presentedViewController());
        // The end state is the same as for the flow from the full detail: the copy leaves the
        // original in place and the move takes it away.
        EXPECT_EQ(titlesIn(kCategoryID), c.left);
        EXPECT_EQ(titlesIn(kOtherCategory), c.arrived);
        ASSERT_FALSE(posts.empty());
        EXPECT_EQ(posts.back().name, "REFRESH_DB");
        EXPECT_TRUE(ErrorManagement::recordedReports().empty());
        for (const auto& name : {kCategoryID, kOtherCategory}) {
            const auto items = categoryIC(name)->itemICInCategory();
            for (size_t i = 0; i < items.size(); ++i) {
                items[i]->deleteItem();
                commit(*items[i]);
            }
        }
        login = newItem(kWebLoginTemplate);
    }
}

TEST_F(ItemDetailActionsTest, DeletingFromAPeekAsksFirstThenTellsTheLists) {
    const std::string id = *login->itemID();
    // Starts an action from a new peek each time. A failing assertion inside leaves only this
    // lambda, not the test, which then goes on to the checks that follow the call.
    auto peekAndChoose = [this](const std::string& title) {
        auto peek = std::make_shared<ItemDetailTableViewController>();
        peek->setItemIC(login);
        peek->setOpenedFromPeekAndPop(true);
        ASSERT_TRUE(platform::UIViewControllerPreviewing::simulateUserPreviewAction(peek, title));
        settle(0.5);
    };
    peekAndChoose("Delete the item");
    // Choosing the action ends the peek, so the question appears as an alert over the list, and
    // nothing is deleted until it is answered.
    auto alert = std::dynamic_pointer_cast<platform::UIAlertController>(topPresented());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->preferredStyle(), platform::UIAlertControllerStyle::Alert);
    EXPECT_EQ(alert->title(), "Confirmation");
    EXPECT_EQ(alert->message(), "Do you want to delete this item?");
    tap("Cancel");
    EXPECT_TRUE(reread(id));
    EXPECT_TRUE(posts.empty());

    peekAndChoose("Delete the item");
    // This is the button of the confirmation alert, not the peek's action, which is called "Delete
    // the item".
    tap("Delete");
    settle(0.5);
    EXPECT_FALSE(reread(id));
    EXPECT_FALSE(list->presentedViewController());
    // The cancelled attempt posted nothing, so the single post belongs to the confirmed deletion
    // and names the deleted item by its id.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].name, "changeOnItem");
    const auto* items = posts[0].userInfo["itemList"].array();
    ASSERT_TRUE(items && items->size() == 1);
    EXPECT_EQ(items->front().string() ? *items->front().string() : "", id);
}

}  // namespace
}  // namespace kestrin::test
