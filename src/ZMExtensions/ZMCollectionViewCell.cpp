/*
 * Fills a collection cell from a row and decides whether it pops in. A cell from a nib first gets
 * its adjustable cell manager; each set-up then stores row and controller, fills the outlets and
 * may start the scale animation.
 */
#include "ZMExtensions/ZMCollectionViewCell.h"

#include "ZMExtensions/ZMCollectionViewCellProtocol.h"
#include "ZMExtensions/ZMRandom.h"
#include "ZMExtensions/ZMRowObject.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/uikit/UIViewController.h"

namespace zm {

void ZMCollectionViewCell::awakeFromNib() {
    platform::assertMainQueue();
    UICollectionViewCell::awakeFromNib();
    makeAdjustableCellManager(std::static_pointer_cast<ZMCollectionViewCell>(weak_from_this().lock()));
}

void ZMCollectionViewCell::setup(const std::shared_ptr<ZMRowObject>& row,
                                 const std::shared_ptr<platform::UIViewController>& controller) {
    platform::assertMainQueue();
    currentRow_ = row;
    setParentController(controller);
    // A null row is remembered too, but nothing is filled or animated for it.
    if (!row) return;
    fillOutlets(*row);

    if (mustNeverAnimate) return;
    const auto parent = parentController();
    // The cast gives null both for a vanished parent and for one that does not adopt the protocol.
    auto* asker = dynamic_cast<ZMCollectionViewCellProtocol*>(parent.get());
    if (asker && asker->shouldAnimateCells()) animateCell();
}

void ZMCollectionViewCell::animateCell() {
    platform::assertMainQueue();
    const double duration = ZMRandom::within(0.2, 0.5);
    // Set outside the block, the tiny scale is the state the animation starts from.
    setTransform(platform::CGAffineTransformMakeScale(0.01, 0.01));
    // The block holds the cell until it has run.
    auto self = std::static_pointer_cast<platform::UIView>(shared_from_this());
    platform::UIView::animateWithDuration(duration, 0, 0,
                                          [self] { self->setTransform(platform::CGAffineTransformIdentity); });
}

}  // namespace zm
