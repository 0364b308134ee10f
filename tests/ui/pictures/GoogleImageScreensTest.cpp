// The web search screens: the grid of previews (its arithmetic, hidden
// slots, the tapped record), the search with its footer texts, a stale
// answer dropped, the network lost, and the picture detail; then the picker
// opening them and shaping what they hand back.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/GoogleImageMetadata.h"
#include "media/GoogleImageSearchEngine.h"
#include "media/UltimImagePickerDelegate.h"
#include "platform/dispatch/Settling.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "tests/support/SettleUntil.h"
#include "tests/ui/pictures/ImageSearchFixture.h"
#include "ui/pictures/GoogleImageController.h"
#include "ui/pictures/GoogleImageControllerDelegate.h"
#include "ui/pictures/GoogleImageDetailController.h"
#include "ui/pictures/GoogleImageDetailControllerDelegate.h"
#include "ui/pictures/UltimImagePicker.h"

namespace kestrin::test {
namespace {

using platform::NSIndexPath;

// One recorder stands in for the delegates of the grid, the detail and the picker, so a test can
// see what was handed over whichever screen reported it. Only the detail's callback stores a URL,
// so images and urls line up by index only while every picture comes from there.
class Answers : public GoogleImageControllerDelegate,
                public GoogleImageDetailControllerDelegate,
                public UltimImagePickerDelegate {
public:
    void googleImageControllerDismissWithIconeAtURL(GoogleImageController&, const std::shared_ptr<platform::UIImage>& image,
                                                    const std::optional<std::string>&) override {
        images.push_back(image);
    }
    void googleImageControllerDismissWithCancel(GoogleImageController&) override { ++cancels; }
    void googleImageDetailControllerChoosedImageAtURL(GoogleImageDetailController&,
                                                      const std::shared_ptr<platform::UIImage>& image,
                                                      const std::optional<std::string>& url) override {
        images.push_back(image);
        urls.push_back(url);
    }
    void ultimateImagePickerSelectedImage(platform::UIViewController&, const std::shared_ptr<platform::UIImage>& image,
                                          const std::shared_ptr<platform::UIViewController>&) override {
        images.push_back(image);
    }
    void ultimateImagePickerSelectedIconName(platform::UIViewController&, const std::string&) override {}
    std::vector<std::shared_ptr<platform::UIImage>> images;
    std::vector<std::optional<std::string>> urls;
    int cancels = 0;
};

// Each test starts with a fresh recorder and twelve pictures on the server, p0.jpg to p11.jpg. The
// helpers build search answers and records for those same pictures.
class GoogleImageScreensTest : public ImageSearchTest {
protected:
    void SetUp() override {
        ImageSearchTest::SetUp();
        answers = std::make_shared<Answers>();
        // The width grows by four with the number, from 40 for p0.jpg to 84 for p11.jpg. items()
        // repeats this formula, so the size announced in an answer matches the served file; change
        // both together.
        for (int i = 0; i < 12; ++i) {
            const std::string name = "p" + std::to_string(i) + ".jpg";
            server->servePicture(name, twoColourJPEG(40 + 4 * i, 30), "image/jpeg");
        }
    }
    // Takes count consecutive pictures starting at from: items(5, 3) gives p3.jpg to p7.jpg. Keep
    // from + count within 12, because SetUp serves nothing beyond p11.jpg.
    nlohmann::json items(int count, int from = 0) const {
        nlohmann::json list = nlohmann::json::array();
        for (int i = from; i < from + count; ++i) list.push_back(server->item("p" + std::to_string(i) + ".jpg", 40 + 4 * i, 30));
        return list;
    }
    // Builds the records from the same JSON a search would answer with, so a screen can be opened
    // already filled without running a search.
    GoogleImageSearchEngine::Records records(int count) const {
        GoogleImageSearchEngine::Records out;
        for (const auto& item : items(count)) out.push_back(std::make_shared<GoogleImageMetadata>(item));
        return out;
    }
    // The delegate, text and records are set before the controller is shown, so the screen first
    // appears with its content in place, as when another screen opens it.
    std::shared_ptr<GoogleImageController> openList(GoogleImageSearchEngine::Records first, const std::string& text = "Garden icon") {
        auto list = std::make_shared<GoogleImageController>();
        list->setDelegate(answers);
        list->setSearchText(text);
        list->setGoogleImagesMetadata(std::move(first));
        showInNavigation(list);
        return list;
    }
    // The slots of a row: which are shown.
    std::vector<bool> shownSlots(GoogleImageController& list, long row) {
        // Each grid row is a table section of its own holding a single row, so the grid row goes
        // in as the section. The cell is asked for directly and needs no scrolling into view.
        auto cell = list.tableViewCellForRowAtIndexPath(*list.tableView(), NSIndexPath::indexPathForRow(0, row));
        std::vector<bool> shown;
        for (long k = 0; k < 8; ++k) {
            // A slot is a pair of views found by tag: pictures carry 100 to 107, buttons 1 to 8.
            // The two must be hidden together, or an empty slot could still be tapped.
            auto image = cell->contentView()->viewWithTag(100 + k);
            auto button = cell->contentView()->viewWithTag(1 + k);
            // An ASSERT cannot be used in a function that returns a value, so a missing view is
            // reported here and its slot skipped. The shorter vector then fails the caller's
            // comparison too.
            EXPECT_TRUE(image && button);
            if (image && button) {
                EXPECT_EQ(image->isHidden(), button->isHidden());
                shown.push_back(!image->isHidden());
            }
        }
        return shown;
    }
    // The marker tells a table without a footer from one whose footer label is empty.
    std::string footerText(GoogleImageController& list) {
        return list.tableView()->tableFooterView() ? list.noResultLabel()->text().value_or("") : "<no footer>";
    }

    std::shared_ptr<Answers> answers;
};

TEST_F(GoogleImageScreensTest, TheGridsArithmetic) {
    struct Rows {
        long records, rows;
    };
    // Eight records fill a row and a started row counts whole: 8 records give 1 row, 9 give 2, 17
    // give 3, and none give 0.
    for (const Rows c : {Rows{0, 0}, Rows{1, 1}, Rows{8, 1}, Rows{9, 2}, Rows{12, 2}, Rows{17, 3}})
        EXPECT_EQ(GoogleImageController::numberOfRows(c.records), c.rows) << c.records;
    struct Slot {
        long slot;
        platform::CGRect frame;
    };
    // A row has two lines of four slots. At width 320 the slots are 80 apart and 72 square with a
    // margin of 4, so slot 5 is second column, second line: x = 4 + 80 = 84 and y = 84.
    for (const Slot c : {Slot{0, platform::CGRectMake(4, 4, 72, 72)}, Slot{3, platform::CGRectMake(244, 4, 72, 72)},
                         Slot{5, platform::CGRectMake(84, 84, 72, 72)}, Slot{7, platform::CGRectMake(244, 84, 72, 72)}})
        EXPECT_EQ(GoogleImageController::slotFrame(c.slot, 320), c.frame) << c.slot;
    // The first argument is the button's tag, counted from one, and the second is the row, counted
    // from zero: 1 * 8 + 2 - 1 = 9.
    EXPECT_EQ(GoogleImageController::recordIndex(2, 1), 9) << "second slot of the second row: the tenth record";
    EXPECT_EQ(GoogleImageController::recordIndex(1, 0), 0);
    // At scale 2 a picture of 200 by 100 pixels is 100 by 50 points. The frame keeps its width,
    // takes the height of 50 and stays centred: 10 + (300 - 50) / 2 = 135.
    EXPECT_EQ(GoogleImageDetailController::fittedFrame(platform::CGRectMake(10, 10, 300, 300), 200, 100, 2),
              platform::CGRectMake(10, 135, 300, 50));
    // 2000 pixels at scale 2 make 1000 points, more than the 300 available.
    EXPECT_EQ(GoogleImageDetailController::fittedFrame(platform::CGRectMake(10, 10, 300, 300), 2000, 100, 2),
              platform::CGRectMake(10, 10, 300, 300))
        << "too wide: unchanged";
}

TEST_F(GoogleImageScreensTest, OpenedWithFourSuggestionsThenTwelveRecordsAndATap) {
    auto list = openList(records(4));
    EXPECT_EQ(list->title(), "Google");
    EXPECT_EQ(list->searchBar()->text(), "Garden icon");
    EXPECT_EQ(list->searchBar()->placeholder(), "Search");
    EXPECT_TRUE(list->navigationItem()->rightBarButtonItem()) << "opened alone: No image and Cancel";
    EXPECT_EQ(list->numberOfSectionsInTableView(*list->tableView()), 1);
    EXPECT_EQ(shownSlots(*list, 0), (std::vector<bool>{true, true, true, true, false, false, false, false}));
    EXPECT_TRUE(settleUntil(platform::Settling::isSettled));  // the previews load
    settle(0.5);
    photograph("search-grid-suggestions.png");

    server->answerSearchWithResult("Garden", items(12));
    list->searchBar()->setText("Garden");
    list->searchBarSearchButtonClicked(*list->searchBar());
    list->searchBarSearchButtonClicked(*list->searchBar());  // a second tap while searching
    ASSERT_TRUE(settleUntil([&] { return !list->isSearching(); }));
    // The server's log is what proves the second tap started nothing; the grid would look the same
    // after two identical searches.
    const auto requests = server->requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "search:Garden"), 1) << "one search";
    ASSERT_EQ(list->googleImagesMetadata().size(), 12u);
    EXPECT_EQ(list->numberOfSectionsInTableView(*list->tableView()), 2);
    // The first row takes eight of the twelve records, which leaves four for this one.
    EXPECT_EQ(shownSlots(*list, 1), (std::vector<bool>{true, true, true, true, false, false, false, false}));
    EXPECT_EQ(footerText(*list), "<no footer>");
    EXPECT_TRUE(settleUntil(platform::Settling::isSettled));  // the previews load
    settle(0.5);
    photograph("search-grid.png");

    list->slotTapped(2, 1);
    settle(1);
    auto detail = std::dynamic_pointer_cast<GoogleImageDetailController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    // Records are shared pointers, so this checks that the detail holds the very object from the
    // grid, at index 9 as worked out for recordIndex(2, 1).
    EXPECT_EQ(detail->imageMetadata(), list->googleImagesMetadata()[9]);
    EXPECT_EQ(detail->preferredContentSize(), (platform::CGSize{320, 416}));
}

TEST_F(GoogleImageScreensTest, TheFooterSaysWhatWentWrong) {
    // The HTTP status is 200 and only the body reports an error. The search must still count as
    // failed, not as one that found nothing.
    server->answerSearch("down", {200, R"({"code":141,"error":"script failed"})"});
    // The answer has one item, but its link is a file URL. It must not become a record, so the
    // search ends as if nothing was found.
    server->answerSearchWithResult("nothing", nlohmann::json::array({{{"link", "file:///etc/passwd"}}}));
    auto list = openList({});
    struct Case {
        std::string text;
        std::string footer;
    };
    for (const auto& c : {Case{"down", "Google API is not responding"}, Case{"nothing", "No result"},
                          Case{"", "No result"}}) {
        SCOPED_TRACE(c.text);
        list->searchBar()->setText(c.text);
        list->searchBarSearchButtonClicked(*list->searchBar());
        ASSERT_TRUE(settleUntil([&] { return !list->isSearching(); }));
        EXPECT_TRUE(list->googleImagesMetadata().empty());
        EXPECT_EQ(footerText(*list), c.footer);
    }
    photograph("search-grid-no-result.png");
    server.reset();  // no connection: code 100
    list->searchBarSearchButtonClicked(*list->searchBar());
    list->searchBar()->setText("offline");
    list->runSearch("offline");
    // The footer still reads "No result" from the last case, so this wait can end only once the
    // new text has been set.
    ASSERT_TRUE(settleUntil([&] { return footerText(*list) == "No internet available"; }));
}

TEST_F(GoogleImageScreensTest, AnOlderSearchsAnswerIsDropped) {
    // The third argument holds this answer back so that the later search finishes first. The two
    // answers also differ in count and in first picture, p0.jpg against p3.jpg, which shows whose
    // records are in the grid.
    server->answerSearchWithResult("slow", items(3), 600);
    server->answerSearchWithResult("fast", items(5, 3));
    auto list = openList({});
    list->runSearch("slow");
    // Read before the next search starts, because each search takes a new token and that is how a
    // late answer is told apart.
    const auto slowToken = list->searchToken();
    list->runSearch("fast");
    EXPECT_NE(list->searchToken(), slowToken);
    ASSERT_TRUE(settleUntil([&] { return list->googleImagesMetadata().size() == 5; }));
    // Without this the test could pass merely because the slow request never reached the server.
    ASSERT_TRUE(settleUntil([&] {
        const auto requests = server->requests();
        return std::count(requests.begin(), requests.end(), "search:slow") == 1;
    }));
    settle(1);
    EXPECT_TRUE(settleUntil(platform::Settling::isSettled));  // the slow answer arrives meanwhile
    EXPECT_EQ(list->googleImagesMetadata().size(), 5u) << "the older answer changed nothing";
    EXPECT_EQ(list->googleImagesMetadata().front()->sourceURL, server->pictureURL("p3.jpg"));
    EXPECT_EQ(footerText(*list), "<no footer>");
}

TEST_F(GoogleImageScreensTest, LosingTheNetworkEmptiesTheGrid) {
    auto list = openList(records(6));
    // The status belongs to the device, not to this controller, so it is set back at the end for
    // the tests that follow. The checks in between are EXPECTs, which let a failing test still
    // reach that line.
    ASSERT_TRUE(platform::Reachability::setDeviceStatus(platform::NetworkStatus::NotReachable));
    settle(1);
    EXPECT_TRUE(list->googleImagesMetadata().empty());
    EXPECT_EQ(list->lastNetStatus(), platform::NetworkStatus::NotReachable);
    EXPECT_EQ(footerText(*list), "No internet available");
    ASSERT_TRUE(platform::Reachability::setDeviceStatus(platform::NetworkStatus::ReachableViaWiFi));
    settle(1);
}

TEST_F(GoogleImageScreensTest, TheDetailLoadsThePictureOrItsPreviewAndHandsItOver) {
    auto record = std::make_shared<GoogleImageMetadata>(server->item("p2.jpg", 200, 100));
    auto detail = std::make_shared<GoogleImageDetailController>();
    detail->setDelegate(answers);
    detail->setImageMetadata(record);
    // Held before the screen is shown, since showing it starts the loading; otherwise the picture
    // might arrive before the checks on the loading state.
    server->holdPictures();
    showInNavigation(detail);
    EXPECT_EQ(detail->title(), "Image Detail");
    EXPECT_EQ(detail->imageNameButton()->titleForState(platform::UIControlStateNormal), "p2.jpg");
    EXPECT_EQ(detail->openLinkPageButton()->titleForState(platform::UIControlStateNormal), server->pictureURL("p2.jpg"));
    detail->useThisImage();
    EXPECT_TRUE(answers->images.empty()) << "nothing to take while it loads";
    server->releasePictures();
    ASSERT_TRUE(settleUntil([&] { return !detail->isLoading(); }));
    EXPECT_TRUE(detail->useThisImageButton()->isEnabled());
    EXPECT_TRUE(detail->useThisImageButton2()->isEnabled());
    settle(0.5);
    photograph("search-detail.png");
    detail->useThisImage();
    ASSERT_EQ(answers->images.size(), 1u);
    EXPECT_TRUE(answers->images.front());
    // The detail hands over the picture alone, with no URL.
    EXPECT_FALSE(answers->urls.front());

    // The picture is gone but its preview loads.
    auto fallback = server->item("gone.jpg", 40, 30);
    // No picture is served as gone.jpg, so only this replaced preview link can supply an image.
    fallback["image"]["thumbnailLink"] = server->pictureURL("p1.jpg");
    auto second = std::make_shared<GoogleImageDetailController>();
    second->setDelegate(answers);
    second->setImageMetadata(std::make_shared<GoogleImageMetadata>(fallback));
    showInNavigation(second);
    ASSERT_TRUE(settleUntil([&] { return !second->isLoading(); }));
    second->useThisImage();
    // The recorder is shared with the first detail, so the count includes the picture taken there.
    EXPECT_EQ(answers->images.size(), 2u);

    // Neither loads: the spinner keeps turning.
    auto neither = std::make_shared<GoogleImageDetailController>();
    neither->setImageMetadata(std::make_shared<GoogleImageMetadata>(server->item("gone.jpg", 40, 30)));
    showInNavigation(neither);
    // Waiting for isLoading() to turn false would run out of time here, as it stays true when both
    // loads fail. The test waits for outstanding work to end instead.
    EXPECT_TRUE(settleUntil(platform::Settling::isSettled));
    EXPECT_TRUE(neither->isLoading());
    EXPECT_FALSE(neither->useThisImageButton()->isEnabled());
}

TEST_F(GoogleImageScreensTest, ThePickerOpensTheSearchAndShapesItsPicture) {
    server->answerSearchWithResult("Water board", items(6));
    // The storyboard has to be registered before it can be looked up by name.
    UltimImagePicker::registerStoryboard();
    auto storyboard = platform::UIStoryboard::storyboardWithName(UltimImagePicker::kStoryboardName);
    auto nav = std::dynamic_pointer_cast<platform::UINavigationController>(storyboard->instantiateInitialViewController());
    ASSERT_TRUE(nav);
    auto picker = std::dynamic_pointer_cast<UltimImagePicker>(nav->topViewController());
    picker->setDelegate(answers);
    picker->setSearchCriteria("Water board");
    picker->setUseGoogleSuggestions(true);
    picker->setEnableClearImage(true);
    // The fixture's navigation is replaced by the storyboard's own, so the later checks of the top
    // controller look at the stack the picker pushes onto.
    navigation = nav;
    show(nav);
    // The server offers six results, so a count of four shows the picker's own limit at work.
    ASSERT_TRUE(settleUntil([&] { return picker->googleImagesMetadata().size() == 4; })) << "at most four";
    EXPECT_TRUE(settleUntil(platform::Settling::isSettled));  // the previews load
    settle(0.5);
    photograph("picker-suggestions.png");

    // This index counts from zero, unlike the tag given to slotTapped, so 1 means the second
    // suggestion.
    picker->suggestionSelected(1);
    settle(1);
    auto detail = std::dynamic_pointer_cast<GoogleImageDetailController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->imageMetadata(), picker->googleImagesMetadata()[1]);
    ASSERT_TRUE(settleUntil([&] { return !detail->isLoading(); }));
    detail->useThisImage();
    ASSERT_EQ(answers->images.size(), 1u);
    const double scale = platform::UIScreen::mainScreen()->scale();
    // p1.jpg is only 44 by 30, so this size comes from the picker's shaping and not from the file.
    // At a screen scale of 2 it would be 260 by 180.
    EXPECT_EQ(answers->images.front()->size(), (platform::CGSize{130 * scale, 90 * scale})) << "a card picture";
    navigation->popViewControllerAnimated(false);
    settle(1);

    const auto& rows = picker->dataContent().back();
    long search = -1;
    // The row is looked up by title so the test does not depend on which other rows the picker's
    // options add around it.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].title == "Search") search = long(i);
    ASSERT_GE(search, 0);
    // The rows searched above are those of the last section, and the path names section 1, so the
    // two agree while the picker has exactly two sections.
    const auto path = NSIndexPath::indexPathForRow(search, 1);
    // The table's order is followed by hand: the selection must first be allowed, then it is
    // reported.
    ASSERT_TRUE(picker->tableViewWillSelectRowAtIndexPath(*picker->tableView(), path));
    picker->tableViewDidSelectRowAtIndexPath(*picker->tableView(), path);
    settle(1);
    auto list = std::dynamic_pointer_cast<GoogleImageController>(navigation->topViewController());
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->navigationItem()->rightBarButtonItem()) << "inside the picker: no buttons of its own";
    EXPECT_EQ(list->searchBar()->text(), "Water board");
    // The grid opens with the picker's own record objects, so the suggestions already found appear
    // without a new search.
    EXPECT_EQ(list->googleImagesMetadata(), picker->googleImagesMetadata());
}

}  // namespace
}  // namespace kestrin::test
