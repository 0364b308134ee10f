#pragma once

#include <filesystem>
#include <memory>

#include "platform/uikit/QLPreviewItem.h"
#include "platform/uikit/UIViewController.h"

namespace platform {

class QLPreviewController;
class UILabel;

// Where a preview controller finds the documents it shows.
class QLPreviewControllerDataSource {
public:
    virtual ~QLPreviewControllerDataSource() = default;
    virtual long numberOfPreviewItemsInPreviewController(QLPreviewController& controller) = 0;
    // The document at `index`: its file and its title.
    virtual std::shared_ptr<QLPreviewItem> previewControllerPreviewItemAtIndex(QLPreviewController& controller,
                                                                               long index) = 0;
};

// Told when the preview is about to go and has gone.
class QLPreviewControllerDelegate {
public:
    virtual ~QLPreviewControllerDelegate() = default;
    virtual void previewControllerWillDismiss(QLPreviewController&) {}
    virtual void previewControllerDidDismiss(QLPreviewController&) {}
};

// A document preview screen. Headless: its view holds one document view per
// load, a label naming the current file, standing for the rendered document.
// The screen's title, drawn in a bar at its top, is the document's title, or
// its file name without one.
class QLPreviewController : public UIViewController {
public:
    void setDataSource(std::weak_ptr<QLPreviewControllerDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    std::shared_ptr<QLPreviewControllerDataSource> dataSource() const { return dataSource_.lock(); }
    void setDelegate(std::weak_ptr<QLPreviewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<QLPreviewControllerDelegate> delegate() const { return delegate_.lock(); }

    // The index shown; out-of-range values are ignored.
    long currentPreviewItemIndex() const { return currentIndex_; }
    void setCurrentPreviewItemIndex(long index);
    // The document shown, or null when the data source has none.
    std::shared_ptr<QLPreviewItem> currentPreviewItem();
    // Its file, or empty.
    std::filesystem::path currentPreviewItemURL();
    // Asks the data source again.
    void reloadData();
    // Whether a file can be previewed: it exists and is a regular file.
    static bool canPreviewItem(const std::filesystem::path& item);

    void viewDidLoad() override;
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {}) override;

    // The view standing for the rendered document.
    std::shared_ptr<UIView> documentView() const { return documentView_; }
    // The label of the title bar.
    std::shared_ptr<UILabel> titleLabel() const { return titleLabel_; }

private:
    void showCurrentItem();

    std::weak_ptr<QLPreviewControllerDataSource> dataSource_;
    std::weak_ptr<QLPreviewControllerDelegate> delegate_;
    long currentIndex_ = 0;
    std::shared_ptr<UIView> documentView_;
    std::shared_ptr<UILabel> titleLabel_;
};

}  // namespace platform
