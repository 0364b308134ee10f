/*
 * Provides a launcher for tests that stands in for the real one and for its delegate at once.
 * Calls from item views are appended as short texts to one shared list, so a test can compare both
 * which calls came and in what order. When a view becomes visible, the launcher also gives it a
 * card with a picture, as a delegate would.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/UIImage.h"
#include "ui/cards/CardView.h"
#include "ui/browse/LauncherItem.h"
#include "ui/browse/LauncherView.h"
#include "ui/browse/object.h"

namespace kestrin::test {

// A launcher that records what its item views tell it, and as its own
// delegate hands each view that becomes visible a card of a plain picture.
class RecordingLauncher : public LauncherView,
                          public LauncherViewDelegate,
                          public std::enable_shared_from_this<RecordingLauncher> {
public:
    // Returns the launcher itself, so it must be owned by a shared_ptr, for instance through
    // make_shared; otherwise shared_from_this throws. The method is const and yields a pointer to
    // const, which the cast undoes.
    std::shared_ptr<LauncherViewDelegate> launcherDelegate() const override {
        return giveCards ? std::const_pointer_cast<RecordingLauncher>(shared_from_this()) : nullptr;
    }
    platform::UIColor textTitleColor() const override { return platform::UIColor::darkGrayColor(); }
    void singleTap(object&) override { calls.push_back("singleTap"); }
    void invalidateLongTimePressure() override { calls.push_back("invalidateLongTimePressure"); }
    void buttonTouchedDownWithEvent(object&, const platform::UIEvent&) override { calls.push_back("touchedDown"); }
    void ltouchesMoved(const platform::UITouchSet&, const platform::UIEvent&) override { calls.push_back("moved"); }
    void touchesEnded(const platform::UITouchSet&, const platform::UIEvent&) override { calls.push_back("ended"); }
    // Records a null view separately, as "upInside(none)".
    void buttonTouchedUpInside(object* view) override { calls.push_back(view ? "upInside" : "upInside(none)"); }
    void buttonTouchedUpOutside(object&) override { calls.push_back("upOutside"); }
    void updateItemBadge(LauncherItem& item) override { calls.push_back("badge " + std::to_string(item.badgeNumber())); }
    void objectWillBecomeVisibleForItem(object& view, const std::shared_ptr<ITEM>&) override {
        // A view without an item is still recorded, with an empty title after "cardFor ".
        calls.push_back("cardFor " + (view.item ? view.item->title : std::string()));
        static const char* const kPictures[] = {"CardBackground_WT_CreditCard", "CardBackground_WT_WebLogin",
                                                "CardBackground_Note", "CardBackground_Passport"};
        // The pictures are taken in turn: the first four views get one each and the fifth starts
        // again at the first. The counter belongs to this launcher, so a new one begins the same
        // way.
        auto picture = platform::UIImage::imageNamed(kPictures[cardsGiven++ % 4]);
        view.setTheCardView(CardView::cardViewWithRowImage(picture, CardView::DocTypeStandardCard, 20,
                                                           {{0, 0}, {200, 126}}, false));
    }

    // Set to false to act as a launcher without a delegate; views asking for one then get null.
    bool giveCards = true;
    int cardsGiven = 0;
    std::vector<std::string> calls;
};

}  // namespace kestrin::test
