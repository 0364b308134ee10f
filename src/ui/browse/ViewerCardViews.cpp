#include "ui/browse/ViewerCardViews.h"

#include "common/DeviceUtil.h"
#include "items/ItemInterationController.h"
#include "ui/viewer/QuickLookCardViews.h"
#include "platform/foundation/NSBundle.h"
#include "store/ZMFileType.h"
#include "ui/cards/CardView.h"
#include "ui/browse/ItemInterationController+cardView.h"
#include "ui/browse/XibController.h"

namespace kestrin {

namespace {

// The live card's view, which keeps the card's controller (and with it the
// field views' bindings) for as long as it is shown.
class LiveCardHolder : public platform::UIView {
public:
    LiveCardHolder(const platform::CGRect& frame, std::shared_ptr<XibController> card)
        : platform::UIView(frame), card_(std::move(card)) {}

private:
    std::shared_ptr<XibController> card_;
};

std::shared_ptr<platform::UIView> lightCard(ItemInterationController& item, platform::CGSize size) {
    auto card = cardView::cardViewForSpringBoard(item);
    if (card) card->setFrame({{0, 0}, size});
    return card;
}

std::shared_ptr<platform::UIView> liveCard(ItemInterationController& item, platform::CGSize size) {
    auto owner = item.weak_from_this().lock();
    const auto name = item.XIBName();
    if (!owner || !name || name->empty()) return nullptr;
    auto card = XibController::initWithNibName(*name, &platform::NSBundle::mainBundle());
    if (!card || !card->view()) return nullptr;
    card->setItemIC(owner);
    card->initItemFieldViewControllers();
    // On a phone the template is scaled to the page's card; a tablet shows it at its own size.
    if (!DeviceUtil::isCurrentDeviceiPad()) {
        XibController::removeAutoresizingMaskForView(card->view());
        card->resizeXIBToRect({{0, 0}, size});
    }
    card->loadDataIntoGUI();
    card->refreshBackground();
    card->improveGUIWithMagnification(2);
    card->createActionButton();
    card->setEditMode(false, false);
    card->setActionButtonVisible(false, false);
    auto view = card->view();
    auto holder = std::make_shared<LiveCardHolder>(platform::CGRect{{0, 0}, view->frame().size}, card);
    view->setFrame({{0, 0}, view->frame().size});
    holder->addSubview(view);
    return holder;
}

std::shared_ptr<platform::UIView> scanCard(const std::shared_ptr<platform::UIImage>& image, bool favorite) {
    return CardView::cardViewWithRowImage(image, CardView::DocTypeScannedImage, FileTypePreviewFileDocument, favorite);
}

}  // namespace

void ViewerCardViews::install() { QuickLookCardViews::registerViews(lightCard, liveCard, scanCard); }

}  // namespace kestrin
