#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIViewController.h"

namespace platform {
class UIButton;
class UIImage;
class UIScrollView;
}  // namespace platform

namespace kestrin {

class IconSelectorDelegate;

// A scrolling grid of pictures of the app's resources, one button each,
// columns 1 point apart filling the width; a tap reports the picture and its
// name to the delegate. Buttons take the proportions of the first picture;
// square when there is none or it has no width. Main thread only.
class IconSelector : public platform::UIViewController {
public:
    // The grid of `names` (pictures missing from the resources are left out);
    // a width of 0 gives three columns.
    IconSelector(const std::vector<std::string>& names, float buttonWidth);
    IconSelector() = default;

    // Columns for a view `viewWidth` points wide: 3 for a width of 0, else
    // floor((W + 1) / (buttonWidth + 1)) + 1.
    static long numberOfItemsForWidth(double viewWidth, float buttonWidth);
    // The width of one button: (W - (columns - 1)) / columns.
    static double adjustedButtonWidthForWidth(double viewWidth, long columns);
    // The height of one button: its width scaled as the picture; square without a usable picture.
    static double buttonHeightForWidth(double width, const std::shared_ptr<platform::UIImage>& firstImage);

    void addImage(std::shared_ptr<platform::UIImage> image, std::string name = {});
    const std::vector<std::string>& icons() const { return icons_; }
    const std::vector<std::shared_ptr<platform::UIImage>>& images() const { return images_; }
    // The columns and button width of the laid-out grid.
    long numberOfItems() const;
    double adjustedButtonWidth() const;
    long numberOfCol() const { return numberOfCol_; }
    const std::string& selectedIconName() const { return selectedIconName_; }
    const std::shared_ptr<platform::UIImage>& selectedIcon() const { return selectedIcon_; }
    void setIsInNavigationController(bool inNavigation) { isInNavigationController_ = inNavigation; }
    void setDelegate(const std::shared_ptr<IconSelectorDelegate>& d) { delegate_ = d; }
    const std::shared_ptr<platform::UIScrollView>& scrollView() const { return scrollView_; }
    const std::vector<std::shared_ptr<platform::UIButton>>& buttons() const { return buttons_; }

    // A tap on the button of that index.
    void buttonClicked(long index);
    void done();
    void cancel() { selectedIcon_.reset(); }

    void viewDidLoad() override;
    // The grid starts below the navigation bar, whatever its translucency.
    void viewDidLayoutSubviews() override;

private:
    void layoutGrid();

    std::vector<std::string> icons_;
    std::vector<std::shared_ptr<platform::UIImage>> images_;
    float buttonWidth_ = 0;
    // The view's width when the grid was laid out.
    double gridWidth_ = 0;
    long numberOfCol_ = 0;
    std::string selectedIconName_;
    std::shared_ptr<platform::UIImage> selectedIcon_;
    bool isInNavigationController_ = false;
    std::weak_ptr<IconSelectorDelegate> delegate_;
    std::shared_ptr<platform::UIScrollView> scrollView_;
    std::vector<std::shared_ptr<platform::UIButton>> buttons_;
};

}  // namespace kestrin
