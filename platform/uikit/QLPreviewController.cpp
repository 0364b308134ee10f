#include "platform/uikit/QLPreviewController.h"

#include <system_error>

#include "platform/uikit/UILabel.h"

namespace platform {

void QLPreviewController::setCurrentPreviewItemIndex(long index) {
    auto source = dataSource();
    if (!source || index < 0 || index >= source->numberOfPreviewItemsInPreviewController(*this)) return;
    currentIndex_ = index;
    if (isViewLoaded()) showCurrentItem();
}

std::filesystem::path QLPreviewController::currentPreviewItem() {
    auto source = dataSource();
    if (!source || currentIndex_ >= source->numberOfPreviewItemsInPreviewController(*this)) return {};
    return source->previewControllerPreviewItemAtIndex(*this, currentIndex_);
}

void QLPreviewController::reloadData() {
    auto source = dataSource();
    const long count = source ? source->numberOfPreviewItemsInPreviewController(*this) : 0;
    if (currentIndex_ >= count) currentIndex_ = count > 0 ? count - 1 : 0;
    if (isViewLoaded()) showCurrentItem();
}

bool QLPreviewController::canPreviewItem(const std::filesystem::path& item) {
    std::error_code ec;
    return std::filesystem::is_regular_file(item, ec);
}

void QLPreviewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto label = std::make_shared<UILabel>(view()->bounds());
    documentView_ = label;
    view()->addSubview(label);
    showCurrentItem();
}

void QLPreviewController::showCurrentItem() {
    if (auto label = std::dynamic_pointer_cast<UILabel>(documentView_))
        label->setText(currentPreviewItem().filename().string());
}

void QLPreviewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    auto delegate = this->delegate();
    if (delegate) delegate->previewControllerWillDismiss(*this);
    std::weak_ptr<QLPreviewControllerDelegate> weakDelegate = delegate_;
    std::weak_ptr<QLPreviewController> weakSelf = sharedAs<QLPreviewController>();
    UIViewController::dismissViewControllerAnimated(animated, [weakDelegate, weakSelf, completion = std::move(completion)] {
        auto self = weakSelf.lock();
        auto d = weakDelegate.lock();
        if (self && d) d->previewControllerDidDismiss(*self);
        if (completion) completion();
    });
}

}  // namespace platform
