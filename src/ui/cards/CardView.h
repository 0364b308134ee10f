#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/UIGeometry.h"
#include "platform/uikit/UIView.h"

namespace platform {
class CALayer;
class UIGestureRecognizer;
class UIImage;
class UIImageView;
class UILabel;
class UIPanGestureRecognizer;
class UIPinchGestureRecognizer;
struct UIColor;
struct UIFont;
}  // namespace platform

namespace kestrin {

// One item shown as a card: the card image inside a frame shaped by the
// document type, sized by a card size (a cache file type), with an optional
// title band along the lower edge, a favourite mark, a flip mark for two-sided
// scans and an orange overlay for a file too big for the cloud. Every
// size-dependent number comes from the card size's expected size
// (ratio = expected width / 540, border 8 x ratio, corner radius 30 x ratio).
class CardView : public platform::UIView {
public:
    // Document types that choose the style.
    static constexpr int DocTypeStandardCard = 1;
    static constexpr int DocTypeImage = 2;
    static constexpr int DocTypeScannedImage = 3;
    static constexpr int DocTypeTwoSidedScan = 4;
    static constexpr int DocTypePDF = 5;
    static constexpr int DocTypeVideo = 6;
    static constexpr int DocTypeOtherDocument = 7;
    static constexpr int DocTypeBackup = 8;
    static constexpr int DocTypeSharingPackage = 9;
    static constexpr int DocTypeNotSupported = 10;

    // A card of that frame: flexible width and height, exclusive touch,
    // docType 1, fileType 20, and an observer of the content-size-category
    // change (ended when the card is released).
    static std::shared_ptr<CardView> initWithFrame(const platform::CGRect& frame);
    // The same for a card built by a layout: the autoresizing mask is left alone.
    static std::shared_ptr<CardView> initWithCoder(const platform::CGRect& frame);
    // A card of `rect` after setImage, setDocType, setFileType and setFavorite,
    // in this order. The image may be null (a card without picture).
    static std::shared_ptr<CardView> cardViewWithRowImage(const std::shared_ptr<platform::UIImage>& image,
                                                          int docType, int fileType, const platform::CGRect& rect,
                                                          bool favorite);
    // The same at the origin with the expected size of the card size.
    static std::shared_ptr<CardView> cardViewWithRowImage(const std::shared_ptr<platform::UIImage>& image,
                                                          int docType, int fileType, bool favorite);

    // Use initWithFrame / initWithCoder (they register the observer).
    CardView(const platform::CGRect& frame, bool fromCoder);
    ~CardView() override;

    // ---- Content ----
    // Makes the placeholder and image view on first use (card bounds), sets
    // the image, and makes the warning overlay on first use (not added).
    void setImage(const std::shared_ptr<platform::UIImage>& image);
    std::shared_ptr<platform::UIImage> image() const;
    // Stores the type and asks for a new layout.
    void setDocType(int docType);
    int docType() const { return docType_; }
    // Stores the card size; read at the next layout.
    void setFileType(int fileType) { fileType_ = fileType; }
    int fileType() const { return fileType_; }
    // Shows the favourite mark (made on first use), hides it when clear.
    void setFavorite(bool favorite);
    // Removes any flip mark; when set, adds a new one to the placeholder
    // (made first, as by setImage(nullptr), when the card has none yet).
    void setFlipImage(bool flip);
    // A non-empty title makes the band (when none) and shows the text; an
    // empty or absent title removes the band and the label.
    void setItemTitle(const std::optional<std::string>& title);
    const std::optional<std::string>& itemTitle() const { return itemTitle_; }
    void setNeedSizeWarning(bool on) { needSizeWarning_ = on; }
    bool needSizeWarning() const { return needSizeWarning_; }
    void setIgnoreStyle(bool on) { ignoreStyle_ = on; }
    bool ignoreStyle() const { return ignoreStyle_; }

    // ---- Parts (null until made) ----
    const std::shared_ptr<platform::UIView>& imageViewPlaceholder() const { return imageViewPlaceholder_; }
    const std::shared_ptr<platform::UIImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<platform::UIImageView>& titleView() const { return titleView_; }
    const std::shared_ptr<platform::UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::UIImageView>& favoriteView() const { return favoriteView_; }
    const std::shared_ptr<platform::UIImageView>& flipImageView() const { return flipImageView_; }
    const std::shared_ptr<platform::UIImageView>& tooBigForCloudKitImageView() const {
        return tooBigForCloudKitImageView_;
    }

    // ---- Title band ----
    // The app's caption-1 font.
    static platform::UIFont titleFont();
    // Height of "test" in titleFont, plus 4.
    static double titleHeight();
    // The band's rectangle in the image view: along the lower edge above the
    // corner radius and border.
    platform::CGRect titleViewRect() const;
    // The band and its label in the image view (made first, as by
    // setImage(nullptr), when the card has none yet), pinned by constraints.
    void addTitleView();
    void removeTitleView();
    // Pins the band to the image view's lower edge with constraints.
    void layoutTitleView();
    // Pins the label inside the band with constraints.
    void layoutTitleLabel();
    // Gives the label titleFont again (dynamic type changed).
    void handleTextSizeChangeNotification();

    // ---- Blur ----
    // The blurred picture of what lies under the band (leaves the rect style
    // applied until the next layout); null without image view or band.
    std::shared_ptr<platform::UIImage> bluredTitleImage();
    // The image blurred with radius 20, tint colorWhenBlurred, saturation 1.3;
    // null for a null image or one without pixels.
    static std::shared_ptr<platform::UIImage> blurFromCapture(const std::shared_ptr<platform::UIImage>& image);
    // White 0.9 at alpha 0.5.
    static platform::UIColor colorWhenBlurred();

    // ---- Layout and styles ----
    void layoutSubviews() override;
    // Frames of the placeholder, image view, flip mark and favourite mark for
    // the current bounds and card size.
    void setViewLayout();
    // Chooses the style by ignoreStyle and docType, then the warning style.
    void setStyle();
    void applyCornerRadiusStyle();
    void applyRectStyle();
    void applyVideoStyle();
    void applyExtendedStyle();
    void applyFileTooBigForCloudKitStyle();
    // Hooks that leave the card unchanged.
    void setShadowOnLayer(const std::shared_ptr<platform::CALayer>& layer);
    void setForceExtendedStyle(bool on);

    // ---- Interaction and visibility ----
    // Set adds a pinch (scale) and a pan (panPiece) recognizer; clear removes
    // every recognizer of the card.
    void setZoomable(bool zoomable);
    // Alpha 1 or 0, over 0.3 s when animated.
    void setCardViewVisible(bool visible, bool animated);
    // The horizontal scale of a transform (its first component).
    static double scaleOfTransform(const platform::CGAffineTransform& transform);
    // Pinch: scales the recognizer's view while it changes; a release below 1
    // animates back to the identity over 0.2 s; the scale is reset to 1.
    void scale(platform::UIPinchGestureRecognizer& recognizer);
    // Pan: moves the recognizer's view by the translation, then resets it.
    void panPiece(platform::UIPanGestureRecognizer& recognizer);

    // Card geometry of a card size, from the store's expected sizes.
    static double ratioForFileType(int fileType);
    static double borderForFileType(int fileType);
    static double cornerRadiusForFileType(int fileType);

private:
    void observeTextSizeChanges();

    int docType_ = DocTypeStandardCard;
    int fileType_ = 20;
    bool needSizeWarning_ = false;
    bool ignoreStyle_ = false;
    std::optional<std::string> itemTitle_;
    std::shared_ptr<platform::UIView> imageViewPlaceholder_;
    std::shared_ptr<platform::UIImageView> imageView_;
    std::shared_ptr<platform::UIImageView> titleView_;
    std::shared_ptr<platform::UILabel> titleLabel_;
    std::shared_ptr<platform::UIImageView> favoriteView_;
    std::shared_ptr<platform::UIImageView> flipImageView_;
    std::shared_ptr<platform::UIImageView> tooBigForCloudKitImageView_;
};

}  // namespace kestrin
