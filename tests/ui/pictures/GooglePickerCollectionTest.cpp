// The paged search screens: pages as sections under the search bar, the
// result-page button under the last section only (web addresses only), a tap
// to the detail, and its picture handed on as it came.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/GooglePage.h"
#include "media/GoogleThumbnail.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"
#include "platform/uikit/UICollectionViewLayoutAttributes.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UISearchBar.h"
#include "tests/ui/pictures/ImageSearchFixture.h"
#include "ui/pictures/GooglePickerCollection.h"
#include "ui/pictures/GooglePickerCollectionDetail.h"

namespace kestrin::test {
namespace {

using platform::NSIndexPath;

// Keeps whatever is handed over, null included, in order of arrival. A test can thus tell no call
// from a call without a picture.
class Taken : public GooglePickerCollectionDelegate {
public:
    void GooglePickerCollectionChoosenImage(GooglePickerCollection&, const std::shared_ptr<platform::UIImage>& image) override {
        images.push_back(image);
    }
    std::vector<std::shared_ptr<platform::UIImage>> images;
};

class GooglePickerCollectionTest : public ImageSearchTest {
protected:
    // The base sets up first because the picture below needs its server. The hits made by
    // answerPages all use this one 64 x 48 picture.
    void SetUp() override {
        ImageSearchTest::SetUp();
        server->servePicture("big.jpg", twoColourJPEG(64, 48), "image/jpeg");
        application = std::make_shared<platform::UIApplication>();
        platform::UIApplication::setSharedApplication(application);
        application->setCanOpenURLScheme("https", true);
        // The application claims it can open this scheme, so when such an address is not opened,
        // the refusal must come from the collection and not from the system.
        application->setCanOpenURLScheme("javascript", true);
    }
    void TearDown() override {
        platform::UIApplication::resetSharedApplication();
        ImageSearchTest::TearDown();
    }
    // Registers one reply per start offset: two pages give starts 0 and 8. Each reply lists as
    // many empty page objects in its cursor as there are pages, and that count tells the walk how
    // far to go. Offsets registered earlier and not covered now keep their old reply.
    void answerPages(int pages, const std::string& more) {
        for (long start = 0; start < pages * 8; start += 8) {
            nlohmann::json hits = nlohmann::json::array();
            for (long i = start; i < start + 8; ++i)
                hits.push_back({{"titleNoFormatting", "hit &amp; " + std::to_string(i)},
                                {"url", server->pictureURL("big.jpg")},
                                {"tbUrl", server->pictureURL("big.jpg")},
                                {"visibleUrl", "www.example.org"}});
            nlohmann::json reply = {
                {"responseData",
                 {{"results", hits},
                  {"cursor", {{"pages", nlohmann::json::array_t(std::size_t(pages), nlohmann::json::object())},
                              {"moreResultsUrl", more}}}}}};
            server->answerPage(start, {200, reply.dump()});
        }
    }
    // The delegate and the text are set before the collection is shown, so they are in place when
    // its screen appears. The half second after the search gives the screen time to settle; the
    // test of a failing walk looks for its alert as soon as this returns.
    std::shared_ptr<GooglePickerCollection> open(const std::string& text) {
        auto collection = std::make_shared<GooglePickerCollection>();
        collection->setDelegate(taken);
        collection->setInitialSearchCriteria(text);
        showInNavigation(collection);
        EXPECT_TRUE(settleUntil([&] { return !collection->isSearching(); }));
        settle(0.5);
        return collection;
    }

    std::shared_ptr<platform::UIApplication> application;
    std::shared_ptr<Taken> taken = std::make_shared<Taken>();
};

TEST_F(GooglePickerCollectionTest, PagesBecomeSectionsWithTheResultPageUnderTheLast) {
    answerPages(2, "https://images.example/more?q=red");
    auto collection = open("red car");
    auto grid = collection->collectionView();
    ASSERT_EQ(grid->numberOfSections(), 2);
    EXPECT_EQ(grid->numberOfItemsInSection(1), 8);
    auto& layout = *grid->collectionViewLayout();
    // The header over the first section makes room for the search bar and the footer under the
    // last for the result-page button; the sides between the two pages get no height.
    EXPECT_EQ(collection->collectionViewLayoutReferenceSizeForHeaderInSection(*grid, layout, 0), (platform::CGSize{320, 50}));
    EXPECT_EQ(collection->collectionViewLayoutReferenceSizeForHeaderInSection(*grid, layout, 1), (platform::CGSize{0, 0}));
    EXPECT_EQ(collection->collectionViewLayoutReferenceSizeForFooterInSection(*grid, layout, 0), (platform::CGSize{0, 0}));
    EXPECT_EQ(collection->collectionViewLayoutReferenceSizeForFooterInSection(*grid, layout, 1), (platform::CGSize{320, 50}));
    // Sections hold eight hits, so row 3 of section 1 is hit 1 * 8 + 3 = 11, and its "&amp;" has
    // become "&".
    EXPECT_EQ(collection->hitAt(NSIndexPath::indexPathForRow(3, 1))->title, "hit & 11");
    // One row past the last and one section past the last both give null instead of reading beyond
    // the pages.
    EXPECT_FALSE(collection->hitAt(NSIndexPath::indexPathForRow(8, 1)));
    EXPECT_FALSE(collection->hitAt(NSIndexPath::indexPathForRow(0, 2)));
    photograph("paged-search.png");
    collection->openMoreResults();
    EXPECT_EQ(application->openedURLs(), (std::vector<std::string>{"https://images.example/more?q=red"}));

    // Only the reply at start 0 is replaced. The one at 8 is still registered, but it is not asked
    // for because the new first reply counts a single page.
    answerPages(1, "javascript:alert(1)");
    collection->search("red car");
    ASSERT_TRUE(settleUntil([&] { return !collection->isSearching(); }));
    EXPECT_EQ(grid->numberOfSections(), 1) << "the new search replaced the pages";
    collection->openMoreResults();
    // The one address is that of the first search; the second call added nothing.
    EXPECT_EQ(application->openedURLs().size(), 1u) << "not a web address: not opened";

    // An empty text clears the pages at once, so no wait stands between the call and the check.
    collection->search("");
    EXPECT_EQ(grid->numberOfSections(), 0);
}

TEST_F(GooglePickerCollectionTest, ATappedHitsPictureIsHandedOnAsItCame) {
    answerPages(1, "https://images.example/more");
    auto collection = open("red car");
    // Calls the delegate method a tap would reach, for row 2 of the first section, which is "hit &
    // 2".
    collection->collectionViewDidSelectItemAtIndexPath(*collection->collectionView(), NSIndexPath::indexPathForRow(2, 0));
    settle(1);
    // The cast gives null when the top screen is still the collection, so the assertion below also
    // proves that the detail was pushed.
    auto detail = std::dynamic_pointer_cast<GooglePickerCollectionDetail>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->imageNameButton()->titleForState(platform::UIControlStateNormal), "hit & 2");
    // The picture loads on its own after the detail appears. Calling done() earlier would leave no
    // loaded picture to hand on.
    ASSERT_TRUE(settleUntil([&] { return bool(detail->imageView()->image()); }));
    detail->done();
    ASSERT_EQ(taken->images.size(), 1u);
    ASSERT_TRUE(taken->images.front());
    // Points times scale gives pixels, so the check holds at any scale: 64 is the width of the
    // served picture, neither cropped nor resized.
    EXPECT_EQ(taken->images.front()->size().width * taken->images.front()->scale(), 64) << "not shaped";
}

TEST_F(GooglePickerCollectionTest, AFailingWalkIsShownAndKeepsThePagesThatCame) {
    answerPages(2, "https://images.example/more");
    // Overrides the second of the two replies just registered. The first still counts two pages,
    // so the walk goes on to start 8 and fails there.
    server->answerPage(8, {200, R"({"responseData":null})"});
    auto collection = open("red car");
    EXPECT_EQ(collection->collectionView()->numberOfSections(), 1);
    auto alert = std::dynamic_pointer_cast<platform::UIAlertController>(presented());
    ASSERT_TRUE(alert);
    // The text after the colon is the message that code 2 of the paged search carries.
    EXPECT_EQ(alert->message(), "google : No valid request");
}

}  // namespace
}  // namespace kestrin::test
