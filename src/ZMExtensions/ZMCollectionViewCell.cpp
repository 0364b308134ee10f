#include "ZMExtensions/ZMCollectionViewCell.h"

#include "ZMExtensions/ZMAdjustableCellManager.h"
#include "ZMExtensions/ZMCollectionViewCellProtocol.h"
#include "ZMExtensions/ZMRandom.h"
#include "ZMExtensions/ZMRowObject.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UIViewController.h"

namespace zm {

void ZMCollectionViewCell::awakeFromNib() {
    platform::assertMainQueue();
    UICollectionViewCell::awakeFromNib();
    auto self = std::static_pointer_cast<ZMCollectionViewCell>(weak_from_this().lock());
    if (!self) return;  // only a cell held by a shared pointer can be a weak delegate
    manager_ = std::make_shared<ZMAdjustableCellManager>(std::static_pointer_cast<ZMAdjustableCellManagerProtocol>(self));
}

std::shared_ptr<platform::UIView> ZMCollectionViewCell::adjustableImageView() { return container_; }

void ZMCollectionViewCell::didScrollToPosition(double position) {
    platform::assertMainQueue();
    if (manager_) manager_->didScrollToPosition(position);
}

void ZMCollectionViewCell::setup(const std::shared_ptr<ZMRowObject>& row,
                                 const std::shared_ptr<platform::UIViewController>& controller) {
    platform::assertMainQueue();
    currentRow_ = row;
    parent_ = controller;
    if (!row) return;
    if (titleLabel_) titleLabel_->setText(row->title);
    if (subTitleLabel_) subTitleLabel_->setText(row->subtitle);
    if (imageView_) imageView_->setImage(row->image);
    if (row->progressPct && progress_) progress_->setProgress(*row->progressPct, false);

    if (mustNeverAnimate) return;
    const auto parent = parent_.lock();
    auto* asker = dynamic_cast<ZMCollectionViewCellProtocol*>(parent.get());
    if (asker && asker->shouldAnimateCells()) animateCell();
}

void ZMCollectionViewCell::animateCell() {
    platform::assertMainQueue();
    const double duration = ZMRandom::within(0.2, 0.5);
    setTransform(platform::CGAffineTransformMakeScale(0.01, 0.01));
    // The block holds the cell until it has run.
    auto self = std::static_pointer_cast<platform::UIView>(shared_from_this());
    platform::UIView::animateWithDuration(duration, 0, 0,
                                          [self] { self->setTransform(platform::CGAffineTransformIdentity); });
}

}  // namespace zm
