#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/CGGeometry.h"
#include "platform/uikit/UIViewController.h"

namespace platform {
class UIActivityIndicatorView;
class UIButton;
class UIImage;
class UIImageView;
class UIView;
}  // namespace platform

namespace kestrin {

class GoogleImageDetailControllerDelegate;
class GoogleImageMetadata;

// One picture of the web search: loads the full picture (its preview when
// the picture does not come) on a low-priority worker, within the bounds of
// the web picture loader, shows its address, and hands it to the delegate
// with either "use" button once it is there. Portrait only; main thread only.
class GoogleImageDetailController : public platform::UIViewController {
public:
    // The image view's frame for a picture of width x height pixels on a
    // screen of `scale`: the picture's height, centred vertically, when the
    // picture fits the frame in points; else the frame unchanged.
    static platform::CGRect fittedFrame(const platform::CGRect& frame, int64_t width, int64_t height, double scale);

    GoogleImageDetailController();
    ~GoogleImageDetailController() override;

    void setImageMetadata(std::shared_ptr<GoogleImageMetadata> metadata) { imageMetadata_ = std::move(metadata); }
    const std::shared_ptr<GoogleImageMetadata>& imageMetadata() const { return imageMetadata_; }
    void setDelegate(const std::weak_ptr<GoogleImageDetailControllerDelegate>& d) { delegate_ = d; }
    const std::optional<std::string>& URL() const { return URL_; }

    const std::shared_ptr<platform::UIImageView>& fullSizeImageView() const { return fullSizeImageView_; }
    const std::shared_ptr<platform::UIButton>& imageNameButton() const { return imageNameButton_; }
    const std::shared_ptr<platform::UIButton>& openLinkPageButton() const { return openLinkPageButton_; }
    const std::shared_ptr<platform::UIButton>& useThisImageButton() const { return useThisImageButton_; }
    const std::shared_ptr<platform::UIButton>& useThisImageButton2() const { return useThisImageButton2_; }
    bool isLoading() const;

    // Either "use" button: the picture to the delegate, when there is one.
    void useThisImage();
    // Opens the page that holds the picture, when it is a web address.
    void openLinkPage();

    void viewDidLoad() override;
    platform::UIInterfaceOrientationMask supportedInterfaceOrientations() override;

private:
    void pictureLoaded(const std::shared_ptr<platform::UIImage>& image);

    std::shared_ptr<GoogleImageMetadata> imageMetadata_;
    std::weak_ptr<GoogleImageDetailControllerDelegate> delegate_;
    std::optional<std::string> URL_;
    std::shared_ptr<platform::UIImageView> fullSizeImageView_;
    std::shared_ptr<platform::UIButton> imageNameButton_;
    std::shared_ptr<platform::UIButton> openLinkPageButton_;
    std::shared_ptr<platform::UIButton> useThisImageButton_;
    std::shared_ptr<platform::UIButton> useThisImageButton2_;
    std::shared_ptr<platform::UIView> buttonBackgroundImage_;
    std::shared_ptr<platform::UIActivityIndicatorView> spinner_;
};

}  // namespace kestrin
