/*
 * Checks how a card view is made from an item. A standard item gets the background image of its
 * template, a file item without a preview gets no card and is marked as lacking one, and the small
 * springboard card shows whether the item is a favourite.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "store/ZMFileType.h"
#include "tests/items/ItemsFixture.h"
#include "ui/cards/CardView.h"
#include "ui/browse/ItemInterationController+cardView.h"

namespace kestrin::test {
namespace {

using ItemCardViewTest = ItemsTest;

TEST_F(ItemCardViewTest, AStandardCardShowsItsTemplateBackground) {
    auto item = newItem(kWebLoginTemplate);
    ASSERT_TRUE(item);
    ASSERT_FALSE(item->hasFileDocument());
    // Low resolution must change neither the image name nor the size: the width is the file type's
    // ratio times 540 in both rounds.
    for (bool lowResolution : {false, true}) {
        SCOPED_TRACE(lowResolution);
        auto card = cardView::cardViewForItemControllerWithLowResolutionOption(*item, lowResolution,
                                                                                FileTypePreviewFileDocument);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->docType(), 1);
        EXPECT_EQ(card->fileType(), FileTypePreviewFileDocument);
        ASSERT_TRUE(card->image());
        EXPECT_EQ(card->image()->name(), "CardBackground_WT_WebLogin.jpg");
        EXPECT_FALSE(card->favoriteView());
        EXPECT_DOUBLE_EQ(card->frame().size.width, CardView::ratioForFileType(FileTypePreviewFileDocument) * 540);
    }
    EXPECT_FALSE(item->errorDocumentPreviewIsMissing());
}

TEST_F(ItemCardViewTest, AFileItemWithoutPreviewGivesNoCardAndIsMarked) {
    auto item = newItem();
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->setFileName(std::string("manual.pdf")));
    // A second controller over the same stored item, made after the file name is set, starts
    // without the mark. Asking for the card is what sets it, so the mark is checked before and
    // after.
    auto ic = ItemInterationController::initWithItem(item->item());
    ASSERT_TRUE(ic->hasFileDocument());
    EXPECT_FALSE(ic->errorDocumentPreviewIsMissing());
    EXPECT_FALSE(cardView::cardViewForItemControllerWithLowResolutionOption(*ic, false, FileTypePreviewFileDocument));
    EXPECT_TRUE(ic->errorDocumentPreviewIsMissing());
}

TEST_F(ItemCardViewTest, SpringBoardCardCarriesTheFavouriteFlag) {
    auto item = newItem(kCreditCardTemplate);
    ASSERT_TRUE(item);
    auto plain = cardView::cardViewForSpringBoard(*item);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->fileType(), FileTypeThumbnailCardSpringBoard);
    EXPECT_EQ(plain->docType(), item->docType());
    EXPECT_FALSE(plain->favoriteView() && !plain->favoriteView()->isHidden());

    item->setFavorite(true);
    ASSERT_TRUE(item->isFavorite());
    // A new card is built after the change, and the first one is not expected to update itself.
    auto favourite = cardView::cardViewForSpringBoard(*item);
    ASSERT_TRUE(favourite && favourite->favoriteView());
    EXPECT_FALSE(favourite->favoriteView()->isHidden());
}

}  // namespace
}  // namespace kestrin::test
