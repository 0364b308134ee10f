#pragma once

#include <memory>

#include "platform/uikit/UIViewController.h"

namespace platform {
class UIButton;
class UIImageView;
class UIProgressView;
}  // namespace platform

namespace kestrin {

class GoogleThumbnail;
class GooglePickerCollectionDetailDelegate;

// One hit of the paged search: its picture (through the web picture loader,
// web addresses only), its title and short address, and "done", which hands
// the picture (none while it loads) to the delegate. Main thread only.
class GooglePickerCollectionDetail : public platform::UIViewController {
public:
    GooglePickerCollectionDetail();
    ~GooglePickerCollectionDetail() override;

    void setGoogleThumbnail(std::shared_ptr<GoogleThumbnail> hit) { googleThumbnail_ = std::move(hit); }
    const std::shared_ptr<GoogleThumbnail>& googleThumbnail() const { return googleThumbnail_; }
    void setDelegate(const std::weak_ptr<GooglePickerCollectionDetailDelegate>& d) { delegate_ = d; }
    const std::shared_ptr<platform::UIImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<platform::UIButton>& imageNameButton() const { return imageNameButton_; }
    const std::shared_ptr<platform::UIButton>& imageURLButton() const { return imageURLButton_; }

    void done();
    // Opens the picture's address in the system browser, when it is a web address.
    void openLink();

    void viewDidLoad() override;

private:
    std::shared_ptr<GoogleThumbnail> googleThumbnail_;
    std::weak_ptr<GooglePickerCollectionDetailDelegate> delegate_;
    std::shared_ptr<platform::UIImageView> imageView_;
    std::shared_ptr<platform::UIButton> imageNameButton_;
    std::shared_ptr<platform::UIButton> imageURLButton_;
    std::shared_ptr<platform::UIProgressView> googleDetailProgressBar_;
};

}  // namespace kestrin
