#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/viewer/CustomQuickLookDetailControllerDelegate.h"
#include "ui/viewer/ImageScrollViewDelegate.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/UIViewController.h"

namespace platform {
class UIImage;
class UIView;
}  // namespace platform

namespace kestrin {

class ImageScrollView;
class ItemInterationController;

// One page of the full-screen viewer: one item at one index. It first shows
// a cheap representation of the item and loads the screen-size one only when
// the viewer says so ("CQL_loadDisplaySize" with its index); it reacts to the
// viewer's notifications only when their "index" is its own. This base page
// serves the document types without a page of their own: the item's status
// picture when it cannot be opened, "Card_Not_Supported" for an unsupported
// document, nothing otherwise. Subclasses override the hooks. Main thread only.
class CustomQuickLookDetailViewController : public platform::UIViewController, public ImageScrollViewDelegate {
public:
    static constexpr const char* kNibPhone = "CustomQuickLookDetailViewController_iPhone";
    static constexpr const char* kNibTablet = "CustomQuickLookDetailViewController_iPad";
    static constexpr const char* kNotSupportedPicture = "Card_Not_Supported.png";
    // Representations: nothing yet, the very light one, the screen-size one.
    static constexpr int32_t kRatioNone = 4;
    static constexpr int32_t kRatioLight = 0;
    static constexpr int32_t kRatioScreen = 1;

    // Keeps the item and the index; from now on the page hears which controls it holds.
    void initWithItemInteractionControllerAtIndex(std::shared_ptr<ItemInterationController> item, int64_t index);
    const std::shared_ptr<ItemInterationController>& itemIC() const { return itemIC_; }
    int64_t localIndex() const { return localIndex_; }
    void setDelegate(const std::shared_ptr<CustomQuickLookDetailControllerDelegate>& d) { delegate_ = d; }
    std::shared_ptr<CustomQuickLookDetailControllerDelegate> delegate() const { return delegate_.lock(); }
    int32_t currentScreenRatio() const { return currentScreenRatio_; }
    bool pageIsScrolling() const { return pageIsScrolling_; }
    const std::shared_ptr<ImageScrollView>& imgView() const { return imgView_; }
    const QuickLookSharedControls& sharedControls() const { return controls_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // ---- Hooks ----
    virtual void loadVeryLightRepresentationOfFile();
    virtual void loadFileScreenSize();
    virtual void pageIsNotVisible() {}
    virtual void pageStartScroll() {}
    virtual void pageEndScroll() {}
    virtual void doubleTap() {}
    // The page in front took the controls: the base page hides them.
    virtual void linkButtonItem();
    // YES: the page sits between the viewer's bars and never goes full screen.
    virtual bool needCurrentControllerToolBar() { return false; }

    // ---- Asked by the viewer ----
    // YES while the picture is at its smallest zoom (or there is none).
    bool supportPinchToClose();
    void stopOtherPinchRecognizer();
    void startOtherPinchRecognizer();

protected:
    // Shows a picture in the zoomable view (made on first use). A null picture is ignored.
    void displayImage(const std::shared_ptr<platform::UIImage>& image, bool resize, bool canUserZoom, int style);
    // Shows a card view in the zoomable view; the flags are set only when the view is made.
    void displayCard(const std::shared_ptr<platform::UIView>& card, bool resize, bool canUserZoom, int style);
    void loadFileForScreenRatio(int32_t ratio);
    virtual void displayFileForScreenRatio(int32_t ratio);
    std::shared_ptr<CustomQuickLookDetailViewController> selfPage();

private:
    void observe(const char* name, void (CustomQuickLookDetailViewController::*handler)(const platform::Value&));
    bool isMine(const platform::Value& userInfo) const;
    void onLinkButtonItemsController(const platform::Value& userInfo);
    void onLoadDisplaySize(const platform::Value& userInfo);
    void onPageNotVisible(const platform::Value& userInfo);
    void onPageStartScroll(const platform::Value& userInfo);
    void onPageEndScroll(const platform::Value& userInfo);
    void onDoubleTap(const platform::Value& userInfo);
    void makeImgViewIfNeeded(bool resize, bool canUserZoom, int style);

    std::shared_ptr<ItemInterationController> itemIC_;
    int64_t localIndex_ = 0;
    std::weak_ptr<CustomQuickLookDetailControllerDelegate> delegate_;
    bool pageIsScrolling_ = false;
    int32_t currentScreenRatio_ = kRatioNone;
    std::shared_ptr<ImageScrollView> imgView_;
    QuickLookSharedControls controls_;
};

}  // namespace kestrin
