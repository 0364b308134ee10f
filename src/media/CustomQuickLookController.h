#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "media/CustomQuickLookControllerDelegate.h"
#include "platform/uikit/UIViewController.h"

namespace platform {
class UIImageView;
class UILabel;
}  // namespace platform

namespace kestrin {

class CategoryInteractionController;

// How the viewer hides the items of a closed protected category: whether an
// item may be shown, and the title to show for it. Empty: everything shows.
struct QuickLookProtection {
    std::function<bool(ItemInterationController&)> isVisible;
    std::function<std::optional<std::string>(ItemInterationController&)> title;
};

// The full-screen viewer of pictures and videos, first form: it pages through
// the items its delegate supplies and shows the current one (its document
// preview, or the protected picture while the item's category is closed),
// with the page's title and position and a Close button. Made from
// "CustomQuickLookStoryboard" (initial scene: a navigation controller with
// the viewer on top; "CustomQuickLookController": the viewer alone).
// Main thread only.
class CustomQuickLookController : public platform::UIViewController {
public:
    static constexpr const char* kStoryboardName = "CustomQuickLookStoryboard";
    static constexpr const char* kStoryboardIdentifier = "CustomQuickLookController";
    static constexpr const char* kProtectedPicture = "CardStatusProtected";

    // Registers the storyboard's two scenes.
    static void registerStoryboard();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void setDelegate(const std::shared_ptr<CustomQuickLookControllerDelegate>& d) { delegate_ = d; }
    void setProtectionManager(QuickLookProtection protection) { protection_ = std::move(protection); }
    void setCatIC(std::shared_ptr<CategoryInteractionController> c) { catIC_ = std::move(c); }
    void setCustomPresentingController(const std::shared_ptr<platform::UIViewController>& c) { presenting_ = c; }
    std::shared_ptr<platform::UIViewController> customPresentingController() const { return presenting_.lock(); }
    void setOpenedFromPeekAndPop(bool opened) { openedFromPeekAndPop_ = opened; }

    size_t currentPageIndex() const { return currentPageIndex_; }
    void setCurrentPageIndex(size_t index) { currentPageIndex_ = index; }
    size_t numberOfPages();
    // Asks the delegate for the pages again and shows the current one.
    void reloadData();
    // Moves by one page (no move past either end); asks for authentication
    // when the new page's item cannot be shown.
    void showNextPage();
    void showPreviousPage();
    // Ends the viewer on the current page's item.
    void close();

    std::shared_ptr<ItemInterationController> currentItem();
    std::shared_ptr<platform::UILabel> pageLabel() const { return pageLabel_; }
    std::shared_ptr<platform::UIImageView> imageView() const { return imageView_; }

private:
    void showCurrentPage();

    std::weak_ptr<CustomQuickLookControllerDelegate> delegate_;
    QuickLookProtection protection_;
    std::shared_ptr<CategoryInteractionController> catIC_;
    std::weak_ptr<platform::UIViewController> presenting_;
    bool openedFromPeekAndPop_ = false;
    size_t currentPageIndex_ = 0;
    std::shared_ptr<platform::UIImageView> imageView_;
    std::shared_ptr<platform::UILabel> titleLabel_;
    std::shared_ptr<platform::UILabel> pageLabel_;
};

}  // namespace kestrin
