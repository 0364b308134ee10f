/*
 * Shows one document of a weakly held data source at a time. Only the index is kept here; the
 * count and the item are asked of the source again whenever they are needed. Index changes and
 * reloads end in showCurrentItem(), which fills the labels made in viewDidLoad(). Before the view
 * loads, only the index is stored, and viewDidLoad() then shows it.
 */
#include "platform/uikit/QLPreviewController.h"

#include <system_error>

#include "platform/uikit/UILabel.h"

namespace platform {
namespace {
constexpr double kStatusBarHeight = 20;
constexpr double kTitleBarHeight = 44;
}  // namespace

// With three items, 0 to 2 are accepted and 3 leaves the current index as it was. Without a data
// source every index is ignored, so the source must be set first.
void QLPreviewController::setCurrentPreviewItemIndex(long index) {
    auto source = dataSource();
    if (!source || index < 0 || index >= source->numberOfPreviewItemsInPreviewController(*this)) return;
    currentIndex_ = index;
    if (isViewLoaded()) showCurrentItem();
}

// The upper bound is checked again because the source may have shrunk since the index was stored.
// No lower check is needed: the code that writes currentIndex_ keeps it at 0 or above.
std::shared_ptr<QLPreviewItem> QLPreviewController::currentPreviewItem() {
    auto source = dataSource();
    if (!source || currentIndex_ >= source->numberOfPreviewItemsInPreviewController(*this)) return nullptr;
    return source->previewControllerPreviewItemAtIndex(*this, currentIndex_);
}

std::filesystem::path QLPreviewController::currentPreviewItemURL() {
    const auto item = currentPreviewItem();
    return item ? item->previewItemURL().value_or(std::filesystem::path()) : std::filesystem::path();
}

void QLPreviewController::reloadData() {
    auto source = dataSource();
    const long count = source ? source->numberOfPreviewItemsInPreviewController(*this) : 0;
    // Index 4 with three items left becomes 2; with none left it becomes 0, ready for items that
    // arrive later.
    if (currentIndex_ >= count) currentIndex_ = count > 0 ? count - 1 : 0;
    if (isViewLoaded()) showCurrentItem();
}

bool QLPreviewController::canPreviewItem(const std::filesystem::path& item) {
    std::error_code ec;
    // With the error code overload a failed lookup answers false instead of throwing.
    return std::filesystem::is_regular_file(item, ec);
}

void QLPreviewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    const auto bounds = view()->bounds();
    auto label = std::make_shared<UILabel>(bounds);
    label->setTextAlignment(NSTextAlignment::Center);
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    documentView_ = label;
    // Added before the title label, so the title bar lies over the document, which fills the whole
    // view.
    view()->addSubview(label);
    titleLabel_ = std::make_shared<UILabel>(CGRectMake(0, kStatusBarHeight, bounds.size.width, kTitleBarHeight));
    titleLabel_->setFont(UIFont::boldSystemFontOfSize(17));
    titleLabel_->setTextAlignment(NSTextAlignment::Center);
    titleLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    view()->addSubview(titleLabel_);
    showCurrentItem();
}

void QLPreviewController::showCurrentItem() {
    const auto item = currentPreviewItem();
    const std::string fileName = currentPreviewItemURL().filename().string();
    if (auto label = std::dynamic_pointer_cast<UILabel>(documentView_)) label->setText(fileName);
    const auto title = item ? item->previewItemTitle() : std::nullopt;
    // A title that is present wins even when it is an empty string; the file name replaces only an
    // absent one.
    setTitle(title ? *title : fileName);
    if (titleLabel_) titleLabel_->setText(this->title());
}

void QLPreviewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    auto delegate = this->delegate();
    if (delegate) delegate->previewControllerWillDismiss(*this);
    std::weak_ptr<QLPreviewControllerDelegate> weakDelegate = delegate_;
    // Held weakly, so a pending dismissal does not keep the controller alive. If it or the
    // delegate has gone by then, the did-dismiss call is skipped but the caller's completion still
    // runs.
    std::weak_ptr<QLPreviewController> weakSelf = sharedAs<QLPreviewController>();
    UIViewController::dismissViewControllerAnimated(animated, [weakDelegate, weakSelf, completion = std::move(completion)] {
        auto self = weakSelf.lock();
        auto d = weakDelegate.lock();
        if (self && d) d->previewControllerDidDismiss(*self);
        if (completion) completion();
    });
}

}  // namespace platform
